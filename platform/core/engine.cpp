#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ff {
namespace {
Engine* gCurrent = nullptr;
// Generations are unique across every engine of the process, so a handle from an ended engine
// never names an entity of a new one.
uint32_t gNextGeneration = 1;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Entity* ResolveHandle(Handle h) { return gCurrent ? gCurrent->Resolve(h) : nullptr; }

Engine::Engine() : previous_(gCurrent) { gCurrent = this; }

Engine::~Engine() {
  // End every object as a scene change would, then the services.
  for (SceneObject* root : std::vector<SceneObject*>(roots_)) MarkRemoved(*root);
  FlushRemovals();
  for (auto& r : routines_)
    if (r->coroutine) r->coroutine.destroy();
  routines_.clear();
  serviceOrder_.clear();
  services_.clear();
  gCurrent = previous_;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine");
  return *gCurrent;
}
bool Engine::HasCurrent() { return gCurrent != nullptr; }

// ---------------------------------------------------------------- registry

void Engine::Register(Entity& e) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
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

void Engine::AddService(std::type_index type, std::unique_ptr<EngineService> s) {
  EngineService* raw = s.get();
  auto it = services_.find(type);
  if (it != services_.end()) {
    std::erase(serviceOrder_, it->second.get());
    it->second = std::move(s);
  } else {
    services_.emplace(type, std::move(s));
  }
  serviceOrder_.push_back(raw);
  // A service made inside a phase (first use from another service) joins at the end of the list
  // for now; the order is restored once no phase is iterating the list.
  if (servicePhaseDepth_ == 0) SortServices();
  else servicesUnsorted_ = true;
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

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject& o = *obj;
  Register(o);
  o.serial_ = nextSerial_++;
  owned_.push_back(std::move(obj));
  ++objectCount_;
  roots_.push_back(&o);
  if (parent) Reparent(o, parent);
  return o;
}

void Engine::Reparent(SceneObject& child, SceneObject* parent) {
  SceneObject* old = child.transform_.parent_;
  if (old == parent) return;
  if (old) {
    std::erase(old->transform_.children_, &child);
  } else {
    std::erase(roots_, &child);
  }
  child.transform_.parent_ = parent;
  if (parent) {
    parent->transform_.children_.push_back(&child);
  } else {
    roots_.push_back(&child);
  }
  child.transform_.Touch();
  bool parentActive = parent ? parent->activeInHierarchy_ : true;
  PropagateActive(child, parentActive);
}

void Engine::AttachComponent(SceneObject& o, std::unique_ptr<Component> c) {
  Component& comp = *c;
  comp.object_ = &o;
  Register(comp);
  o.components_.push_back(std::move(c));
  components_.push_back(&comp);
  frameList_.push_back(&comp);
  stepList_.push_back(&comp);
  guiList_.push_back(&comp);
  if (batchDepth_ > 0) {
    pendingCreate_.push_back(comp.GetHandle());
  } else if (o.activeInHierarchy_) {
    BringToLife(comp);
  }
}

// OnCreate once, then OnEnable, then a start before its first frame.
void Engine::BringToLife(Component& c) {
  if (c.removed_ || c.object_->removed_) return;
  if (!c.created_) {
    c.created_ = true;
    c.OnCreate();
  }
  if (c.enabled_ && !c.enabledCalled_ && c.object_->activeInHierarchy_) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
  QueueStart(c);
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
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
    StopRoutinesOf(o);
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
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
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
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

void Engine::Remove(SceneObject& object, float delay) {
  if (delay <= 0) {
    MarkRemoved(object);
    return;
  }
  Ref<SceneObject> target(object);
  AddTimer({}, delay, 0, [this, target] {
    if (SceneObject* o = target.Get()) MarkRemoved(*o);
  });
}

void Engine::MarkRemoved(SceneObject& o) {
  if (o.removed_) return;
  o.removed_ = true;
  StopRoutinesOf(o);
  removals_.push_back(&o);
  for (SceneObject* child : o.transform_.children_) MarkRemoved(*child);
}

void Engine::KeepAcrossScenes(SceneObject& object) {
  if (object.Parent()) object.GetTransform().SetParent(nullptr, true);
  object.kept_ = true;
}

void Engine::DestroyTree(SceneObject& o) {
  // Children end first; then the object's own components are told, then it leaves the registry.
  for (SceneObject* child : std::vector<SceneObject*>(o.transform_.children_)) DestroyTree(*child);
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
    c.removed_ = true;
  }
  StopRoutinesOf(o);
  CancelTimersOf(o.GetHandle());
  if (SceneObject* parent = o.transform_.parent_) {
    std::erase(parent->transform_.children_, &o);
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
}

void Engine::FlushRemovals() {
  while (!removals_.empty()) {
    std::vector<SceneObject*> batch;
    batch.swap(removals_);
    std::vector<SceneObject*> destroyed;
    for (SceneObject* o : batch) {
      // Children are ended with their parent.
      if (Resolve(o->GetHandle()) != o) continue;
      if (o->Parent() && o->Parent()->removed_) continue;
      DestroyTree(*o);
    }
  }
  if (rootsDirty_) {
    std::erase_if(roots_, [](SceneObject* r) { return r->destroyed_; });
    rootsDirty_ = false;
  }
  // Components found without a hook, or removed, leave the hook lists.
  if (hooksDirty_ || componentsDirty_) {
    std::erase_if(frameList_, [](Component* c) { return c->removed_ || c->noFrame_; });
    std::erase_if(stepList_, [](Component* c) { return c->removed_ || c->noStep_; });
    std::erase_if(guiList_, [](Component* c) { return c->removed_ || c->noGui_; });
    hooksDirty_ = false;
  }
  if (componentsDirty_) {
    std::erase_if(components_, [](Component* c) { return c->removed_; });
    std::erase_if(owned_, [this](const std::unique_ptr<SceneObject>& o) {
      return o->removed_ && Resolve(o->GetHandle()) != o.get();
    });
    componentsDirty_ = false;
  }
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
  if (dt < 0) dt = 0;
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
  while (c.physicsAccumulator + kTimeEpsilon >= Clock::kPhysicsStep && steps < Clock::kMaxStepsPerFrame) {
    c.physicsAccumulator -= Clock::kPhysicsStep;
    ++steps;
    c.inPhysicsStep = true;
    c.deltaTime = Clock::kPhysicsStep;
    const size_t n = stepList_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* comp = stepList_[i];
      if (!comp->noStep_ && comp->started_ && comp->enabled_ && !comp->removed_ &&
          comp->object_->activeInHierarchy_ && !comp->object_->removed_)
        comp->OnPhysicsStep();
    }
    ForEachService([](EngineService& s) { s.PhysicsStep(Clock::kPhysicsStep); });
    ++c.physicsSteps;
    c.inPhysicsStep = false;
    c.deltaTime = static_cast<float>(gameDt);
    ServiceRoutines(true);
  }
  if (steps == Clock::kMaxStepsPerFrame && c.physicsAccumulator >= Clock::kPhysicsStep)
    c.physicsAccumulator = std::fmod(c.physicsAccumulator, static_cast<double>(Clock::kPhysicsStep));
  if (c.physicsAccumulator < 0) c.physicsAccumulator = 0;

  RunStarts();

  const size_t n = frameList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* comp = frameList_[i];
    if (!comp->noFrame_ && comp->started_ && comp->enabled_ && !comp->removed_ &&
        comp->object_->activeInHierarchy_ && !comp->object_->removed_)
      comp->OnFrame();
  }
  ForEachService([](EngineService& s) { s.Frame(); });

