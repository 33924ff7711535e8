#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/type_name.h"

namespace ff {
namespace {
// Removes the one entry of o from a list of objects, keeping the others' order.
void EraseOne(std::vector<SceneObject*>& list, SceneObject* o) {
  auto it = std::find(list.rbegin(), list.rend(), o);
  if (it != list.rend()) list.erase(std::next(it).base());
}

// Generations are unique across every engine of the process, so a handle from an ended engine
// never names an entity of a new one.
uint32_t gNextGeneration = 1;
// Stamps of sets of services, unique across the engines of the process (see FindService).
uint64_t gNextServicesStamp = 1;
}  // namespace

namespace detail {
Registry gRegistry;
Engine* gCurrentEngine = nullptr;
}  // namespace detail

void Engine::PublishRegistry() const {
  detail::gRegistry = {slots_.data(), static_cast<uint32_t>(slots_.size())};
}

Engine::Engine() : previous_(detail::gCurrentEngine), servicesStamp_(gNextServicesStamp++) {
  detail::gCurrentEngine = this;
  PublishRegistry();
}

Engine::~Engine() {
  // End every object as a scene change would, then the services.
  for (SceneObject* root : std::vector<SceneObject*>(roots_)) MarkRemoved(*root);
  FlushRemovals();
  scheduler_.EndRoutines();
  servicesStamp_ = gNextServicesStamp++;
  serviceOrder_.clear();
  serviceIndex_.clear();
  services_.clear();
  detail::gCurrentEngine = previous_;
  if (detail::gCurrentEngine)
    detail::gCurrentEngine->PublishRegistry();
  else
    detail::gRegistry = {};
}

// ---------------------------------------------------------------- registry

void Engine::Register(Entity& e) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
    if (detail::gCurrentEngine == this) PublishRegistry();
  }
  uint32_t gen = gNextGeneration++;
  if (gNextGeneration == 0) gNextGeneration = 1;
  slots_[index] = {&e, gen};
  e.handle_ = {index, gen};
}

void Engine::Unregister(Entity& e) {
  Handle h = e.handle_;
  if (h.index < slots_.size() && slots_[h.index].generation == h.generation) {
    slots_[h.index] = {};
    freeSlots_.push_back(h.index);
  }
}

