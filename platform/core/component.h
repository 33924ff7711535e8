#pragma once
// A behaviour attached to a scene object. The engine calls its hooks in the frame order:
// OnCreate when it comes to life, OnEnable / OnDisable when it or its object is switched, OnStart
// before its first frame, OnFrame once a frame, OnPhysicsStep once per physics step, trigger and
// contact hooks after a step, OnGui in the interface pass, OnRemove when it ends.
// An object that is not active in the hierarchy, or a disabled component, gets no hooks.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ff {

class SceneObject;
class Transform;
class Inspector;
class Collider;
struct Contact;
class Gui;

class Component : public Entity {
 public:
  ~Component() override;

  SceneObject& Object() const { return *object_; }
  Transform& GetTransform() const;

  bool Enabled() const { return run_.enabled; }
  void SetEnabled(bool enabled);
  // Enabled, created and its object active in the hierarchy (inline in scene_object.h: asked many
  // times a frame).
  inline bool IsActiveAndEnabled() const;
  bool Started() const { return run_.started; }
  // Whether its type overrides OnFrame, OnPhysicsStep, OnGui (only those are called).
  bool HasFrameHook() const { return hasFrame_; }
  bool HasStepHook() const { return hasStep_; }
  bool HasGuiHook() const { return hasGui_; }
  bool Removed() const { return run_.removed; }

  // A component whose OnFrame would do nothing until something it reads changes may leave the
  // frame loop: SleepFrames takes it out, WakeFrames puts it back in its creation order. Woken
  // during the frame loop it still runs in that frame when its turn has not come yet, exactly as
  // if it had never left; whoever changes what it reads must wake it. A wake finding nothing
  // changed is harmless: its frame does nothing again, and it may go back to sleep.
  void SleepFrames();
  void WakeFrames() {
    if (frameAsleep_) WakeFramesNow();
  }
  // As SleepFrames, and woken when the time scale changes.
  void SleepFramesUntilTimeScaleChanges();
  // A component whose frames would only add up game time (an effect's unsimulated time) may
  // leave the frame loop and be owed the time instead: from now on the engine keeps the game time
  // of each frame loop whose turn it misses, as its OnFrame would have read it, and hands the
  // times over (OnFramesOwed) when it asks (TakeOwedFrames), before it wakes or is switched off,
  // and now and then to keep its record short. Marked for removal, it is owed the frames up to
  // then. One that would not run now (switched off, not started, removed) stays listed instead.
  void SleepFramesOwingTime();
  void TakeOwedFrames() {
    if (owing_) TakeOwedFramesNow();
  }
  bool OwesFrames() const { return owing_; }
  bool FramesAsleep() const { return frameAsleep_; }  // out of the frame loop, owed or not

  // The type's name as the game writes it ("GameMain"), without namespaces.
  std::string_view TypeName() const;

  // Routines belong to this component's object: they end when it is removed or deactivated.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  // Game-time timers, cancelled when the object is removed.
  void After(float seconds, std::function<void()> fn);
  void Repeat(float first, float interval, std::function<void()> fn);
  void CancelTimers();

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  // SceneObject::Add finds out at compile time which of OnFrame, OnPhysicsStep and OnGui the type
  // overrides (overrides are public, or Add does not compile); the others are never called, so
  // scenery costs nothing per frame.
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnContact(const Contact&) {}
  virtual void OnGui(Gui&) {}
  // The game times of the frame loops it was owed (see SleepFramesOwingTime), oldest first. True
  // to go on being owed; false to sleep as SleepFrames does from then on. It must not sleep, wake
  // or switch anything.
  virtual bool OnFramesOwed(std::span<const float> /*frameTimes*/) { return false; }
  virtual void OnDisable() {}
  virtual void OnRemove() {}
  virtual void OnAppPause(bool) {}
  virtual void OnAppQuit() {}
  // The fields the inspector shows: scene-editor fields, state and class-wide fields.
  virtual void Describe(Inspector&) const {}

 private:
  friend class Engine;
  friend class SceneObject;
  // The switches the per-frame loops ask of every listed component, side by side so that one
  // load answers them all (see Runnable).
  struct RunState {
    bool started = false;
    bool enabled = true;
    bool removed = false;
    bool unused = false;  // never set: part of the word Runnable reads
  };
  // Started, enabled and not removed.
  bool Runnable() const {
    uint32_t word;
    std::memcpy(&word, &run_, sizeof word);
    return word == std::bit_cast<uint32_t>(RunState{true, true, false, false});
  }
  void WakeFramesNow();
  void TakeOwedFramesNow();
  SceneObject* object_ = nullptr;  // owner; a component never outlives its object
  RunState run_;
  bool created_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool startQueued_ = false;
  bool hasFrame_ = false;  // set when it is added, from its type
  bool hasStep_ = false;
  bool hasGui_ = false;
  bool frameAsleep_ = false;  // out of the engine's frame list until woken
  bool owing_ = false;        // asleep and owed its frames' times (see SleepFramesOwingTime)
  uint64_t serial_ = 0;       // creation order among the engine's components
  // Owed the frame loops from owedFrom_ (counted from the engine's first) to owedUntil_ (or to
  // now while it is kNoEnd); owedKey_ is its entry in the engine's queue of those owed.
  uint64_t owedFrom_ = 0;
  uint64_t owedUntil_ = 0;
  uint64_t owedKey_ = 0;
};

// The per-frame hooks a component type overrides: a member pointer to a hook the type does not
// override still names Component's own.
struct ComponentHooks {
  bool frame = false;
  bool step = false;
  bool gui = false;
  // Never set: four bytes go to a call as one word, where three are stored byte by byte and read
  // back as one (a stalled load on every Add).
  bool unused = false;
};
template <class T>
constexpr ComponentHooks OverriddenHooks() {
  static_assert(std::is_base_of_v<Component, T>);
  return {!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>,
          !std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>,
          !std::is_same_v<decltype(&T::OnGui), void (Component::*)(Gui&)>};
}

// dynamic_cast<T*>(c), remembered per most-derived type: what a cast gives (null, or the same
// offset from the component) depends on nothing else, and component searches run every frame
// over components that are mostly not a T. Each thread keeps its own table, probed until the
// type or a free slot turns up (a program has far fewer component types than slots); a type that
// finds the table full is cast as before.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    struct Slot {  // 16 bytes: each thread zeroes every table at its start
      const std::type_info* type = nullptr;
      int32_t offset = 0;  // between one object's base parts
      bool isA = false;
    };
    constexpr size_t kSlots = 128;  // a power of two
    static thread_local Slot slots[kSlots];
    const std::type_info* type = &typeid(*c);
    // Type infos lie a few words apart: a multiplicative hash spreads neighbours over the table.
    const size_t home =
        static_cast<size_t>((reinterpret_cast<uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 57);
    for (size_t probe = 0; probe < kSlots; ++probe) {
      Slot& s = slots[(home + probe) & (kSlots - 1)];
      if (s.type == type)
        return s.isA ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset) : nullptr;
      if (!s.type) {
        T* t = dynamic_cast<T*>(c);
        s.offset =
            t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : 0;
        s.isA = t != nullptr;
        s.type = type;
        return t;
      }
    }
    return dynamic_cast<T*>(c);
  }
}

}  // namespace ff
