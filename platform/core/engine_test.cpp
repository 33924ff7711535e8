#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/finders.h"
#include "platform/core/inspector.h"
#include "platform/core/random.h"

namespace ff {
namespace {

constexpr double kFrame = Clock::kFrameSeconds;

// Records every hook it receives into a shared journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>* journal, std::string tag = "")
      : journal_(journal), tag_(std::move(tag)) {}
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override {
    ++frames;
    if (frames == 1) Note("frame");
  }
  void OnDisable() override { Note("disable"); }
  void OnRemove() override { Note("remove"); }
  int frames = 0;
  int value = 0;

 private:
  void Note(const char* what) { journal_->push_back(tag_.empty() ? what : tag_ + ":" + what); }
  std::vector<std::string>* journal_;
  std::string tag_;
};

TEST(EngineLifecycle, HooksRunInFrameOrder) {
  std::vector<std::string> j;  // outlives the engine: its teardown still calls hooks
  Engine engine;
  SceneObject& o = SceneObject::Create("A");
  o.Add<Recorder>(&j);
  EXPECT_EQ(j, (std::vector<std::string>{"create", "enable"}));
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"create", "enable", "start", "frame"}));
  Remove(o);
  engine.Frame(kFrame);
  EXPECT_EQ(j,
            (std::vector<std::string>{"create", "enable", "start", "frame", "disable", "remove"}));
}

TEST(EngineLifecycle, InactiveObjectGetsNoHooksUntilActivated) {
  std::vector<std::string> j;  // outlives the engine: its teardown still calls hooks
  Engine engine;
  SceneObject& parent = SceneObject::Create("Parent");
  parent.SetActive(false);
  SceneObject& child = SceneObject::Create("Child", &parent);
  auto& r = child.Add<Recorder>(&j);
  engine.Frames(3);
  EXPECT_TRUE(j.empty());
  EXPECT_FALSE(child.ActiveInHierarchy());
  parent.SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"create", "enable"}));
  engine.Frame(kFrame);
  EXPECT_EQ(r.frames, 1);
  parent.SetActive(false);
  EXPECT_EQ(j.back(), "disable");
  engine.Frames(2);
  EXPECT_EQ(r.frames, 1);
  parent.SetActive(true);
  EXPECT_EQ(j.back(), "enable");  // created once, started once
  engine.Frame(kFrame);
  EXPECT_EQ(std::count(j.begin(), j.end(), "create"), 1);
  EXPECT_EQ(std::count(j.begin(), j.end(), "start"), 1);
  EXPECT_EQ(r.frames, 2);
}

TEST(EngineLifecycle, DisabledComponentSkipsFramesAndSwitchesRunHooks) {
  std::vector<std::string> j;  // outlives the engine: its teardown still calls hooks
  Engine engine;
  auto& r = SceneObject::Create("A").Add<Recorder>(&j);
  engine.Frame(kFrame);
  r.SetEnabled(false);
  engine.Frames(3);
  EXPECT_EQ(r.frames, 1);
  r.SetEnabled(true);
  engine.Frame(kFrame);
  EXPECT_EQ(r.frames, 2);
  EXPECT_EQ(j,
            (std::vector<std::string>{"create", "enable", "start", "frame", "disable", "enable"}));
}

TEST(EngineLifecycle, TemplateCopyComesToLifeAfterItsFieldsAreSetAndStartsNextFrame) {
  std::vector<std::string> j;  // outlives the engine: its teardown still calls hooks
  Engine engine;
  int valueSeenAtCreate = -1;
  struct Probe : Component {
    int* seen;
    int value = 0;
    explicit Probe(int* s) : seen(s) {}
    void OnCreate() override { *seen = value; }
  };
  Template t("Thing", [&]() -> SceneObject& {
    SceneObject& o = SceneObject::Create("Thing");
    o.Add<Probe>(&valueSeenAtCreate).value = 7;
    o.Add<Recorder>(&j);
    return o;
  });
  SceneObject& copy = Copy(t, {1, 2, 3}, math::Euler(0, 90, 0));
  EXPECT_EQ(valueSeenAtCreate, 7);
  EXPECT_EQ(copy.GetTransform().Position(), Vec3(1, 2, 3));
  EXPECT_EQ(j, (std::vector<std::string>{"create", "enable"}));
  engine.Frame(kFrame);
  EXPECT_EQ(j.back(), "frame");
}