Entity* Engine::Resolve(Handle h) const {
  if (h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  return s.generation == h.generation ? s.entity : nullptr;
}

// ---------------------------------------------------------------- services

void Engine::MissingService(const std::type_info& type) {
  // A programming error of the program's start or a test's fixture, not a condition to handle.
  std::fprintf(stderr, "fivefactor: the engine service %s was asked for but not installed\n",
               ReadableTypeName(type).c_str());
  std::abort();
}

void Engine::AddService(const std::type_info& info, std::unique_ptr<EngineService> s) {
  const std::type_index type(info);
  EngineService* raw = s.get();
  auto it = services_.find(type);
  if (it != services_.end()) {
    std::erase(serviceOrder_, it->second.get());
    it->second = std::move(s);
  } else {
    services_.emplace(type, std::move(s));
  }
  std::erase_if(serviceIndex_, [&](const auto& e) { return std::type_index(*e.first) == type; });
  serviceIndex_.emplace_back(&info, raw);
  serviceOrder_.push_back(raw);
  servicesStamp_ = gNextServicesStamp++;
  // A service made inside a phase (first use from another service) joins at the end of the list
  // for now; the order is restored once no phase is iterating the list.
  if (servicePhaseDepth_ == 0)
    SortServices();
  else
    servicesUnsorted_ = true;
}

void Engine::SortServices() {
  std::stable_sort(serviceOrder_.begin(), serviceOrder_.end(),
                   [](EngineService* a, EngineService* b) { return a->Order() < b->Order(); });
  servicesUnsorted_ = false;
}

template <class Fn>
void Engine::ForEachService(Fn fn) {
  if (servicePhaseDepth_ == 0 && servicesUnsorted_) SortServices();
  ++servicePhaseDepth_;
  for (size_t i = 0; i < serviceOrder_.size(); ++i) fn(*serviceOrder_[i]);
  --servicePhaseDepth_;
}

// ---------------------------------------------------------------- objects

std::vector<SceneObject*>& Engine::TakeWalkStack() const {
  if (walkDepth_ == walkStacks_.size()) walkStacks_.emplace_back();
  return walkStacks_[walkDepth_++];
}

SceneObject& Engine::CreateObject(std::string&& name, SceneObject* parent) {
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject& o = *obj;
  Register(o);
  o.serial_ = nextSerial_++;
  o.ownedIndex_ = owned_.size();
  owned_.push_back(std::move(obj));
  ++objectCount_;
  if (!parent) {
    roots_.push_back(&o);
    return o;
  }
  // Straight under its parent, as Reparent from the roots would put it: a new object has no
  // components, children or routines to tell about its switch.
  o.transform_.parent_ = parent;
  AddChild(*parent, o);
  o.transform_.Touch();
  o.activeInHierarchy_ = parent->activeInHierarchy_;
  return o;
}

namespace {
// Spare lists kept per kind, and the largest storage worth keeping: enough for every list that
// the objects of a few kills leave, never a scene's worth.
constexpr size_t kMaxSpareLists = 2048;
constexpr size_t kMaxSpareCapacity = 16;

// Gives an empty list with no storage the storage of a spare one, or room for three (what the
// heap's smallest block holds anyway): most lists get several entries one after another.
template <class List>
void GiveStorage(List& list, std::vector<List>& spares) {
  if (list.capacity() != 0) return;
  if (spares.empty()) {
    list.reserve(3);
    return;
  }
  list.swap(spares.back());
  spares.pop_back();
}

template <class List>
void KeepStorage(List& list, std::vector<List>& spares) {
  list.clear();
  if (list.capacity() == 0 || list.capacity() > kMaxSpareCapacity ||
      spares.size() >= kMaxSpareLists)
    return;
  spares.emplace_back().swap(list);
}
}  // namespace

void Engine::AddChild(SceneObject& parent, SceneObject& child) {
  std::vector<SceneObject*>& children = parent.transform_.children_;
  GiveStorage(children, spareChildLists_);
  children.push_back(&child);
}

void Engine::KeepListStorage(SceneObject& o) {
  // The components end here rather than in the object's destructor, in the same order (first to
  // last, before the rest of the object).
  KeepStorage(o.components_, spareComponentLists_);
  KeepStorage(o.transform_.children_, spareChildLists_);
}

void Engine::Reparent(SceneObject& child, SceneObject* parent) {
  SceneObject* old = child.transform_.parent_;
  if (old == parent) return;
  // Usually the newest entry (a new object moving under its parent): looked for from the back.
  if (old) {
    EraseOne(old->transform_.children_, &child);
  } else {
    EraseOne(roots_, &child);
  }
  child.transform_.parent_ = parent;
  if (parent) {
    AddChild(*parent, child);
  } else {
    roots_.push_back(&child);
  }
  child.transform_.Touch();
  bool parentActive = parent ? parent->activeInHierarchy_ : true;
  PropagateActive(child, parentActive);
}

void Engine::AttachComponent(SceneObject& o, std::unique_ptr<Component> c, ComponentHooks hooks) {
  Component& comp = *c;
  comp.object_ = &o;
  comp.hasFrame_ = hooks.frame;
  comp.hasStep_ = hooks.step;
  comp.hasGui_ = hooks.gui;
  Register(comp);
  comp.serial_ = nextComponentSerial_++;
  GiveStorage(o.components_, spareComponentLists_);
  o.components_.push_back(std::move(c));
  if (hooks.frame) frameList_.push_back(&comp);
  if (hooks.step) stepList_.push_back(&comp);
  if (hooks.gui) guiList_.push_back(&comp);
  if (batchDepth_ > 0) {
    pendingCreate_.push_back(comp.GetHandle());
  } else if (o.activeInHierarchy_) {
    BringToLife(comp);
  }
}

// OnCreate once, then OnEnable, then a start before its first frame.
void Engine::BringToLife(Component& c) {
  if (c.run_.removed || c.object_->removed_) return;
  if (!c.created_) {
    c.created_ = true;
    c.OnCreate();
  }
  if (c.run_.enabled && !c.enabledCalled_ && c.object_->activeInHierarchy_) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
  QueueStart(c);
}

void Engine::QueueStart(Component& c) {
  if (c.run_.started || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.push_back(c.GetHandle());
}

void Engine::EndBatch() {
  assert(batchDepth_ > 0);
  if (--batchDepth_ > 0) return;
  // Components added while bringing others to life are appended and handled in this loop.
  for (size_t i = 0; i < pendingCreate_.size(); ++i) {
    auto* c = static_cast<Component*>(Resolve(pendingCreate_[i]));
    if (c && c->object_->activeInHierarchy_) BringToLife(*c);
  }
  pendingCreate_.clear();
}

void Engine::SetActive(SceneObject& o, bool active) {
  if (o.activeSelf_ == active) return;
  o.activeSelf_ = active;
  bool parentActive = o.Parent() ? o.Parent()->activeInHierarchy_ : true;
  PropagateActive(o, parentActive);
}

void Engine::PropagateActive(SceneObject& o, bool parentActive) {
  bool now = parentActive && o.activeSelf_;
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  if (now) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (batchDepth_ > 0 && !c.created_) continue;  // the batch brings it to life
      BringToLife(c);
    }
  } else {
    if (o.scheduled_) scheduler_.StopOwnedBy(o.GetHandle());
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.owing_) EndOwing(c);
      if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
      }
    }
  }
  for (SceneObject* child : std::vector<SceneObject*>(o.transform_.children_))
    PropagateActive(*child, now);
}