  ServiceRoutines(false);
  ServiceTimers();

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
    if (c->started_ || c->removed_) continue;
    // Not yet enabled: it is queued again when it is.
    if (!c->IsActiveAndEnabled() || c->object_->removed_) continue;
    c->started_ = true;
    c->OnStart();
  }
}

// ---------------------------------------------------------------- routines

RoutineId Engine::StartRoutine(SceneObject& owner, Routine routine) {
  if (!routine.Valid()) return 0;
  if (owner.removed_ || !owner.activeInHierarchy_) {
    log_.Add(LogLevel::Warning, "Routine couldn't be started because '" + owner.Name() + "' is inactive");
    return 0;
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutine_++;
  entry->owner = owner.GetHandle();
  entry->coroutine = routine.Release();
  entry->coroutine.promise().id = entry->id;
  RoutineEntry* e = entry.get();
  routines_.push_back(std::move(entry));
  routineById_[e->id] = e;
  Resume(*e);  // runs at once up to its first wait
  return e->id;
}

RoutineId Engine::StartChildRoutine(RoutineId parent, Routine routine) {
  auto it = routineById_.find(parent);
  if (it == routineById_.end()) return 0;
  auto* owner = static_cast<SceneObject*>(Resolve(it->second->owner));
  if (!owner) return 0;
  return StartRoutine(*owner, std::move(routine));
}

bool RoutineChildAwaiter::await_suspend(Routine::Handle parent) {
  Engine& engine = Engine::Current();
  RoutineId childId = engine.StartChildRoutine(parent.promise().id, std::move(child));
  if (childId == 0 || !engine.RoutineRunning(childId)) return false;
  parent.promise().wait = WaitCondition{WaitCondition::Kind::Child, 0, 0, {}, childId};
  return true;
}

bool Engine::RoutineRunning(RoutineId id) const {
  auto it = routineById_.find(id);
  return it != routineById_.end() && !it->second->finished;
}

size_t Engine::RoutineCount() const {
  size_t n = 0;
  for (auto& r : routines_) n += r->finished ? 0 : 1;
  return n;
}

void Engine::Resume(RoutineEntry& e) {
  if (e.finished) return;
  e.coroutine.promise().wait = {};
  RoutineEntry* outer = runningRoutine_;
  runningRoutine_ = &e;
  e.running = true;
  e.coroutine.resume();
  e.running = false;
  runningRoutine_ = outer;
  if (e.coroutine.done() || e.finished) {
    e.finished = true;
    e.coroutine.destroy();
    e.coroutine = {};
  }
}

void Engine::CancelRoutine(RoutineEntry& e) {
  if (e.finished) return;
  e.finished = true;
  // A routine that deactivates or removes its own object ends when it next suspends.
  if (!e.running && e.coroutine) {
    e.coroutine.destroy();
    e.coroutine = {};
  }
}

void Engine::StopRoutine(RoutineId id) {
  auto it = routineById_.find(id);
  if (it != routineById_.end()) CancelRoutine(*it->second);
}

void Engine::StopRoutinesOf(const SceneObject& owner) {
  Handle h = owner.GetHandle();
  for (auto& r : routines_)
    if (r->owner == h) CancelRoutine(*r);
}

bool Engine::Ready(const RoutineEntry& e) const {
  const WaitCondition& w = e.coroutine.promise().wait;
  switch (w.kind) {
    case WaitCondition::Kind::None: return true;
    case WaitCondition::Kind::GameTime: return clock_.time + kTimeEpsilon >= w.until;
    case WaitCondition::Kind::RealTime: return clock_.unscaledTime + kTimeEpsilon >= w.until;
    case WaitCondition::Kind::Frame: return clock_.frame >= w.count;
    case WaitCondition::Kind::Step: return clock_.physicsSteps >= w.count;
    case WaitCondition::Kind::Until: return !w.predicate || w.predicate();
    case WaitCondition::Kind::Child: return !RoutineRunning(w.child);
  }
  return true;
}

void Engine::ServiceRoutines(bool stepsOnly) {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.finished || e.running || !e.coroutine) continue;
    const WaitCondition::Kind kind = e.coroutine.promise().wait.kind;
    if (stepsOnly && kind != WaitCondition::Kind::Step) continue;
    auto* owner = static_cast<SceneObject*>(Resolve(e.owner));
    if (!owner || owner->removed_ || !owner->activeInHierarchy_) {
      CancelRoutine(e);
      continue;
    }
    if (Ready(e)) Resume(e);
  }
  if (!stepsOnly) {
    std::erase_if(routines_, [this](const std::unique_ptr<RoutineEntry>& r) {
      if (!r->finished || r->running) return false;
      if (r->coroutine) r->coroutine.destroy();
      routineById_.erase(r->id);
      return true;
    });
  }
}