TEST(EngineRefs, RemovedObjectReadsEmptyAtTheEndOfThatFrame) {
  std::vector<std::string> j;
  Engine engine;
  SceneObject& o = SceneObject::Create("Target");
  auto& comp = o.Add<Recorder>(&j);
  Ref<SceneObject> ref(o);
  Ref<Recorder> compRef(comp);
  Remove(o);
  EXPECT_TRUE(ref);               // still there for the rest of this frame
  EXPECT_EQ(Find("Target"), &o);  // finders see it until the frame ends
  engine.Frame(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(Find("Target"), nullptr);
  // A new object in the freed slot is not reached through the old handle.
  SceneObject::Create("Other");
  EXPECT_FALSE(ref);
}

TEST(EngineRefs, RefsReadTheCurrentEngineAsItGrowsAndTheOuterOneAgainWhenAnInnerEnds) {
  Engine outer;
  Ref<SceneObject> first(SceneObject::Create("First"));
  std::vector<Ref<SceneObject>> many;
  for (int i = 0; i < 300; ++i) many.emplace_back(SceneObject::Create("O" + std::to_string(i)));
  EXPECT_EQ(first->Name(), "First");  // the registry moved as it grew; refs follow it
  EXPECT_EQ(many.back()->Name(), "O299");
  {
    Engine inner;
    EXPECT_FALSE(first);  // another engine's handle names nothing here
    Ref<SceneObject> own(SceneObject::Create("Inner"));
    for (int i = 0; i < 300; ++i) SceneObject::Create("I");
    EXPECT_EQ(own->Name(), "Inner");
    EXPECT_FALSE(many[5]);
  }
  EXPECT_EQ(first->Name(), "First");
  EXPECT_EQ(many[5]->Name(), "O5");
  Remove(*many[5]);
  outer.Frame(kFrame);
  EXPECT_FALSE(many[5]);
  EXPECT_TRUE(many[6]);
}

TEST(EngineRefs, RemovingAParentEndsItsChildren) {
  Engine engine;
  SceneObject& parent = SceneObject::Create("P");
  SceneObject& child = SceneObject::Create("C", &parent);
  Ref<SceneObject> childRef(child);
  Remove(parent);
  engine.Frame(kFrame);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(engine.ObjectCount(), 0u);
}

// Removes another object when it ends: a removal made during the end-of-frame flush.
class RemovesOnRemove : public Component {
 public:
  Ref<SceneObject> other;
  void OnRemove() override {
    if (SceneObject* o = other.Get()) Remove(*o);
  }
};

TEST(EngineRemoval, RemovalsInAnyOrderEndExactlyThoseTreesChildrenFirst) {
  std::vector<std::string> j;
  Engine engine;
  std::vector<Ref<SceneObject>> roots, kids;
  for (int i = 0; i < 8; ++i) {
    SceneObject& r = SceneObject::Create("R" + std::to_string(i));
    r.Add<Recorder>(&j, r.Name());
    roots.emplace_back(r);
    for (int k = 0; k < 2; ++k) {
      SceneObject& c = SceneObject::Create(r.Name() + "c" + std::to_string(k), &r);
      c.Add<Recorder>(&j, c.Name());
      kids.emplace_back(c);
    }
  }
  // R6's end removes R1 in the same flush; the order of a round is the order of the calls.
  roots[6]->Add<RemovesOnRemove>().other = *roots[1];
  engine.Frame(kFrame);
  j.clear();
  // Rounds over frames, so later removals hit objects whose bookkeeping earlier ones moved.
  const std::vector<std::vector<int>> rounds = {{0, 7}, {3}, {6, 2}, {5, 4}};
  std::vector<bool> gone(8, false);
  for (const auto& round : rounds) {
    for (int i : round) {
      Remove(*roots[static_cast<size_t>(i)]);
      gone[static_cast<size_t>(i)] = true;
    }
    if (gone[6]) gone[1] = true;
    engine.Frame(kFrame);
    size_t alive = 0;
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(static_cast<bool>(roots[i]), !gone[i]) << "R" << i;
      for (size_t k = 0; k < 2; ++k) EXPECT_EQ(static_cast<bool>(kids[i * 2 + k]), !gone[i]);
      if (!gone[i]) {
        alive += 3;
        EXPECT_EQ(roots[i]->Name(), "R" + std::to_string(i));
        EXPECT_EQ(kids[i * 2 + 1]->Parent(), roots[i].Get());
      }
    }
    EXPECT_EQ(engine.ObjectCount(), alive);
    EXPECT_EQ(engine.Components().size(), alive + (gone[6] ? 0u : 1u));
  }
  const std::vector<std::string> expected = {
      "R0c0:disable", "R0c0:remove", "R0c1:disable", "R0c1:remove", "R0:disable", "R0:remove",
      "R7c0:disable", "R7c0:remove", "R7c1:disable", "R7c1:remove", "R7:disable", "R7:remove",
      "R3c0:disable", "R3c0:remove", "R3c1:disable", "R3c1:remove", "R3:disable", "R3:remove",
      "R6c0:disable", "R6c0:remove", "R6c1:disable", "R6c1:remove", "R6:disable", "R6:remove",
      "R2c0:disable", "R2c0:remove", "R2c1:disable", "R2c1:remove", "R2:disable", "R2:remove",
      "R1c0:disable", "R1c0:remove", "R1c1:disable", "R1c1:remove", "R1:disable", "R1:remove",
      "R5c0:disable", "R5c0:remove", "R5c1:disable", "R5c1:remove", "R5:disable", "R5:remove",
      "R4c0:disable", "R4c0:remove", "R4c1:disable", "R4c1:remove", "R4:disable", "R4:remove"};
  EXPECT_EQ(j, expected);
  // Scene order of what is left is still creation order.
  SceneObject& late = SceneObject::Create("Late");
  EXPECT_EQ(engine.Roots().back(), &late);
}

// Notes its destruction (and the object it still sees) in a shared journal.
class EndNote : public Component {
 public:
  EndNote(std::vector<std::string>* journal, std::string tag)
      : journal_(journal), tag_(std::move(tag)) {}
  ~EndNote() override { journal_->push_back(tag_ + " of " + Object().Name()); }

 private:
  std::vector<std::string>* journal_;
  std::string tag_;
};

TEST(EngineRemoval, TreesMadeAfterOthersEndedHoldOnlyTheirOwnChildrenAndComponents) {
  std::vector<std::string> j;
  Engine engine;
  // Wide and narrow lists, so the next trees' lists get storage of every size the first left.
  auto build = [&](const std::string& name, int children, int components) {
    SceneObject& root = SceneObject::Create(name);
    for (int c = 0; c < components; ++c) root.Add<EndNote>(&j, "c" + std::to_string(c));
    for (int i = 0; i < children; ++i) {
      SceneObject& child = SceneObject::Create(name + "/" + std::to_string(i), &root);
      for (int c = 0; c <= i % 3; ++c) child.Add<EndNote>(&j, "c" + std::to_string(c));
      SceneObject::Create(name + "/" + std::to_string(i) + "/leaf", &child);
    }
    return Ref<SceneObject>(root);
  };
  for (int round = 0; round < 3; ++round) {
    std::vector<Ref<SceneObject>> trees;
    for (int t = 0; t < 4; ++t)
      trees.push_back(build("T" + std::to_string(round) + std::to_string(t), 2 + 3 * t, 1 + t));
    for (size_t t = 0; t < trees.size(); ++t) {
      SceneObject& root = *trees[t];
      const int children = 2 + 3 * static_cast<int>(t);
      ASSERT_EQ(root.GetTransform().ChildCount(), static_cast<size_t>(children));
      ASSERT_EQ(root.Components().size(), t + 1);
      for (int i = 0; i < children; ++i) {
        const Transform& child = root.GetTransform().Child(static_cast<size_t>(i));
        EXPECT_EQ(child.Object().Name(), root.Name() + "/" + std::to_string(i));
        EXPECT_EQ(child.Object().Components().size(), static_cast<size_t>(i % 3 + 1));
        ASSERT_EQ(child.ChildCount(), 1u);
        EXPECT_EQ(child.Child(0).Object().Name(), child.Object().Name() + "/leaf");
        EXPECT_EQ(child.Child(0).ChildCount(), 0u);
        EXPECT_TRUE(child.Child(0).Object().Components().empty());
      }
    }
    j.clear();
    Remove(*trees[1]);
    engine.Frame(kFrame);
    // An object's components end first to last, while it still has its name.
    std::vector<std::string> expected = {"c0 of T" + std::to_string(round) + "1/0"};
    for (int i = 1; i < 5; ++i)
      for (int c = 0; c <= i % 3; ++c)
        expected.push_back("c" + std::to_string(c) + " of T" + std::to_string(round) + "1/" +
                           std::to_string(i));
    expected.push_back("c0 of T" + std::to_string(round) + "1");
    expected.push_back("c1 of T" + std::to_string(round) + "1");
    EXPECT_EQ(j, expected);
    for (const Ref<SceneObject>& t : trees)
      if (SceneObject* o = t.Get()) Remove(*o);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.ObjectCount(), 0u);
    EXPECT_TRUE(engine.Roots().empty());
  }
}

