#include "platform/core/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ff {
namespace {

constexpr double kFrame = Clock::kFrameSeconds;

struct Host : Component {};

// The timers due in one frame fire in the order they were made, whatever their due times, and
// equal due times keep that order too; one made by a callback waits for the next frame.
TEST(SchedulerTimers, DueTimersOfAFrameFireInCreationOrder) {
  Engine engine;
  auto& host = SceneObject::Create("T").Add<Host>();
  std::vector<std::string> fired;
  // Made in this order; all fall due within the first frame (0.004 < 0.01 < one frame).
  host.After(0.01f, [&] { fired.push_back("late"); });
  host.After(0.004f, [&] { fired.push_back("early"); });
  host.After(0.01f, [&] {
    fired.push_back("same-as-late");
    host.After(0, [&] { fired.push_back("made-by-callback"); });
  });
  host.After(0.5f, [&] { fired.push_back("later-frame"); });
  Engine::Current().GetScheduler().AddTimer({}, 0.004, 0, [&] { fired.push_back("engine"); });
  engine.Frame(kFrame);
  EXPECT_EQ(fired, (std::vector<std::string>{"late", "early", "same-as-late", "engine"}));
  engine.Frame(kFrame);
  EXPECT_EQ(fired.back(), "made-by-callback");
  engine.Frames(30);
  EXPECT_EQ(fired.back(), "later-frame");
  EXPECT_EQ(fired.size(), 6u);
}

// Repeating timers interleave with one-shots by creation order each frame they are due, and a
// callback cancelling or removing another's owner silences it in the same pass.
TEST(SchedulerTimers, RepeatsAndCancelsWithinOnePass) {
  Engine engine;
  auto& a = SceneObject::Create("A").Add<Host>();
  auto& b = SceneObject::Create("B").Add<Host>();
  auto& c = SceneObject::Create("C").Add<Host>();
  std::vector<std::string> fired;
  bool cut = false;
  a.Repeat(0.1f, 0.1f, [&] { fired.push_back("a"); });
  b.Repeat(0.1f, 0.2f, [&] {
    fired.push_back("b");
    if (fired.size() > 4 && !cut) {
      cut = true;
      a.CancelTimers();  // a fired earlier in this pass: it stops from now on
      Remove(c.Object());
    }
  });
  c.Repeat(0.1f, 0.1f, [&] { fired.push_back("c"); });
  engine.Frames(7);  // 0.117 s: all three once
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
  engine.Frames(6);  // 0.217 s: a and c
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c", "a", "c"}));
  engine.Frames(6);  // 0.317 s: a, then b cancels a and removes c before its turn
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c", "a", "c", "a", "b"}));
  engine.Frames(45);             // 1.07 s
  EXPECT_EQ(fired.size(), 10u);  // b alone at 0.5, 0.7 and 0.9 s
  EXPECT_EQ(fired.back(), "b");
}

// Many delayed removals made in the opposite order of their ends: each object goes in the frame
// its own delay ends.
TEST(SchedulerTimers, DelayedRemovalsEndInTheirOwnFrames) {
  Engine engine;
  std::vector<Ref<SceneObject>> objects;
  for (int i = 0; i < 50; ++i) {
    SceneObject& o = SceneObject::Create("O" + std::to_string(i));
    objects.push_back(o);
    Remove(o, static_cast<float>(50 - i) * 0.02f);  // the last made goes first
  }
  for (int frame = 0; frame < 70; ++frame) {
    engine.Frame(kFrame);
    const double now = Clock::Time();
    for (int i = 0; i < 50; ++i) {
      const double due = static_cast<double>(static_cast<float>(50 - i) * 0.02f);
      // Marked in the frame it falls due, gone at that frame's end.
      EXPECT_EQ(objects[static_cast<size_t>(i)].Get() == nullptr, due <= now + Clock::kTimeEpsilon)
          << "object " << i << " at " << now;
    }
  }
}

}  // namespace
}  // namespace ff