// ---------------------------------------------------------------- timers

void Engine::AddTimer(Handle owner, double delay, double interval, std::function<void()> fn) {
  auto t = std::make_unique<Timer>();
  t->owner = owner;
  t->due = clock_.time + std::max(0.0, delay);
  t->interval = interval;
  t->fn = std::move(fn);
  timers_.push_back(std::move(t));
}

void Engine::CancelTimersOf(Handle owner) {
  for (auto& t : timers_)
    if (t->owner == owner) t->cancelled = true;
}

void Engine::ServiceTimers() {
  const size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    Timer& t = *timers_[i];
    if (t.cancelled) continue;
    if (t.owner.generation != 0) {
      auto* o = static_cast<SceneObject*>(Resolve(t.owner));
      if (!o || o->removed_) {
        t.cancelled = true;
        continue;
      }
    }
    if (clock_.time + kTimeEpsilon < t.due) continue;
    if (t.interval > 0) {
      t.due += t.interval;
      if (t.due + kTimeEpsilon <= clock_.time) t.due = clock_.time + t.interval;  // no catch-up bursts
    } else {
      t.cancelled = true;
    }
    auto fn = t.fn;  // the callback may add timers (and so move this one)
    fn();
  }
  std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->cancelled; });
}

// ---------------------------------------------------------------- application