// Notes the application hooks under its name; the first quit it sees adds one more listener.
class AppListener : public Component {
 public:
  AppListener(std::vector<std::string>* journal, std::string name)
      : journal_(journal), name_(std::move(name)) {}
  bool addOnQuit = false;
  void OnAppQuit() override {
    journal_->push_back(name_ + ":quit");
    if (addOnQuit) Object().Add<AppListener>(journal_, name_ + "+");
  }
  void OnAppPause(bool paused) override {
    journal_->push_back(name_ + (paused ? ":pause" : ":resume"));
  }

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

TEST(EngineApplication, PauseAndQuitReachComponentsInCreationOrderAddedOnesLast) {
  std::vector<std::string> j;
  Engine engine;
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B");
  a.Add<AppListener>(&j, "a1");
  b.Add<AppListener>(&j, "b1").addOnQuit = true;
  // Made later under A: scene order would put it before b1, creation order does not.
  SceneObject::Create("A child", &a).Add<AppListener>(&j, "c1");
  a.Add<AppListener>(&j, "a2");
  SceneObject& off = SceneObject::Create("Off");
  off.Add<AppListener>(&j, "off");
  off.SetActive(false);
  b.Add<AppListener>(&j, "disabled").SetEnabled(false);
  SceneObject& gone = SceneObject::Create("Gone");
  gone.Add<AppListener>(&j, "gone");
  Remove(gone);
  engine.Frame(kFrame);
  engine.SendAppPause(true);
  EXPECT_EQ(j, (std::vector<std::string>{"a1:pause", "b1:pause", "c1:pause", "a2:pause"}));
  j.clear();
  engine.RequestQuit();
  EXPECT_EQ(j, (std::vector<std::string>{"a1:quit", "b1:quit", "c1:quit", "a2:quit", "b1+:quit"}));
  EXPECT_EQ(engine.Components().size(), 7u);
  EXPECT_EQ(engine.Components().back()->Object().Name(), "B");
}

TEST(EngineRemoval, DelayedRemovalHappensAtItsGameTime) {
  Engine engine;
  Ref<SceneObject> ref(SceneObject::Create("Later"));
  Remove(*ref, 1.0f);
  engine.Frames(59);
  EXPECT_TRUE(ref);
  Clock::SetTimeScale(0);
  engine.Frames(120);  // paused: the delay stands still
  EXPECT_TRUE(ref);
  Clock::SetTimeScale(1);
  engine.Frame(kFrame);  // 60th frame of game time: 1.0 s
  EXPECT_FALSE(ref);
}

TEST(EngineScenes, LoadEndsEverythingNotKeptAndKeepsWhatWas) {
  std::vector<std::string> j;  // outlives the engine: its teardown still calls hooks
  Engine engine;
  int builds = 0;
  Scenes::Register("One", [&] {
    ++builds;
    SceneObject::Create("FromOne").Add<Recorder>(&j, "one");
  });
  Scenes::Register("Two", [&] { SceneObject::Create("FromTwo"); });
  Scenes::Load("One");
  EXPECT_EQ(Scenes::Current(), "");  // takes effect at the end of the frame
  engine.Frame(kFrame);
  EXPECT_EQ(Scenes::Current(), "One");
  SceneObject& kept = SceneObject::Create("Kept");
  SceneObject& keptChild = SceneObject::Create("KeptChild", &kept);
  KeepAcrossScenes(kept);
  Ref<SceneObject> fromOne(Find("FromOne"));
  Scenes::Load("Two");
  engine.Frame(kFrame);
  EXPECT_EQ(Scenes::Current(), "Two");
  EXPECT_FALSE(fromOne);
  EXPECT_EQ(Find("Kept"), &kept);
  EXPECT_EQ(Find("Kept/KeptChild"), &keptChild);
  EXPECT_NE(Find("FromTwo"), nullptr);
  EXPECT_EQ(j.back(), "one:remove");
  Scenes::Load("One");
  engine.Frame(kFrame);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(Find("FromTwo"), nullptr);
  EXPECT_NE(Find("Kept"), nullptr);
}

TEST(EngineScenes, UnknownSceneIsLoggedAndNothingChanges) {
  Engine engine;
  Scenes::Register("One", [] { SceneObject::Create("X"); });
  Scenes::Load("One");
  engine.Frame(kFrame);
  Scenes::Load("Nowhere");
  engine.Frame(kFrame);
  EXPECT_EQ(Scenes::Current(), "One");
  EXPECT_NE(Find("X"), nullptr);
  EXPECT_EQ(Log::Book().Lines().back().level, LogLevel::Error);
}

// ---------------------------------------------------------------- hooks

struct FrameOnly : Component {
  void OnFrame() override {}
};
struct StepAndGui : Component {
  void OnPhysicsStep() override {}
  void OnGui(Gui&) override {}
};
struct InheritsFrame : FrameOnly {};  // an ancestor's override counts
static_assert(!OverriddenHooks<Component>().frame && !OverriddenHooks<Component>().step &&
              !OverriddenHooks<Component>().gui);
static_assert(OverriddenHooks<FrameOnly>().frame && !OverriddenHooks<FrameOnly>().step &&
              !OverriddenHooks<FrameOnly>().gui);
static_assert(!OverriddenHooks<StepAndGui>().frame && OverriddenHooks<StepAndGui>().step &&
              OverriddenHooks<StepAndGui>().gui);
static_assert(OverriddenHooks<InheritsFrame>().frame);

TEST(EngineHooks, ComponentsAreListedForTheHooksTheirTypeOverridesFromTheStart) {
  Engine engine;
  SceneObject& o = SceneObject::Create("O");
  Component& plain = o.Add<Component>();
  Component& frame = o.Add<InheritsFrame>();
  Component& gui = o.Add<StepAndGui>();
  // Known before any hook has run.
  EXPECT_FALSE(plain.HasFrameHook() || plain.HasStepHook() || plain.HasGuiHook());
  EXPECT_TRUE(frame.HasFrameHook());
  EXPECT_FALSE(frame.HasStepHook() || frame.HasGuiHook());
  EXPECT_TRUE(gui.HasStepHook() && gui.HasGuiHook());
  EXPECT_EQ(engine.GuiComponents(), (std::vector<Component*>{&gui}));
  Remove(o);
  engine.Frame(kFrame);
  EXPECT_TRUE(engine.GuiComponents().empty());
}

// --- components leaving the frame loop while idle

// A scripted component: each frame it runs it notes itself, then does what a hash of the frame and
// its id says (go idle, wake another, make a new one, remove another's object). Idle, it does
// nothing in its frames; with sleeping on, it also leaves the frame loop until woken, so a run
// with sleeping and one without must note the same frames in the same order.
struct SleepScript;
class Scripted : public Component {
 public:
  Scripted(SleepScript* script, int id) : script_(script), id_(id) {}
  void OnFrame() override;
  void GoIdle();
  void Wake();
  bool idle = false;

 private:
  SleepScript* script_;
  int id_;
};

struct SleepScript {
  bool sleeping = false;
  uint64_t frame = 0;
  std::vector<Ref<Scripted>> all;
  std::vector<std::pair<uint64_t, int>> noted;
  int idles = 0, wakesInLoop = 0, asleepSeen = 0;

