#pragma once
// The engine context: the registry of live entities, scene objects, the frame loop, scenes,
// installed services, clock, random generator and log; routines and timers are its scheduler's.
// Each test makes a fresh Engine and installs the services it uses; the facades (Clock, Log,
// Random, Scenes, finders) forward to the current one.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/scheduler.h"
#include "platform/core/service.h"

namespace ff {

using SceneBuilder = std::function<void()>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Inline: asked for everywhere, many times a frame.
  static Engine& Current();
  static bool HasCurrent();

  // One frame of unscaled length dt, in the frame order.
  void Frame(double dt);
  void Frames(int n, double dt = Clock::kFrameSeconds);

  // --- services: installed at the program's (or the test's) start; each joins its phases in
  // Order(), equal orders in install order.
  template <class S, class... Args>
  S& Install(Args&&... args) {
    return SetService(std::make_unique<S>(std::forward<Args>(args)...));
  }
  // An installed service; asking for one that was not installed ends the program, naming it.
  template <class S>
  S& Service() {
    if (S* s = FindService<S>()) return *s;
    MissingService(typeid(S));
  }
  template <class S>
  S* FindService() const {
    // Asked for many times a frame: each type remembers its answer for one engine's set of
    // services, whose stamp (unique in the process) changes whenever a service joins.
    struct Memo {
      uint64_t stamp = 0;
      S* service = nullptr;
    };
    static thread_local Memo memo;
    if (memo.stamp == servicesStamp_) return memo.service;
    S* found = LookUpService<S>();
    memo = {servicesStamp_, found};
    return found;
  }
  // Installs s, replacing an installed service of its type.
  template <class S>
  S& SetService(std::unique_ptr<S> s) {
    S& ref = *s;
    AddService(typeid(S), std::move(s));
    return ref;
  }

  // --- objects
  SceneObject& CreateObject(std::string&& name, SceneObject* parent);  // takes the name
  void Remove(SceneObject& object, float delay);
  void KeepAcrossScenes(SceneObject& object);
  // Roots in scene order (creation order), kept ones included.
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  // Calls fn(object) for every object, depth-first in scene order, until it returns false;
  // inactive ones only with includeInactive. Objects marked for removal are still seen until the
  // end of the frame.
  template <class F>
  void ForEachObject(F&& fn, bool includeInactive = false) const;
  // Every component in creation order (removed ones leave at the end of the frame); hooks run in
  // this order. Gathered on each call, for the rare passes over every component, never per frame.
  std::vector<Component*> Components() const { return ComponentsAfter(0); }
  // The components whose type overrides OnGui.
  const std::vector<Component*>& GuiComponents() const { return guiList_; }
  size_t ObjectCount() const { return objectCount_; }

  // Construction batches: components added inside come to life when the outermost batch ends,
  // after every field has been set (scene builders and template copies run inside one).
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();

  // --- scenes
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
  std::vector<std::string> SceneNames() const;
  void LoadScene(std::string name);  // at the end of the frame
  const std::string& CurrentScene() const { return currentScene_; }
  const std::string& PendingScene() const { return pendingScene_; }

  // --- routines and timers
  Scheduler& GetScheduler() { return scheduler_; }
  RoutineId StartRoutine(SceneObject& owner, Routine routine) {
    return scheduler_.Start(owner, std::move(routine));
  }
  size_t RoutineCount() const { return scheduler_.RoutineCount(); }

  // --- application
  void RequestQuit();
  bool QuitRequested() const { return quitRequested_; }
  void SendAppPause(bool paused);

  ClockState& GetClock() { return clock_; }
  // Negative scales are taken as 0; components sleeping until the scale changes wake.
  void SetTimeScale(float scale);
  LogBook& GetLog() { return log_; }
  std::mt19937_64& Rng() { return rng_; }

  // Registry (used by Ref).
  Entity* Resolve(Handle h) const;

 private:
  friend class SceneObject;
  friend class Component;
  using Slot = detail::RegistrySlot;
  void PublishRegistry() const;  // points the inline look-up at this engine's slots
  // Scratch stacks of ForEachObject, one per nesting level, kept between calls.
  class WalkStack {
   public:
    explicit WalkStack(const Engine& e) : engine_(e), stack_(e.TakeWalkStack()) {}
    ~WalkStack() { --engine_.walkDepth_; }
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;
    std::vector<SceneObject*>& operator*() const { return stack_; }