void Engine::SetComponentEnabled(Component& c, bool enabled) {
  if (c.run_.enabled == enabled) return;
  c.run_.enabled = enabled;
  if (!enabled && c.owing_) EndOwing(c);
  if (!c.created_ || !c.object_->activeInHierarchy_) return;
  if (enabled && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.OnEnable();
    QueueStart(c);
  } else if (!enabled && c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

void Engine::SleepFrames(Component& c) {
  if (c.frameAsleep_ || !c.hasFrame_ || c.run_.removed) return;
  const auto it = std::lower_bound(
      frameList_.begin(), frameList_.end(), c.serial_,
      [](const Component* listed, uint64_t serial) { return listed->serial_ < serial; });
  assert(it != frameList_.end() && *it == &c);
  frameList_.erase(it);
  c.frameAsleep_ = true;
  if (inFrameLoop_) {
    if (c.serial_ <= frameSerial_) --frameNext_;
    if (c.serial_ < frameMadeBefore_) --frameEnd_;
  }
}

void Engine::WakeFrames(Component& c) {
  if (!c.frameAsleep_) return;
  if (c.owing_) {
    HandOverOwed(c);
    c.owing_ = false;
  }
  c.frameAsleep_ = false;
  if (c.run_.removed) return;  // ended: it never runs again
  const auto it = std::lower_bound(
      frameList_.begin(), frameList_.end(), c.serial_,
      [](const Component* listed, uint64_t serial) { return listed->serial_ < serial; });
  frameList_.insert(it, &c);
  if (inFrameLoop_) {
    // The running one or before it: its turn in this frame has passed, as it would have.
    if (c.serial_ <= frameSerial_) ++frameNext_;
    if (c.serial_ < frameMadeBefore_) ++frameEnd_;
  }
}

void Engine::SleepFramesOwingTime(Component& c) {
  if (c.owing_ || !c.hasFrame_ || c.run_.removed) return;
  if (!c.Runnable() || !c.object_->activeInHierarchy_ || c.object_->removed_) {
    WakeFrames(c);  // its turns would not count now: listed, it counts them again when they do
    return;
  }
  SleepFrames(c);
  c.owing_ = true;
  c.owedUntil_ = kNoEnd;
  c.owedFrom_ = TurnsPassed(c);
  c.owedKey_ = loopsBegun_;
  c.object_->owesFrames_ = true;
  owedQueue_.push_back({loopsBegun_, c.GetHandle()});
}

bool Engine::HandOverOwed(Component& c) {
  const uint64_t until = TurnsPassed(c);
  assert(c.owedFrom_ >= loopTimesBase_ && until <= loopsBegun_);
  const std::span<const float> times(loopTimes_.data() + (c.owedFrom_ - loopTimesBase_),
                                     static_cast<size_t>(until - c.owedFrom_));
  c.owedFrom_ = until;
  return times.empty() || c.OnFramesOwed(times);
}

void Engine::TakeOwedFrames(Component& c) {
  if (!c.owing_) return;
  // Ended owing (marked removed), or at the end of what it counts: asleep as SleepFrames leaves it.
  if (!HandOverOwed(c) || c.owedUntil_ != kNoEnd) c.owing_ = false;
}

void Engine::EndOwing(Component& c) {
  const bool goesOn = HandOverOwed(c);
  c.owing_ = false;
  if (goesOn) WakeFrames(c);  // listed, it counts its frames again when switched back on
}

void Engine::SettleOldOwed() {
  while (owedHead_ < owedQueue_.size() &&
         loopsBegun_ - owedQueue_[owedHead_].key >= kOwedLoopsKept) {
    const Owed entry = owedQueue_[owedHead_++];
    auto* c = static_cast<Component*>(Resolve(entry.who));
    if (!c || !c->owing_ || c->owedKey_ != entry.key) continue;  // ended, woken or queued again
    if (HandOverOwed(*c) && c->owedUntil_ == kNoEnd) {
      c->owedKey_ = loopsBegun_;
      owedQueue_.push_back({loopsBegun_, entry.who});
    } else {
      c->owing_ = false;
    }
  }
  if (owedHead_ == owedQueue_.size()) {
    owedQueue_.clear();
    owedHead_ = 0;
  } else if (owedHead_ >= 64 && 2 * owedHead_ >= owedQueue_.size()) {
    owedQueue_.erase(owedQueue_.begin(), owedQueue_.begin() + static_cast<ptrdiff_t>(owedHead_));
    owedHead_ = 0;
  }
  // Whoever is owed began at most a loop before its queue entry's key.
  const uint64_t key = owedHead_ < owedQueue_.size() ? owedQueue_[owedHead_].key : loopsBegun_;
  const uint64_t keepFrom = key > 0 ? key - 1 : 0;
  const uint64_t drop = keepFrom - loopTimesBase_;
  if (drop >= 64 && 2 * drop >= loopTimes_.size()) {
    loopTimes_.erase(loopTimes_.begin(), loopTimes_.begin() + static_cast<ptrdiff_t>(drop));
    loopTimesBase_ = keepFrom;
  }
}

void Engine::SleepFramesUntilTimeScaleChanges(Component& c) {
  if (c.frameAsleep_ || !c.hasFrame_ || c.run_.removed) return;
  SleepFrames(c);
  // Ended and already woken ones are dropped whenever the list has doubled since the last time.
  if (timeScaleSleepers_.size() >= 2 * timeScaleSleepersPruned_ + 64) {
    std::erase_if(timeScaleSleepers_, [this](Handle h) {
      auto* s = static_cast<Component*>(Resolve(h));
      return !s || !s->frameAsleep_;
    });
    timeScaleSleepersPruned_ = timeScaleSleepers_.size();
  }
  timeScaleSleepers_.push_back(c.GetHandle());
}

void Engine::WakeTimeScaleSleepers() {
  std::vector<Handle> woken;
  woken.swap(timeScaleSleepers_);
  timeScaleSleepersPruned_ = 0;
  for (Handle h : woken)
    if (auto* c = static_cast<Component*>(Resolve(h))) WakeFrames(*c);
  // Keeps the storage for the next sleepers (a wake may have added some already).
  woken.clear();
  if (timeScaleSleepers_.empty()) timeScaleSleepers_.swap(woken);
}

void Engine::SetTimeScale(float scale) {
  clock_.timeScale = std::max(0.0f, scale);
  if (clock_.timeScale == seenTimeScale_) return;
  seenTimeScale_ = clock_.timeScale;
  WakeTimeScaleSleepers();
}

void Engine::Remove(SceneObject& object, float delay) {
  if (delay <= 0) {
    MarkRemoved(object);
    return;
  }
  Ref<SceneObject> target(object);
  scheduler_.AddTimer({}, delay, 0, [this, target] {
    if (SceneObject* o = target.Get()) MarkRemoved(*o);
  });
}

void Engine::MarkRemoved(SceneObject& o) {
  if (o.removed_) return;
  o.removed_ = true;
  if (o.scheduled_) scheduler_.StopOwnedBy(o.GetHandle());
  if (o.owesFrames_) {
    // Its components' turns end here: they are owed the frames up to now only.
    for (const auto& c : o.components_)
      if (c->owing_ && c->owedUntil_ == kNoEnd) c->owedUntil_ = TurnsPassed(*c);
  }
  removals_.push_back(&o);
  for (SceneObject* child : o.transform_.children_) MarkRemoved(*child);
}

void Engine::KeepAcrossScenes(SceneObject& object) {
  if (object.Parent()) object.GetTransform().SetParent(nullptr, true);
  object.kept_ = true;
}

void Engine::DestroyTree(SceneObject& o) {
  // Children end first; then the object's own components are told, then it leaves the registry.
  // The children as they were are kept on one shared stack (indexed: deeper levels may grow it),
  // so ending a tree allocates nothing per object.
  const size_t first = destroyStack_.size();
  destroyStack_.insert(destroyStack_.end(), o.transform_.children_.begin(),
                       o.transform_.children_.end());
  const size_t end = destroyStack_.size();
  for (size_t i = first; i < end; ++i) DestroyTree(*destroyStack_[i]);
  destroyStack_.resize(first);
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      c.OnDisable();
    }
  }
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.created_) c.OnRemove();
    c.run_.removed = true;
  }
  if (o.scheduled_) {
    scheduler_.StopOwnedBy(o.GetHandle());
    scheduler_.CancelTimersOf(o.GetHandle());
  }
  if (SceneObject* parent = o.transform_.parent_) {
    EraseOne(parent->transform_.children_, &o);
  } else {
    rootsDirty_ = true;  // leaves the roots in one pass at the end of the flush
  }
  o.destroyed_ = true;
  o.transform_.parent_ = nullptr;
  for (auto& c : o.components_) Unregister(*c);
  Unregister(o);
  componentsDirty_ = true;
  o.removed_ = true;
  --objectCount_;
  ended_.push_back(&o);
}