  static uint64_t Mix(uint64_t a, uint64_t b) {
    uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull + (a << 6));
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
  }
  Scripted& Make() {
    const int id = static_cast<int>(all.size());
    auto& c = SceneObject::Create("S" + std::to_string(id)).Add<Scripted>(this, id);
    all.emplace_back(c);
    return c;
  }
  Scripted* At(uint64_t h) const { return all[h % all.size()].Get(); }
  void Act(Scripted& self, int id) {
    if (noted.size() > 100000) {  // runaway loop: leaving ends it, and the comparison fails
      self.GoIdle();
      return;
    }
    noted.emplace_back(frame, id);
    const uint64_t h = Mix(frame, static_cast<uint64_t>(id));
    switch (h % 10) {
      case 0:
      case 1:
      case 2:
        self.GoIdle();
        break;
      case 3:
      case 4:
      case 5:
        if (Scripted* other = At(h / 10)) {
          wakesInLoop += other->idle;
          other->Wake();
        }
        break;
      case 6:
        // Sleeps itself, then wakes another: the loop's place must survive both.
        self.GoIdle();
        if (Scripted* other = At(h / 10)) other->Wake();
        break;
      case 7:
        // Made in the loop, it waits for the next frame; some go idle before their first.
        if (all.size() < 80) {
          Scripted& made = Make();
          if ((h / 10) % 2) made.GoIdle();
        }
        break;
      case 8:
        if (Scripted* other = At(h / 10); other && other != &self && (h / 1000) % 4 == 0)
          Remove(other->Object());
        break;
      default:
        break;
    }
  }
  std::vector<std::pair<uint64_t, int>> Run(bool withSleeping) {
    Engine engine;
    sleeping = withSleeping;
    for (int i = 0; i < 24; ++i) Make();
    for (frame = 1; frame <= 240; ++frame) {
      engine.Frame(kFrame);
      // Wakes from outside the loop too, and counts who is out of it.
      if (Scripted* c = At(Mix(frame, 999))) c->Wake();
      for (const auto& r : all)
        if (const Scripted* c = r.Get()) asleepSeen += c->FramesAsleep();
    }
    return noted;
  }
};

void Scripted::OnFrame() {
  if (!idle) script_->Act(*this, id_);
}
void Scripted::GoIdle() {
  idle = true;
  ++script_->idles;
  if (script_->sleeping) SleepFrames();
}
void Scripted::Wake() {
  idle = false;
  if (script_->sleeping) WakeFrames();
}

TEST(EngineFrameSleep, SleepingComponentsRunExactlyTheFramesTheyWouldHaveInCreationOrder) {
  SleepScript listed, sleeping;
  const auto expected = listed.Run(false);
  const auto got = sleeping.Run(true);
  EXPECT_EQ(got, expected);
  // Not a vacuous comparison: components went idle, were woken inside and outside the loop, and
  // with sleeping on they were really out of the loop (never without it).
  EXPECT_GT(sleeping.idles, 100);
  EXPECT_GT(sleeping.wakesInLoop, 50);
  EXPECT_GT(sleeping.asleepSeen, 100);
  EXPECT_EQ(listed.asleepSeen, 0);
  EXPECT_GT(expected.size(), 1000u);
}

// Runs in order of creation, whatever order they went to sleep and woke in.
class Noting : public Component {
 public:
  Noting(std::vector<std::string>* journal, std::string tag)
      : journal_(journal), tag_(std::move(tag)) {}
  void OnFrame() override {
    journal_->push_back(tag_);
    if (then) then();
  }
  std::function<void()> then;

 private:
  std::vector<std::string>* journal_;
  std::string tag_;
};

TEST(EngineFrameSleep, WokenComponentsRejoinInCreationOrderAndRunOnlyWhenTheirTurnIsToCome) {
  std::vector<std::string> j;
  Engine engine;
  std::vector<Noting*> c;
  for (const char* tag : {"a", "b", "c", "d", "e"})
    c.push_back(&SceneObject::Create(tag).Add<Noting>(&j, tag));
  engine.Frame(kFrame);
  for (int i : {3, 1, 0, 4}) c[static_cast<size_t>(i)]->SleepFrames();
  c[1]->SleepFrames();  // twice asleep is once asleep
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "c", "d", "e", "c"}));
  for (int i : {4, 0, 3, 1}) c[static_cast<size_t>(i)]->WakeFrames();
  c[0]->WakeFrames();  // and never listed twice
  j.clear();
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // Woken by "c" in the loop: "b" had its turn this frame already, "d" has it still.
  c[1]->SleepFrames();
  c[3]->SleepFrames();
  c[2]->then = [&] {
    c[1]->WakeFrames();
    c[3]->WakeFrames();
    c[2]->then = nullptr;
  };
  j.clear();
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "c", "d", "e"}));
  j.clear();
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // "b" sleeps in its own frame and wakes "c", made after it: the loop goes on with "c".
  c[2]->SleepFrames();
  c[1]->then = [&] {
    c[1]->SleepFrames();
    c[2]->WakeFrames();
    c[1]->then = nullptr;
  };
  j.clear();
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  j.clear();
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "c", "d", "e"}));
}

TEST(EngineFrameSleep, ASleeperRemovedOrSwitchedOffGetsNoFramesWhenWoken) {
  std::vector<std::string> j;
  Engine engine;
  SceneObject& gone = SceneObject::Create("gone");
  Noting& g = gone.Add<Noting>(&j, "gone");
  SceneObject& off = SceneObject::Create("off");
  Noting& o = off.Add<Noting>(&j, "off");
  engine.Frame(kFrame);
  g.SleepFrames();
  o.SleepFrames();
  Remove(gone);
  g.WakeFrames();  // removed this frame, ended at its end
  off.SetActive(false);
  o.WakeFrames();
  j.clear();
  engine.Frames(3);
  EXPECT_TRUE(j.empty());
  off.SetActive(true);
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"off"}));
  // Asleep when its object ends: nothing is left behind to run.
  o.SleepFrames();
  Remove(off);
  engine.Frames(2);
  EXPECT_EQ(j, (std::vector<std::string>{"off"}));
}

TEST(EngineFrameSleep, TimeScaleSleepersWakeWhenTheScaleChangesHoweverItIsWritten) {
  std::vector<std::string> j;
  Engine engine;
  Noting& a = SceneObject::Create("a").Add<Noting>(&j, "a");
  Noting& b = SceneObject::Create("b").Add<Noting>(&j, "b");
  Noting& c = SceneObject::Create("c").Add<Noting>(&j, "c");
  engine.Frame(kFrame);
  a.SleepFramesUntilTimeScaleChanges();
  c.SleepFramesUntilTimeScaleChanges();
  j.clear();
  Clock::SetTimeScale(1);  // the same scale: still asleep
  engine.Frames(2);
  EXPECT_EQ(j, (std::vector<std::string>{"b", "b"}));
  // Changed in "b"'s frame: "c" still runs in this one, "a" from the next.
  b.then = [&] {
    Clock::SetTimeScale(0.5f);
    b.then = nullptr;
  };
  j.clear();
  engine.Frames(2);
  EXPECT_EQ(j, (std::vector<std::string>{"b", "c", "a", "b", "c"}));
  // Written straight into the clock between frames.
  a.SleepFramesUntilTimeScaleChanges();
  engine.GetClock().timeScale = 2;
  j.clear();
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "c"}));
  // Many sleepers over time, most ended before the scale changes: none left behind is woken.
  for (int round = 0; round < 300; ++round) {
    SceneObject& o = SceneObject::Create("brief");
    o.Add<Noting>(&j, "brief");
    engine.Frame(kFrame);
    o.Get<Noting>()->SleepFramesUntilTimeScaleChanges();
    Remove(o);
  }
  j.clear();
  a.SleepFramesUntilTimeScaleChanges();
  Clock::SetTimeScale(1);
  engine.Frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "c"}));
}

