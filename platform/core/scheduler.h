#pragma once
// The routines and timers of one engine, kept by their owner object: serviced once a frame
// (routines waiting for a physics step also after each step) and cancelled when their owner goes,
// so ending an object costs a look-up rather than a walk over everything that waits.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ff {

class Engine;
class SceneObject;

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the routine at once up to its first wait; 0 (with a warning) when the owner is inactive.
  RoutineId Start(SceneObject& owner, Routine routine);
  // A routine awaited by another starts under the awaiting routine's owner.
  RoutineId StartChild(RoutineId parent, Routine routine);
  void Stop(RoutineId id);
  void StopOwnedBy(Handle owner);
  bool Running(RoutineId id) const;
  size_t RoutineCount() const;

  // Game-time timer; interval <= 0 fires once. An empty owner is the engine's own.
  void AddTimer(Handle owner, double delay, double interval, std::function<void()> fn);
  void CancelTimersOf(Handle owner);

  // Resumes the routines whose waits are over (stepsOnly: those waiting for a physics step).
  void ServiceRoutines(bool stepsOnly);
  void ServiceTimers();
  // Ends every routine without resuming it (the engine's end, before its services go).
  void EndRoutines();

 private:
  struct RoutineEntry {
    RoutineId id;
    Handle owner;
    Routine::Handle coroutine;
    bool running = false;
    bool finished = false;
  };
  struct Timer {
    Handle owner;
    double due;
    double interval;
    std::function<void()> fn;
    uint64_t order;    // creation order: due timers of one frame fire in it
    size_t ownedSlot;  // its place in its owner's list
    bool cancelled = false;
  };
  using TimerPtr = std::unique_ptr<Timer>;
  // The heap's order: the timer due soonest at its front.
  static bool DueLater(const TimerPtr& a, const TimerPtr& b) {
    return a->due != b->due ? a->due > b->due : a->order > b->order;
  }
  // What one owner has waiting, for cancelling it without a walk over every entry.
  struct Owned {
    std::vector<RoutineEntry*> routines;
    std::vector<Timer*> timers;
  };
  struct HandleHash {
    size_t operator()(Handle h) const noexcept {
      return std::hash<uint64_t>()((uint64_t{h.generation} << 32) | h.index);
    }
  };

  void Resume(RoutineEntry& e);
  bool Ready(const RoutineEntry& e) const;
  void Cancel(RoutineEntry& e);
  void Forget(const RoutineEntry& e);
  void Forget(const Timer& t);

  Engine& engine_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;  // start order: the order they resume in
  std::unordered_map<RoutineId, RoutineEntry*> routineById_;
  RoutineId nextRoutine_ = 1;
  // Waiting timers as a min-heap on their due time, so a frame looks only at those due; the due
  // ones of a frame then fire in creation order.
  std::vector<TimerPtr> timers_;
  std::vector<TimerPtr> firing_;  // this frame's due timers (scratch, kept between frames)
  uint64_t nextTimer_ = 0;
  std::unordered_map<Handle, Owned, HandleHash> owned_;
};

}  // namespace ff