void Engine::FlushRemovals() {
  while (!removals_.empty()) {
    // Removals made while these end come in the next round; the two lists trade their storage.
    removalBatch_.swap(removals_);
    for (SceneObject* o : removalBatch_) {
      // Children are ended with their parent.
      if (Resolve(o->GetHandle()) != o) continue;
      if (o->Parent() && o->Parent()->removed_) continue;
      DestroyTree(*o);
    }
    removalBatch_.clear();
  }
  if (rootsDirty_) {
    std::erase_if(roots_, [](SceneObject* r) { return r->destroyed_; });
    rootsDirty_ = false;
  }
  if (componentsDirty_) {
    std::erase_if(frameList_, [](Component* c) { return c->run_.removed; });
    std::erase_if(stepList_, [](Component* c) { return c->run_.removed; });
    std::erase_if(guiList_, [](Component* c) { return c->run_.removed; });
    componentsDirty_ = false;
  }
  // The ended objects' memory goes last, after every list above has let go of their components;
  // the last live entry takes each one's place.
  for (SceneObject* o : ended_) {
    KeepListStorage(*o);
    const size_t at = o->ownedIndex_;
    if (at != owned_.size() - 1) {
      owned_.back()->ownedIndex_ = at;
      std::swap(owned_[at], owned_.back());
    }
    owned_.pop_back();
  }
  ended_.clear();
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  scenes_[std::move(name)] = std::move(builder);
}