// --- components owed their frames' time instead of running them

// Notes its frames' times: listed, each frame's own; owed, those it is handed, in order. Ended,
// it leaves its notes with the script.
struct OwedScript;
class TimeTally : public Component {
 public:
  TimeTally(OwedScript* script, size_t pair, bool owed)
      : script_(script), pair_(pair), owed_(owed) {}
  void OnStart() override {
    if (owed_) SleepFramesOwingTime();
  }
  void OnFrame() override {
    times.push_back(Clock::DeltaTime());
    if (owed_) SleepFramesOwingTime();
  }
  bool OnFramesOwed(std::span<const float> frameTimes) override {
    times.insert(times.end(), frameTimes.begin(), frameTimes.end());
    return true;
  }
  void OnRemove() override;
  std::vector<float> times;

 private:
  OwedScript* script_;
  size_t pair_;
  bool owed_;
};

// Twins (owed, listed) on one object, and actors between them in creation order that, as a hash
// of the frame says, remove, switch off or on, hide or show a pair, wake or ask the owed one, or
// compare them; some pairs are left alone for longer than the engine keeps frame times.
struct OwedScript {
  struct Pair {
    Ref<SceneObject> object;
    Ref<TimeTally> owed, listed;
  };
  static constexpr size_t kQuiet = 3;  // the first pairs: untouched until the engine ends
  std::vector<Pair> pairs;
  std::vector<std::vector<float>> endedOwed, endedListed;
  uint64_t frame = 0;
  int compared = 0, owedOutOfLoop = 0, ends = 0;

  void MakePair() {
    const size_t i = pairs.size();
    SceneObject& o = SceneObject::Create("P" + std::to_string(i));
    TimeTally& owed = o.Add<TimeTally>(this, i, true);
    TimeTally& listed = o.Add<TimeTally>(this, i, false);
    pairs.push_back({o, owed, listed});
    endedOwed.emplace_back();
    endedListed.emplace_back();
  }
  void Compare(Pair& p) {
    TimeTally* owed = p.owed.Get();
    if (!owed) return;
    owedOutOfLoop += owed->OwesFrames();
    owed->TakeOwedFrames();
    EXPECT_EQ(owed->times, p.listed.Get()->times) << "frame " << frame;
    ++compared;
  }
  void Act(uint64_t h) {
    if (h % 40 >= 9) return;
    Pair& p = pairs[kQuiet + (h >> 8) % (pairs.size() - kQuiet)];
    SceneObject* o = p.object.Get();
    if (!o || o->Removed()) return;
    switch (h % 40) {
      case 0:
        Remove(*o);
        MakePair();  // starts in the next frame
        break;
      case 1:
        for (TimeTally* t : {p.owed.Get(), p.listed.Get()}) t->SetEnabled(!t->Enabled());
        break;
      case 2:
        o->SetActive(!o->ActiveSelf());
        break;
      case 3:
        p.owed.Get()->WakeFrames();
        break;
      case 4:
        p.owed.Get()->TakeOwedFrames();
        break;
      default:
        Compare(p);
        break;
    }
  }
};

void TimeTally::OnRemove() {
  TakeOwedFrames();
  (owed_ ? script_->endedOwed : script_->endedListed)[pair_] = times;
  script_->ends += owed_;
}

class OwedActor : public Component {
 public:
  OwedActor(OwedScript* script, uint64_t id) : script_(script), id_(id) {}
  void OnFrame() override { script_->Act(SleepScript::Mix(script_->frame, id_)); }

 private:
  OwedScript* script_;
  uint64_t id_;
};

TEST(EngineFrameOwed, OwedComponentsAreHandedExactlyTheFrameTimesTheirListedTwinsCount) {
  OwedScript script;  // outlives the engine: the pairs left at its end report there
  {
    Engine engine;
    for (uint64_t i = 0; i < 16; ++i) {
      if (i % 2) SceneObject::Create("A" + std::to_string(i)).Add<OwedActor>(&script, i);
      script.MakePair();
    }
    const double lengths[] = {kFrame, kFrame, 0.004, 0.05, kFrame, 0.0, 1.0 / 30};
    for (script.frame = 1; script.frame <= 1200; ++script.frame) {
      if (script.frame % 300 == 100) Clock::SetTimeScale(0);
      if (script.frame % 300 == 130) Clock::SetTimeScale(0.7f);
      engine.Frame(lengths[script.frame % 7]);
      script.Act(SleepScript::Mix(script.frame, 99));  // between frames too
    }
  }
  ASSERT_EQ(script.ends, static_cast<int>(script.pairs.size()));
  for (size_t i = 0; i < script.pairs.size(); ++i) {
    EXPECT_EQ(script.endedOwed[i], script.endedListed[i]) << "pair " << i;
    if (i < OwedScript::kQuiet) {
      EXPECT_GT(script.endedListed[i].size(), 1000u);
    }
  }
  // Not vacuous: pairs were removed (in the loop, before and after some twins' turns), compared
  // often, and the owed twins were out of the loop when compared.
  EXPECT_GT(script.pairs.size(), 60u);
  EXPECT_GT(script.compared, 200);
  EXPECT_GT(script.owedOutOfLoop, 100);
}

// An override may call the base version (it does nothing) and still gets every frame and step.
// Counts its frame and step hooks (in a tally that may outlive it); before counting, runs what it
// was given (to switch others while the loops are under way).
struct HookTally {
  int frames = 0, steps = 0;
};
class HookCounter : public Component {
 public:
  explicit HookCounter(HookTally& tally) : tally_(tally) {}
  std::function<void()> first;
  void OnFrame() override {
    if (first) first();
    ++tally_.frames;
  }
  void OnPhysicsStep() override {
    if (first) first();
    ++tally_.steps;
  }
  const HookTally& Tally() const { return tally_; }

 private:
  HookTally& tally_;
};