   private:
    const Engine& engine_;
    std::vector<SceneObject*>& stack_;
  };
  std::vector<SceneObject*>& TakeWalkStack() const;

  template <class S>
  S* LookUpService() const {
    // The address of the type's info finds it without the map's name compares; the map stays the
    // answer for a type whose info has another address.
    const std::type_info& type = typeid(S);
    for (const auto& [info, service] : serviceIndex_)
      if (info == &type) return static_cast<S*>(service);
    auto it = services_.find(std::type_index(type));
    return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
  }
  [[noreturn]] static void MissingService(const std::type_info& type);
  void AddService(const std::type_info& info, std::unique_ptr<EngineService> s);
  void SortServices();
  // Calls fn on every service in order; a service made meanwhile is safe to add.
  template <class Fn>
  void ForEachService(Fn fn);
  // Calls fn on every component in creation order; components fn adds come after, in theirs.
  template <class Fn>
  void ForEachComponent(Fn fn);
  std::vector<Component*> ComponentsAfter(uint64_t serial) const;  // made after that one
  void Register(Entity& e);
  void Unregister(Entity& e);
  void AttachComponent(SceneObject& o, std::unique_ptr<Component> c, ComponentHooks hooks);
  void BringToLife(Component& c);
  void QueueStart(Component& c);
  void SetActive(SceneObject& o, bool active);
  void PropagateActive(SceneObject& o, bool parentActive);
  void SetComponentEnabled(Component& c, bool enabled);
  void SleepFrames(Component& c);
  void SleepFramesUntilTimeScaleChanges(Component& c);
  void WakeFrames(Component& c);
  void WakeTimeScaleSleepers();
  void SleepFramesOwingTime(Component& c);
  void TakeOwedFrames(Component& c);
  // Frame loops whose turn at c's place has come by now (by its removal, if marked removed).
  uint64_t TurnsPassed(const Component& c) const {
    const uint64_t n = loopsBegun_ - (inFrameLoop_ && frameSerial_ < c.serial_ ? 1 : 0);
    return std::min(n, c.owedUntil_);
  }
  bool HandOverOwed(Component& c);  // OnFramesOwed with what is owed now; its answer
  void EndOwing(Component& c);      // switched off: owed up to now, listed if it goes on
  void SettleOldOwed();             // hands over what is owed longest, trims the record
  void MarkRemoved(SceneObject& o);
  void DestroyTree(SceneObject& o);
  void FlushRemovals();
  void DoSceneLoad();
  void RunStarts();
  void Reparent(SceneObject& child, SceneObject* parent);
  void AddChild(SceneObject& parent, SceneObject& child);  // at the end of its children
  // An ended object's lists of children and components, emptied, keep their storage for the
  // next object that needs one: kills end and make some ninety objects each.
  void KeepListStorage(SceneObject& o);
  friend class Transform;

  Engine* previous_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<std::unique_ptr<SceneObject>> owned_;  // every live object, in no order
  std::vector<SceneObject*> ended_;                  // ended in this flush, freed at its end
  std::vector<SceneObject*> destroyStack_;  // DestroyTree's copies of children lists, one per level
  // Empty lists with storage, from ended objects (see KeepListStorage).
  std::vector<std::vector<SceneObject*>> spareChildLists_;
  std::vector<std::vector<std::unique_ptr<Component>>> spareComponentLists_;
  std::vector<SceneObject*> roots_;
  // Components whose type overrides the frame, step or gui hook, so the per-frame loops touch
  // only what works; removed ones leave at the end of the frame.
  std::vector<Component*> frameList_, stepList_, guiList_;
  // The frame loop's place while it runs: entries before frameNext_ have had their turn (the one
  // running included), frameSerial_ is the running one's serial, and the entries before frameEnd_
  // are those made before the loop (serials below frameMadeBefore_; later ones wait for the next
  // frame). The list may change under it when components sleep or wake.
  bool inFrameLoop_ = false;
  size_t frameNext_ = 0;
  size_t frameEnd_ = 0;
  uint64_t frameSerial_ = 0;
  uint64_t frameMadeBefore_ = 0;
  // The game time of every frame loop since loopTimesBase_ (loops counted from the first), for
  // components owed their frames (see Component::SleepFramesOwingTime); owedQueue_ (from
  // owedHead_) lists them by when they began to be owed (may name ended or woken ones). Each is
  // handed its times at the latest kOwedLoopsKept loops on, so the record stays short; the
  // hit effects of a game end before that.
  static constexpr uint64_t kOwedLoopsKept = 512;
  static constexpr uint64_t kNoEnd = ~uint64_t{0};
  struct Owed {
    uint64_t key;  // loops begun when it began to be owed
    Handle who;
  };
  std::vector<float> loopTimes_;
  uint64_t loopTimesBase_ = 0;
  uint64_t loopsBegun_ = 0;
  std::vector<Owed> owedQueue_;
  size_t owedHead_ = 0;
  std::vector<Handle> timeScaleSleepers_;  // may name ended or already woken components
  size_t timeScaleSleepersPruned_ = 0;     // their count after the last pruning
  float seenTimeScale_ = 1;                // what the sleepers were put to sleep under
  bool componentsDirty_ = false;
  bool rootsDirty_ = false;  // destroyed roots still listed
  std::vector<Handle> pendingCreate_;
  std::vector<Handle> pendingStart_;
  std::vector<SceneObject*> removals_;
  std::vector<SceneObject*> removalBatch_;  // the round FlushRemovals is ending
  int batchDepth_ = 0;
  size_t objectCount_ = 0;
  uint64_t nextSerial_ = 1;
  uint64_t nextComponentSerial_ = 1;