std::vector<std::string> Engine::SceneNames() const {
  std::vector<std::string> out;
  for (auto& [name, b] : scenes_) out.push_back(name);
  return out;
}

void Engine::LoadScene(std::string name) {
  if (!HasScene(name)) {
    log_.Add(LogLevel::Error, "Scene '" + name + "' couldn't be loaded: no such scene");
    return;
  }
  pendingScene_ = std::move(name);
  loadPending_ = true;
}

void Engine::DoSceneLoad() {
  loadPending_ = false;
  std::string name = pendingScene_;
  pendingScene_.clear();
  for (SceneObject* root : std::vector<SceneObject*>(roots_))
    if (!root->kept_) MarkRemoved(*root);
  FlushRemovals();
  currentScene_ = name;
  BeginBatch();
  scenes_[name]();
  EndBatch();
  ForEachService([](EngineService& s) { s.SceneLoaded(); });
}

// ---------------------------------------------------------------- frame

void Engine::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) Frame(dt);
}

void Engine::Frame(double dt) {
  ClockState& c = clock_;
  if (!(dt >= 0)) dt = 0;               // a NaN length would stop game time for good
  if (c.timeScale != seenTimeScale_) {  // written straight into the clock
    seenTimeScale_ = c.timeScale;
    WakeTimeScaleSleepers();
  }
  ++c.frame;  // frames begun: a NextFrame wait set during frame n resumes in frame n + 1
  const double scale = std::max(0.0f, c.timeScale);
  const double gameDt = dt * scale;
  c.unscaledDeltaTime = static_cast<float>(dt);
  c.unscaledTime += dt;
  c.deltaTime = static_cast<float>(gameDt);
  c.time += gameDt;

  ForEachService([](EngineService& s) { s.BeginFrame(); });

  // Physics steps owed by the elapsed game time.
  c.physicsAccumulator += gameDt;
  int steps = 0;
  while (c.physicsAccumulator + Clock::kTimeEpsilon >= Clock::kPhysicsStep &&
         steps < Clock::kMaxStepsPerFrame) {
    c.physicsAccumulator -= Clock::kPhysicsStep;
    ++steps;
    c.inPhysicsStep = true;
    c.deltaTime = Clock::kPhysicsStep;
    const size_t n = stepList_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* comp = stepList_[i];
      if (comp->Runnable() && comp->object_->activeInHierarchy_ && !comp->object_->removed_)
        comp->OnPhysicsStep();
    }
    ForEachService([](EngineService& s) { s.PhysicsStep(Clock::kPhysicsStep); });
    ++c.physicsSteps;
    c.inPhysicsStep = false;
    c.deltaTime = static_cast<float>(gameDt);
    scheduler_.ServiceRoutines(true);
  }
  if (steps == Clock::kMaxStepsPerFrame && c.physicsAccumulator >= Clock::kPhysicsStep)
    c.physicsAccumulator =
        std::fmod(c.physicsAccumulator, static_cast<double>(Clock::kPhysicsStep));
  if (c.physicsAccumulator < 0) c.physicsAccumulator = 0;

  RunStarts();

  // Components made during the loop (listed last: the list is in creation order) wait for the
  // next frame.
  frameMadeBefore_ = nextComponentSerial_;
  loopTimes_.push_back(c.deltaTime);  // what each turn of this loop reads
  ++loopsBegun_;
  inFrameLoop_ = true;
  for (frameNext_ = 0, frameEnd_ = frameList_.size(); frameNext_ < frameEnd_;) {
    Component* comp = frameList_[frameNext_++];
    frameSerial_ = comp->serial_;
    if (comp->Runnable() && comp->object_->activeInHierarchy_ && !comp->object_->removed_)
      comp->OnFrame();
  }
  inFrameLoop_ = false;
  SettleOldOwed();
  ForEachService([](EngineService& s) { s.Frame(); });

  scheduler_.ServiceRoutines(false);
  scheduler_.ServiceTimers();

  ForEachService([](EngineService& s) { s.Interface(); });
  ForEachService([](EngineService& s) { s.Render(); });

  FlushRemovals();
  if (loadPending_) DoSceneLoad();
  ForEachService([](EngineService& s) { s.EndFrame(); });
}