TEST(EngineHooks, FrameAndStepHooksRunOnlyForStartedEnabledLiveComponentsOfActiveObjects) {
  // Each case sets a listed component up (and says which one it watches), one frame with one
  // step runs, and the hooks the watched one got are counted.
  struct Case {
    const char* what;
    std::function<const HookTally&(HookCounter& earlier, HookCounter& c)> setUp;
    bool runs;
  };
  HookTally late;  // outlives its component's engine
  const std::vector<Case> cases = {
      {"as made", [](HookCounter&, HookCounter& c) -> const HookTally& { return c.Tally(); }, true},
      {"disabled",
       [](HookCounter&, HookCounter& c) -> const HookTally& {
         c.SetEnabled(false);
         return c.Tally();
       },
       false},
      {"disabled and enabled again",
       [](HookCounter&, HookCounter& c) -> const HookTally& {
         c.SetEnabled(false);
         c.SetEnabled(true);
         return c.Tally();
       },
       true},
      {"its object switched off",
       [](HookCounter&, HookCounter& c) -> const HookTally& {
         c.Object().SetActive(false);
         return c.Tally();
       },
       false},
      {"its object switched off and on again",
       [](HookCounter&, HookCounter& c) -> const HookTally& {
         c.Object().SetActive(false);
         c.Object().SetActive(true);
         return c.Tally();
       },
       true},
      {"its object removed by an earlier hook",
       [](HookCounter& earlier, HookCounter& c) -> const HookTally& {
         earlier.first = [&c] { Remove(c.Object()); };
         return c.Tally();
       },
       false},
      {"disabled by an earlier hook",
       [](HookCounter& earlier, HookCounter& c) -> const HookTally& {
         earlier.first = [&c] { c.SetEnabled(false); };
         return c.Tally();
       },
       false},
      // Made on a switched-off object and switched on by an earlier frame hook: listed and
      // enabled, but its start comes first (in the next frame).
      {"never started",
       [&late](HookCounter& earlier, HookCounter&) -> const HookTally& {
         SceneObject& o = SceneObject::Create("Late");
         o.SetActive(false);
         o.Add<HookCounter>(late);
         earlier.first = [&o, &earlier] {
           // In the step loop (its frame not yet counted): not yet.
           if (earlier.Tally().frames != earlier.Tally().steps) return;
           o.SetActive(true);
         };
         return late;
       },
       false},
  };
  for (const Case& k : cases) {
    HookTally earlierTally, cTally;
    Engine engine;
    HookCounter& earlier = SceneObject::Create("Earlier").Add<HookCounter>(earlierTally);
    HookCounter& c = SceneObject::Create("C").Add<HookCounter>(cTally);
    engine.Frame(0);                    // both start (no step yet): one frame
    engine.Frame(Clock::kPhysicsStep);  // one step, one frame
    ASSERT_EQ(cTally.frames, 2) << k.what;
    ASSERT_EQ(cTally.steps, 1) << k.what;
    const HookTally& watched = k.setUp(earlier, c);
    const HookTally before = watched;
    engine.Frame(Clock::kPhysicsStep);
    EXPECT_EQ(watched.frames, before.frames + k.runs) << k.what;
    EXPECT_EQ(watched.steps, before.steps + k.runs) << k.what;
    EXPECT_EQ(earlierTally.frames, 3) << k.what;
    EXPECT_EQ(earlierTally.steps, 2) << k.what;
  }
}

TEST(EngineHooks, AnOverrideCallingTheBaseVersionKeepsItsHook) {
  Engine engine;
  struct CallsBase : Component {
    int frames = 0, steps = 0;
    void OnFrame() override {
      Component::OnFrame();
      ++frames;
    }
    void OnPhysicsStep() override {
      Component::OnPhysicsStep();
      ++steps;
    }
  };
  auto& c = SceneObject::Create("C").Add<CallsBase>();
  engine.Frames(60);
  EXPECT_EQ(c.frames, 60);
  EXPECT_GE(c.steps, 49);
  EXPECT_TRUE(c.HasFrameHook() && c.HasStepHook());
}

// ---------------------------------------------------------------- services

struct PhaseJournal {
  std::vector<std::string> lines;
};
struct Phased : EngineService {
  Phased(PhaseJournal& journal, std::string n, int o) : j(journal), name(std::move(n)), order(o) {}
  void BeginFrame() override { j.lines.push_back(name); }
  int Order() const override { return order; }
  PhaseJournal& j;
  std::string name;
  int order;
};
struct Early : Phased {
  explicit Early(PhaseJournal& j) : Phased(j, "early", -10) {}
};
struct First : Phased {
  explicit First(PhaseJournal& j) : Phased(j, "first", 0) {}
};
struct Second : Phased {
  explicit Second(PhaseJournal& j) : Phased(j, "second", 0) {}
};
struct Late : Phased {
  explicit Late(PhaseJournal& j) : Phased(j, "late", 5) {}
};
struct Joiner : EngineService {
  explicit Joiner(PhaseJournal& journal) : j(journal) {}
  // Installs another service from inside a phase: it joins the phase after the ones running.
  void BeginFrame() override {
    if (!Engine::Current().FindService<Early>()) Engine::Current().Install<Early>(j);
  }
  int Order() const override { return 100; }
  PhaseJournal& j;
};

// Many component types, some reached through a second base at an offset, to fill the remembered
// casts well past a handful of types.
struct Marker {
  virtual ~Marker() = default;
  int mark = 7;
};
template <int N>
class Numbered : public Component {
 public:
  int number = N;
};
template <int N>
class MarkedNumbered : public Marker, public Numbered<N> {};

template <int... N>
void AddNumbered(SceneObject& o, std::integer_sequence<int, N...>) {
  (o.Add<Numbered<N>>(), ...);
  (o.Add<MarkedNumbered<N + 100>>(), ...);
}
template <int... N>
std::vector<int> FoundNumbers(const SceneObject& o, std::integer_sequence<int, N...>) {
  std::vector<int> out;
  auto note = [&](auto* c) { out.push_back(c ? c->number : -1); };
  (note(o.Get<Numbered<N>>()), ...);
  (note(o.Get<MarkedNumbered<N + 100>>()), ...);
  return out;
}

TEST(EngineComponents, TypedLookUpsStayRightAcrossManyTypesAndOffsets) {
  Engine engine;
  constexpr auto kTypes = std::make_integer_sequence<int, 90>{};
  SceneObject& all = SceneObject::Create("All");
  SceneObject& none = SceneObject::Create("None");
  none.Add<Numbered<-1>>();  // a type none of the look-ups ask for
  AddNumbered(all, kTypes);
  std::vector<int> expected;
  for (int i = 0; i < 90; ++i) expected.push_back(i);
  for (int i = 0; i < 90; ++i) expected.push_back(i + 100);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads what the first remembered
    EXPECT_EQ(FoundNumbers(all, kTypes), expected);
    EXPECT_EQ(FoundNumbers(none, kTypes), std::vector<int>(180, -1));
    // Through the second base the address moves; the component found is still the right one.
    Marker* m = none.Get<Marker>();
    EXPECT_EQ(m, nullptr);
    auto* marked = all.Get<MarkedNumbered<150>>();
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(all.Get<Marker>(), static_cast<Marker*>(all.Get<MarkedNumbered<100>>()));
    EXPECT_EQ(all.Get<Marker>()->mark, 7);
    EXPECT_EQ(all.GetAll<Marker>().size(), 90u);
    EXPECT_EQ(all.GetAll<Component>().size(), 180u);
  }
}