  std::map<std::string, SceneBuilder> scenes_;
  std::string currentScene_;
  std::string pendingScene_;
  bool loadPending_ = false;

  // A deque, so a nested walk adding a level leaves the outer levels' stacks where they are.
  mutable std::deque<std::vector<SceneObject*>> walkStacks_;
  mutable size_t walkDepth_ = 0;

  std::map<std::type_index, std::unique_ptr<EngineService>> services_;
  std::vector<std::pair<const std::type_info*, EngineService*>> serviceIndex_;  // services_, flat
  std::vector<EngineService*> serviceOrder_;
  uint64_t servicesStamp_;         // new whenever the set of services changes; never 0
  int servicePhaseDepth_ = 0;      // phases iterating serviceOrder_ right now
  bool servicesUnsorted_ = false;  // a service joined during a phase

  ClockState clock_;
  LogBook log_;
  std::mt19937_64 rng_{20261223};
  bool quitRequested_ = false;
  Scheduler scheduler_{*this};  // its routines end in ~Engine, before the services
};

template <class F>
void Engine::ForEachObject(F&& fn, bool includeInactive) const {
  // Explicit stack (reversed children) so deep scenes don't recurse and no function object is made;
  // fn may walk again (a finder inside a finder), which takes the next level's stack.
  WalkStack walk(*this);
  std::vector<SceneObject*>& stack = *walk;
  stack.assign(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (o->destroyed_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
    if (!fn(*o)) return;
    // Pushed one by one: most objects have none or a few, and a range insert costs more.
    const auto& children = o->GetTransform().Children();
    for (size_t i = children.size(); i-- > 0;) stack.push_back(children[i]);
  }
}

namespace detail {
extern Engine* gCurrentEngine;  // the newest live engine; set and restored by Engine itself
}
inline Engine& Engine::Current() {
  assert(detail::gCurrentEngine && "no engine");
  return *detail::gCurrentEngine;
}
inline bool Engine::HasCurrent() {
  return detail::gCurrentEngine != nullptr;
}

// --- facades of the current engine
namespace Scenes {
void Register(std::string name, SceneBuilder builder);
void Load(std::string name);
const std::string& Current();
bool Exists(const std::string& name);
}  // namespace Scenes

// A builder of an object tree that Copy runs; referenced from scene-editor fields.
class Template {
 public:
  using Build = std::function<SceneObject&()>;
  Template() = default;
  Template(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}
  const std::string& Name() const { return name_; }
  explicit operator bool() const { return static_cast<bool>(build_); }
  SceneObject& Run() const { return build_(); }

 private:
  std::string name_;
  Build build_;
};

// Copies a template at a world position and rotation (under parent when given).
SceneObject& Copy(const Template& t, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
SceneObject& Copy(const Template& t, SceneObject* parent = nullptr);
// Removes the object and its children at the end of this frame, or after delay seconds of game
// time.
void Remove(SceneObject& object, float delay = 0);
void KeepAcrossScenes(SceneObject& object);

namespace Application {
void Quit();
bool QuitRequested();
}  // namespace Application

}  // namespace ff