void Engine::RunStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Handle> batch;
  batch.swap(pendingStart_);
  for (Handle h : batch) {
    auto* c = static_cast<Component*>(Resolve(h));
    if (!c) continue;
    c->startQueued_ = false;
    if (c->run_.started || c->run_.removed) continue;
    // Not yet enabled: it is queued again when it is.
    if (!c->IsActiveAndEnabled() || c->object_->removed_) continue;
    c->run_.started = true;
    c->OnStart();
  }
}

// ---------------------------------------------------------------- application

std::vector<Component*> Engine::ComponentsAfter(uint64_t serial) const {
  std::vector<Component*> out;
  for (const auto& o : owned_)
    for (const auto& c : o->components_)
      if (c->serial_ > serial) out.push_back(c.get());
  std::sort(out.begin(), out.end(),
            [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
  return out;
}

template <class Fn>
void Engine::ForEachComponent(Fn fn) {
  for (uint64_t seen = 0;;) {
    const std::vector<Component*> round = ComponentsAfter(seen);
    if (round.empty()) return;
    seen = round.back()->serial_;
    for (Component* c : round) fn(*c);
  }
}

void Engine::RequestQuit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  ForEachComponent([](Component& c) {
    if (c.IsActiveAndEnabled()) c.OnAppQuit();
  });
}

void Engine::SendAppPause(bool paused) {
  ForEachComponent([paused](Component& c) {
    if (c.IsActiveAndEnabled()) c.OnAppPause(paused);
  });
}

// ---------------------------------------------------------------- facades

namespace Scenes {
void Register(std::string name, SceneBuilder builder) {
  Engine::Current().RegisterScene(std::move(name), std::move(builder));
}
void Load(std::string name) {
  Engine::Current().LoadScene(std::move(name));
}
const std::string& Current() {
  return Engine::Current().CurrentScene();
}
bool Exists(const std::string& name) {
  return Engine::Current().HasScene(name);
}
}  // namespace Scenes

SceneObject& Copy(const Template& t, Vec3 position, Quat rotation, SceneObject* parent) {
  Engine& e = Engine::Current();
  e.BeginBatch();
  SceneObject& root = t.Run();
  if (parent) root.GetTransform().SetParent(&parent->GetTransform(), false);
  root.GetTransform().SetPositionAndRotation(position, rotation);
  e.EndBatch();
  return root;
}

SceneObject& Copy(const Template& t, SceneObject* parent) {
  Engine& e = Engine::Current();
  e.BeginBatch();
  SceneObject& root = t.Run();
  if (parent) root.GetTransform().SetParent(&parent->GetTransform(), false);
  e.EndBatch();
  return root;
}

void Remove(SceneObject& object, float delay) {
  Engine::Current().Remove(object, delay);
}
void KeepAcrossScenes(SceneObject& object) {
  Engine::Current().KeepAcrossScenes(object);
}

namespace Application {
void Quit() {
  Engine::Current().RequestQuit();
}
bool QuitRequested() {
  return Engine::Current().QuitRequested();
}
}  // namespace Application

}  // namespace ff