TEST(EngineServices, LookUpsFollowInstallsReplacementsAndNestedEngines) {
  PhaseJournal j;
  auto outer = std::make_unique<Engine>();
  EXPECT_EQ(outer->FindService<First>(), nullptr);  // asked before it is installed...
  First& first = outer->Install<First>(j);
  EXPECT_EQ(outer->FindService<First>(), &first);  // ...and found once it is
  EXPECT_EQ(outer->FindService<Second>(), nullptr);
  First& replaced = outer->Install<First>(j);
  EXPECT_EQ(outer->FindService<First>(), &replaced);
  {
    Engine inner;
    EXPECT_EQ(inner.FindService<First>(), nullptr);
    First& own = inner.Install<First>(j);
    EXPECT_EQ(Engine::Current().FindService<First>(), &own);
    EXPECT_EQ(outer->FindService<First>(), &replaced);  // each engine its own
    EXPECT_EQ(inner.FindService<First>(), &own);
  }
  EXPECT_EQ(Engine::Current().FindService<First>(), &replaced);
  outer.reset();
  // A new engine, possibly where the old one was, has none of the old one's services.
  Engine next;
  EXPECT_EQ(next.FindService<First>(), nullptr);
}

TEST(EngineServices, InstalledServicesRunByOrderThenInstallOrder) {
  PhaseJournal j;
  Engine engine;
  engine.Install<Late>(j);
  engine.Install<First>(j);
  engine.Install<Joiner>(j);
  engine.Install<Second>(j);
  EXPECT_EQ(engine.FindService<Early>(), nullptr);
  EXPECT_EQ(&engine.Service<First>(), engine.FindService<First>());
  engine.Frame(kFrame);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"first", "second", "late", "early"}));
  j.lines.clear();
  engine.Frame(kFrame);  // sorted once no phase runs
  EXPECT_EQ(j.lines, (std::vector<std::string>{"early", "first", "second", "late"}));
}

using EngineServicesDeathTest = ::testing::Test;
TEST_F(EngineServicesDeathTest, AskingForAServiceNotInstalledFailsNamingIt) {
  PhaseJournal j;
  EXPECT_DEATH(
      {
        Engine engine;
        engine.Install<Late>(j);
        engine.Service<First>();
      },
      "service ff::.*First was asked for but not installed");
}

// ---------------------------------------------------------------- routines

struct Host : Component {};

TEST(EngineRoutines, GameTimeWaitStandsStillAtTimeScaleZeroAndEndsOnTheCrossingFrame) {
  Engine engine;
  SceneObject& o = SceneObject::Create("R");
  auto& host = o.Add<Host>();
  bool done = false;
  uint64_t doneFrame = 0;
  auto routine = [&]() -> Routine {
    co_await Wait(2.0);
    done = true;
    doneFrame = Clock::Frame();
  };
  host.StartRoutine(routine());
  engine.Frames(30);  // 0.5 s
  Clock::SetTimeScale(0);
  engine.Frames(600);
  EXPECT_FALSE(done);
  EXPECT_DOUBLE_EQ(Clock::Time(), 0.5);
  Clock::SetTimeScale(1);
  engine.Frames(89);  // 1.9833 s
  EXPECT_FALSE(done);
  engine.Frame(kFrame);  // 2.0 s
  EXPECT_TRUE(done);
  EXPECT_EQ(doneFrame, 30u + 600u + 89u + 1u);  // the frame counter counts frames begun
}

TEST(EngineRoutines, RealTimeWaitsIgnoreTheTimeScale) {
  Engine engine;
  auto& host = SceneObject::Create("R").Add<Host>();
  bool done = false;
  auto wait = [&]() -> Routine {
    co_await WaitReal(0.5);
    done = true;
  };
  host.StartRoutine(wait());
  Clock::SetTimeScale(0);
  engine.Frames(29);
  EXPECT_FALSE(done);
  engine.Frame(kFrame);
  EXPECT_TRUE(done);
}

TEST(EngineRoutines, NextFrameNextStepWaitUntilAndChildren) {
  Engine engine;
  auto& host = SceneObject::Create("R").Add<Host>();
  std::vector<std::string> j;
  bool flag = false;
  auto child = [&]() -> Routine {
    j.push_back("child-begin");
    co_await NextFrame();
    j.push_back("child-end");
  };
  auto parent = [&]() -> Routine {
    j.push_back("begin");  // runs at once
    co_await NextFrame();
    j.push_back("frame");
    co_await NextStep();
    j.push_back("step");
    co_await WaitUntil([&] { return flag; });
    j.push_back("until");
    co_await child();
    j.push_back("after-child");
  };
  host.StartRoutine(parent());
  EXPECT_EQ(j, (std::vector<std::string>{"begin"}));
  engine.Frame(kFrame);
  EXPECT_EQ(j.back(), "frame");
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  EXPECT_EQ(j.back(), "step");
  engine.Frames(5);
  EXPECT_EQ(j.back(), "step");
  flag = true;
  engine.Frame(kFrame);
  EXPECT_EQ(j.back(), "child-begin");
  engine.Frames(3);
  EXPECT_EQ(j, (std::vector<std::string>{"begin", "frame", "step", "until", "child-begin",
                                         "child-end", "after-child"}));
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST(EngineRoutines, RoutineEndsWhenItsObjectIsDeactivatedOrRemovedAndIsNotResumed) {
  Engine engine;
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B");
  int ticksA = 0, ticksB = 0;
  auto ticker = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame();
    }
  };
  a.Add<Host>().StartRoutine(ticker(&ticksA));
  b.Add<Host>().StartRoutine(ticker(&ticksB));
  engine.Frames(3);
  EXPECT_EQ(ticksA, 4);
  a.SetActive(false);
  Remove(b);
  engine.Frames(3);
  a.SetActive(true);
  engine.Frames(3);
  EXPECT_EQ(ticksA, 4);
  EXPECT_EQ(ticksB, 4);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST(EngineRoutines, RoutineThatDeactivatesItsOwnObjectStopsSafely) {
  Engine engine;
  SceneObject& a = SceneObject::Create("A");
  int after = 0;
  auto routine = [&]() -> Routine {
    co_await NextFrame();
    a.SetActive(false);
    ++after;  // this stretch finishes; the routine then ends at its next wait
    co_await NextFrame();
    ++after;
  };
  a.Add<Host>().StartRoutine(routine());
  engine.Frames(4);
  EXPECT_EQ(after, 1);
}

TEST(EngineTimers, AfterAndRepeatCountGameTime) {
  Engine engine;
  auto& host = SceneObject::Create("T").Add<Host>();
  std::vector<double> fired;
  int once = 0;
  host.After(0.5f, [&] { ++once; });
  host.Repeat(1.0f, 0.5f, [&] { fired.push_back(Clock::Time()); });
  engine.Frames(60);  // 1.0 s
  EXPECT_EQ(once, 1);
  ASSERT_EQ(fired.size(), 1u);
  Clock::SetTimeScale(0);
  engine.Frames(300);
  EXPECT_EQ(fired.size(), 1u);
  Clock::SetTimeScale(1);
  engine.Frames(60);  // 2.0 s: fires at 1.5 and 2.0
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(once, 1);
  host.CancelTimers();
  engine.Frames(60);
  EXPECT_EQ(fired.size(), 3u);
}