void Engine::RequestQuit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i]->IsActiveAndEnabled()) components_[i]->OnAppQuit();
}

void Engine::SendAppPause(bool paused) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i]->IsActiveAndEnabled()) components_[i]->OnAppPause(paused);
}

// ---------------------------------------------------------------- facades

namespace Scenes {
void Register(std::string name, SceneBuilder builder) {
  Engine::Current().RegisterScene(std::move(name), std::move(builder));
}
void Load(std::string name) { Engine::Current().LoadScene(std::move(name)); }
const std::string& Current() { return Engine::Current().CurrentScene(); }
bool Exists(const std::string& name) { return Engine::Current().HasScene(name); }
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

void Remove(SceneObject& object, float delay) { Engine::Current().Remove(object, delay); }
void KeepAcrossScenes(SceneObject& object) { Engine::Current().KeepAcrossScenes(object); }

SceneObject* Find(std::string_view nameOrPath) {
  SceneObject* found = nullptr;
  auto slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    Engine::Current().ForEachObject([&](SceneObject& o) {
      if (o.Name() == nameOrPath) found = &o;
      return found == nullptr;
    });
    return found;
  }
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  for (SceneObject* root : Engine::Current().Roots()) {
    if (root->Removed() || !root->ActiveInHierarchy() || root->Name() != first) continue;
    Transform* t = root->GetTransform().Find(rest);
    if (t && t->Object().ActiveInHierarchy()) return &t->Object();
  }
  return nullptr;
}

SceneObject* FindWithTag(std::string_view tag) {
  SceneObject* found = nullptr;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    if (o.Tag() == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    if (o.Tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

namespace Application {
void Quit() { Engine::Current().RequestQuit(); }
bool QuitRequested() { return Engine::Current().QuitRequested(); }
}  // namespace Application

}  // namespace ff