// Routines and timers are kept by their owner: ending one object ends only its own, and a new
// object in the freed slot starts with nothing waiting.
TEST(EngineScheduler, OwnersEndOnlyTheirOwnRoutinesAndTimers) {
  Engine engine;
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B");
  auto& hostA = a.Add<Host>();
  auto& hostB = b.Add<Host>();
  int ticksA = 0, ticksB = 0, firedA = 0, firedB = 0;
  auto ticker = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame();
    }
  };
  hostA.StartRoutine(ticker(&ticksA));
  hostB.StartRoutine(ticker(&ticksB));
  hostB.Repeat(0.1f, 0.1f, [&] {
    ++firedB;
    if (firedB == 2) Remove(a);  // from inside a timer: A's timer later in this pass stays quiet
  });
  hostA.Repeat(0.1f, 0.1f, [&] { ++firedA; });
  engine.Frames(30);  // 0.5 s
  EXPECT_EQ(firedA, 1);
  EXPECT_EQ(firedB, 5);
  EXPECT_EQ(ticksB, 31);
  EXPECT_LT(ticksA, 31);
  EXPECT_EQ(engine.RoutineCount(), 1u);

  // A new object may take A's slot; nothing of A's carries over to it.
  auto& hostC = SceneObject::Create("C").Add<Host>();
  int firedC = 0;
  hostC.After(0.05f, [&] { ++firedC; });
  hostB.CancelTimers();
  engine.Frames(30);
  EXPECT_EQ(firedC, 1);
  EXPECT_EQ(firedB, 5);
  hostB.StopAllRoutines();
  engine.Frame(kFrame);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

// Switching off or removing an object stops the routines of every object below it at once,
// whether the object took its routines itself or only a timer, and whatever owns nothing.
TEST(EngineScheduler, SwitchingOffOrRemovingAParentStopsTheRoutinesBelowItAtOnce) {
  Engine engine;
  Scheduler& scheduler = engine.GetScheduler();
  SceneObject& parent = SceneObject::Create("P");
  SceneObject& child = SceneObject::Create("C", &parent);
  SceneObject& grandchild = SceneObject::Create("G", &child);
  SceneObject::Create("Idle", &child).Add<Host>();  // owns nothing
  auto waiter = []() -> Routine {
    for (;;) co_await NextFrame();
  };
  auto& childHost = child.Add<Host>();
  auto& grandHost = grandchild.Add<Host>();
  int fired = 0;
  grandHost.After(0.1f, [&] { ++fired; });  // a timer first, then a routine
  const RoutineId onChild = childHost.StartRoutine(waiter());
  const RoutineId onGrand = grandHost.StartRoutine(waiter());
  engine.Frame(kFrame);
  ASSERT_TRUE(scheduler.Running(onChild));
  ASSERT_TRUE(scheduler.Running(onGrand));

  parent.SetActive(false);
  EXPECT_FALSE(scheduler.Running(onChild));  // before any frame services them
  EXPECT_FALSE(scheduler.Running(onGrand));

  parent.SetActive(true);
  const RoutineId again = grandHost.StartRoutine(waiter());
  ASSERT_TRUE(scheduler.Running(again));
  Remove(parent);
  EXPECT_FALSE(scheduler.Running(again));
  engine.Frames(12);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST(EngineClock, PhysicsStepsFollowGameTimeAndStopAtScaleZero) {
  Engine engine;
  struct Stepper : Component {
    int steps = 0;
    float dt = 0;
    void OnPhysicsStep() override {
      ++steps;
      dt = Clock::DeltaTime();
    }
  };
  auto& s = SceneObject::Create("S").Add<Stepper>();
  engine.Frame(kFrame);  // starts it (a physics step may come before the first start)
  int before = s.steps;
  engine.Frames(60);  // 1 s: 50 steps of 0.02 s
  EXPECT_EQ(s.steps - before, 50);
  EXPECT_FLOAT_EQ(s.dt, 0.02f);
  Clock::SetTimeScale(0);
  engine.Frames(60);
  EXPECT_EQ(s.steps - before, 50);
  Clock::SetTimeScale(1);
  engine.Frame(1.0);  // a long frame runs at most 8 steps
  EXPECT_EQ(s.steps - before, 58);
}

// ---------------------------------------------------------------- transforms, random

TEST(EngineTransform, HierarchyPosesAndDirections) {
  Engine engine;
  SceneObject& parent = SceneObject::Create("P");
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetRotation(math::Euler(0, 90, 0));
  SceneObject& child = SceneObject::Create("C", &parent);
  child.GetTransform().SetLocalPosition({0, 0, 2});
  Vec3 p = child.GetTransform().Position();
  EXPECT_NEAR(p.x, 12, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  Vec3 f = child.GetTransform().Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);  // yaw 90 turns +Z to +X
  EXPECT_NEAR(parent.GetTransform().Right().z, -1, 1e-5);
  child.GetTransform().SetPosition({10, 5, 0});
  EXPECT_NEAR(child.GetTransform().LocalPosition().y, 5, 1e-5);
  EXPECT_EQ(parent.GetTransform().Find("C"), &child.GetTransform());
  EXPECT_EQ(&child.GetTransform().Root(), &parent.GetTransform());
  child.GetTransform().SetParent(nullptr);  // keeps its world pose
  EXPECT_NEAR(child.GetTransform().Position().y, 5, 1e-5);
  EXPECT_EQ(child.GetTransform().Parent(), nullptr);
  Vec3 e = math::EulerAngles(math::Euler(30, 45, 10));
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST(EngineRandom, IntegerRangesExcludeTheUpperBoundAndSeedsRepeat) {
  Engine engine;
  Random::Seed(42);
  std::vector<int> first;
  bool sawZero = false, sawTwo = false;
  for (int i = 0; i < 500; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    sawZero |= v == 0;
    sawTwo |= v == 2;
    first.push_back(v);
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawZero && sawTwo);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
  Random::Seed(42);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(Random::Range(0, 3), first[static_cast<size_t>(i)]);
    Random::Range(-1.0f, 1.0f);
  }
}

TEST(EngineInspector, DescribesFieldsAndReferencesByName) {
  Engine engine;
  struct Described : Component {
    Ref<SceneObject> target;
    void Describe(Inspector& out) const override {
      out.Field("lives", 4);
      out.Field("target", target);
    }
  };
  SceneObject& t = SceneObject::Create("pausePanel");
  auto& d = SceneObject::Create("MAIN").Add<Described>();
  d.target = t;
  Inspector ins;
  d.Describe(ins);
  EXPECT_EQ(std::get<int64_t>(ins.Find("lives")->v), 4);
  EXPECT_EQ(std::get<std::string>(ins.Find("target")->v), "pausePanel");
  EXPECT_EQ(d.TypeName(), "Described");
  Remove(t);
  engine.Frame(kFrame);
  Inspector after;
  d.Describe(after);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(after.Find("target")->v));
}

}  // namespace
}  // namespace ff
