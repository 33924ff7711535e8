#include "platform/animation/clip_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/animation/animatable.h"
#include "platform/animation/animation_service.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/engine_with.h"

namespace ff {
namespace {

constexpr double kDt = Clock::kFrameSeconds;

// Records every animated value it receives.
class Fader : public Component, public Animatable {
 public:
  void SetAnimatedValue(std::string_view property, float value) override {
    if (property == "opacity") opacity = value;
    ++calls;
  }
  float opacity = -1;
  int calls = 0;
};

// An object with a child "Arm/Hand", and clips that move the hand along x.
class ClipPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = &SceneObject::Create("Zombie");
    SceneObject& arm = SceneObject::Create("Arm", root);
    hand = &SceneObject::Create("Hand", &arm);
    player = &root->Add<ClipPlayer>();
  }
  // A clip of `length` seconds moving the hand's x from `from` to `to`.
  static ClipRef Move(std::string name, float length, float from, float to,
                      WrapMode mode = WrapMode::Once) {
    auto c = std::make_shared<Clip>(std::move(name), length, mode);
    c->AddPosition("Arm/Hand", {{0, Vec3{from, 0, 0}}, {length, Vec3{to, 0, 0}}});
    return c;
  }
  float HandX() const { return hand->GetTransform().LocalPosition().x; }

  EngineWith<AnimationService> engine;
  SceneObject* root = nullptr;
  SceneObject* hand = nullptr;
  ClipPlayer* player = nullptr;
};

TEST_F(ClipPlayerTest, OnceClipReportsTimeStopsAtItsEndAndStartsOverWhenPlayedAgain) {
  ClipState& attack = player->AddClip(Move("attack1", 1.0f, 0, 10));
  EXPECT_FLOAT_EQ(attack.Length(), 1.0f);
  EXPECT_EQ(attack.GetWrapMode(), WrapMode::Once);
  ASSERT_TRUE(player->Play("attack1"));
  engine.Frames(30, kDt);
  EXPECT_TRUE(player->IsPlaying("attack1"));
  EXPECT_NEAR(attack.Time(), 0.5f, 1e-4);
  EXPECT_NEAR(attack.NormalizedTime(), 0.5f, 1e-4);
  EXPECT_NEAR(HandX(), 5.0f, 1e-3);

  engine.Frames(30, kDt);  // reaches the end: the last frame shows, then it stops and rewinds
  EXPECT_FALSE(player->IsPlaying("attack1"));
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FLOAT_EQ(attack.Time(), 0.0f);
  EXPECT_NEAR(HandX(), 10.0f, 1e-3);

  engine.Frames(10, kDt);  // a stopped clip leaves the pose alone
  EXPECT_NEAR(HandX(), 10.0f, 1e-3);

  ASSERT_TRUE(player->Play("attack1"));
  EXPECT_TRUE(player->IsPlaying("attack1"));
  EXPECT_FLOAT_EQ(attack.Time(), 0.0f);
  engine.Frames(6, kDt);
  EXPECT_NEAR(attack.Time(), 0.1f, 1e-4);
  EXPECT_NEAR(HandX(), 1.0f, 1e-3);
}

TEST_F(ClipPlayerTest, PlayOnAPlayingClipGoesOnWithoutRewinding) {
  ClipState& walk = player->AddClip(Move("walk", 2.0f, 0, 1, WrapMode::Loop));
  player->Play("walk");
  engine.Frames(30, kDt);
  player->Play("walk");
  EXPECT_NEAR(walk.Time(), 0.5f, 1e-4);
}

TEST_F(ClipPlayerTest, CrossFadeShiftsWeightOverItsFadeTimeAndStopsTheOther) {
  ClipState& walk = player->AddClip(Move("walk", 1.0f, 0, 0, WrapMode::Loop));  // hand at 0
  ClipState& run = player->AddClip(Move("run", 1.0f, 8, 8, WrapMode::Loop));    // hand at 8
  player->Play("walk");
  engine.Frames(5, kDt);
  EXPECT_NEAR(HandX(), 0.0f, 1e-4);

  ASSERT_TRUE(player->CrossFade("run", 0.5f));
  EXPECT_TRUE(player->IsPlaying("run"));
  engine.Frames(15, kDt);  // half the fade
  EXPECT_NEAR(run.Weight(), 0.5f, 1e-3);
  EXPECT_NEAR(walk.Weight(), 0.5f, 1e-3);
  EXPECT_NEAR(HandX(), 4.0f, 1e-2);
  EXPECT_TRUE(player->IsPlaying("walk"));

  engine.Frames(15, kDt);  // the whole fade
  EXPECT_NEAR(run.Weight(), 1.0f, 1e-4);
  EXPECT_FALSE(player->IsPlaying("walk"));
  EXPECT_NEAR(HandX(), 8.0f, 1e-3);

  // Asking again for the clip that is already in changes nothing (a walker does so every frame).
  player->CrossFade("run", 1.0f);
  engine.Frames(1, kDt);
  EXPECT_NEAR(run.Weight(), 1.0f, 1e-4);
}

struct WrapCase {
  WrapMode mode;
  bool playingAfter;  // after 1.5 lengths
  float handX;        // hand position then
  float time;         // state time then
};

class ClipWrapTest : public ClipPlayerTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ClipWrapTest, WrapModeDecidesWhatHappensAfterTheEnd) {
  const WrapCase& c = GetParam();
  ClipState& s = player->AddClip(Move("swing", 1.0f, 0, 10));
  s.SetWrapMode(c.mode);
  player->Play("swing");
  engine.Frames(90, kDt);
  EXPECT_EQ(player->IsPlaying("swing"), c.playingAfter);
  EXPECT_NEAR(HandX(), c.handX, 1e-2);
  EXPECT_NEAR(s.Time(), c.time, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClipWrapTest,
                         ::testing::Values(WrapCase{WrapMode::Once, false, 10.0f, 0.0f},
                                           WrapCase{WrapMode::Loop, true, 5.0f, 1.5f},
                                           WrapCase{WrapMode::ClampForever, true, 10.0f, 1.5f}));

TEST_F(ClipPlayerTest, PlayStopsTheOthersOfItsLayerOnlyUnlessToldToStopAll) {
  player->AddClip(Move("a", 1, 0, 0, WrapMode::Loop));
  player->AddClip(Move("b", 1, 0, 0, WrapMode::Loop));
  player->AddClip(Move("upper", 1, 0, 0, WrapMode::Loop)).SetLayer(1);
  player->Play("a");
  player->Play("upper");
  EXPECT_TRUE(player->IsPlaying("a"));
  player->Play("b");
  EXPECT_FALSE(player->IsPlaying("a"));
  EXPECT_TRUE(player->IsPlaying("upper"));
  player->Play("a", PlayMode::StopAll);
  EXPECT_FALSE(player->IsPlaying("b"));
  EXPECT_FALSE(player->IsPlaying("upper"));
  EXPECT_TRUE(player->IsPlaying("a"));
  EXPECT_FALSE(player->Play("missing"));
  EXPECT_TRUE(Log::Book().Contains("ClipPlayer on 'Zombie': Play of 'missing': no such clip"));
}

TEST_F(ClipPlayerTest, BlendMovesWeightOverTimeOrAtOnceAndHigherLayersTakeWeightFirst) {
  ClipState& idle = player->AddClip(Move("idle", 1, 0, 0, WrapMode::Loop));
  ClipState& jump = player->AddClip(Move("jump", 1, 6, 6, WrapMode::Loop));
  jump.SetLayer(1);
  player->Blend("idle", 1, 0);
  EXPECT_FLOAT_EQ(idle.Weight(), 1.0f);
  player->Blend("jump", 1, 1.0f);
  engine.Frames(15, kDt);  // jump at weight 0.25 on the upper layer
  EXPECT_NEAR(jump.Weight(), 0.25f, 1e-3);
  EXPECT_NEAR(HandX(), 0.25f * 6, 1e-2);
  player->Blend("jump", 1, 0);
  engine.Frames(1, kDt);
  EXPECT_NEAR(HandX(), 6.0f, 1e-3);  // the upper layer at full weight hides the lower one
  EXPECT_TRUE(player->IsPlaying("idle"));
  player->Blend("jump", 0, 0);  // a blend to 0 leaves the clip enabled
  engine.Frames(1, kDt);
  EXPECT_TRUE(player->IsPlaying("jump"));
  EXPECT_NEAR(HandX(), 0.0f, 1e-3);
}

TEST_F(ClipPlayerTest, WeightsAreSharedWithinALayerAndHigherLayersTakeTheirPartFirst) {
  struct Weighted {
    float x, weight;
    int layer;
  };
  struct Case {
    const char* name;
    std::vector<Weighted> clips;
    float handX;
  };
  const Case cases[] = {
      {"one layer at half weights: the mean", {{2, 0.5f, 0}, {6, 0.5f, 0}}, 4},
      {"one layer above 1 in sum: shared out", {{2, 2, 0}, {6, 6, 0}}, 5},
      {"one clip at a low weight: still its whole pose", {{2, 0.3f, 0}}, 2},
      {"zero weight takes no part", {{2, 1, 0}, {6, 0, 0}}, 2},
      {"upper layer at half weight", {{2, 1, 0}, {6, 0.5f, 1}}, 4},
      {"three layers", {{2, 1, 0}, {6, 0.25f, 2}, {10, 0.5f, 1}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.clips.size(); ++i) {
      const Weighted& w = c.clips[i];
      const std::string name = std::string(c.name) + std::to_string(i);
      player->AddClip(Move(name, 1, w.x, w.x, WrapMode::Loop)).SetLayer(w.layer);
      player->Blend(name, w.weight, 0);
    }
    engine.Frames(1, kDt);
    EXPECT_NEAR(HandX(), c.handX, 1e-4);
    player->Stop();
  }
}

TEST_F(ClipPlayerTest, SyncedLayerRunsItsClipsAtOneNormalizedTime) {
  ClipState& slow = player->AddClip(Move("runforward", 2.0f, 0, 0, WrapMode::Loop));
  ClipState& fast = player->AddClip(Move("strafeleft", 1.0f, 0, 0, WrapMode::Loop));
  slow.SetLayer(1);
  fast.SetLayer(1);
  player->SyncLayer(1);
  player->Blend("runforward", 0.5f, 0);
  player->Blend("strafeleft", 0.5f, 0);
  engine.Frames(30, kDt);  // mean length 1.5 s: 0.5 s is a third of a cycle
  EXPECT_NEAR(slow.NormalizedTime(), 1.0f / 3, 1e-3);
  EXPECT_NEAR(fast.NormalizedTime(), 1.0f / 3, 1e-3);
}

TEST_F(ClipPlayerTest, TimeStandsStillAtTimeScaleZeroAndSpeedScalesIt) {
  ClipState& s = player->AddClip(Move("reload", 3.0f, 0, 3));
  s.SetSpeed(1.5f);
  player->Play("reload");
  engine.Frames(60, kDt);
  EXPECT_NEAR(s.Time(), 1.5f, 1e-3);
  Clock::SetTimeScale(0);
  engine.Frames(60, kDt);
  EXPECT_NEAR(s.Time(), 1.5f, 1e-3);
  EXPECT_TRUE(player->IsPlaying("reload"));
  Clock::SetTimeScale(1);
  engine.Frames(60, kDt);
  EXPECT_FALSE(player->IsPlaying("reload"));
}

TEST_F(ClipPlayerTest, ClipPlayedDuringTheFrameCountsOnlyLaterTime) {
  // A component that starts the clip in its own frame hook: the clip starts at that moment.
  struct Starter : Component {
    ClipPlayer* player = nullptr;
    void OnFrame() override {
      if (!player->IsPlaying("attack1")) player->Play("attack1");
    }
  };
  ClipState& s = player->AddClip(Move("attack1", 0.5f, 0, 1));
  root->Add<Starter>().player = player;
  engine.Frames(1, kDt);
  EXPECT_TRUE(player->IsPlaying("attack1"));
  EXPECT_FLOAT_EQ(s.Time(), 0.0f);
  engine.Frames(30, kDt);  // ends on the 30th, restarts on the next frame
  EXPECT_FALSE(player->IsPlaying("attack1"));
  engine.Frames(1, kDt);
  EXPECT_TRUE(player->IsPlaying("attack1"));
  EXPECT_FLOAT_EQ(s.Time(), 0.0f);
}

TEST_F(ClipPlayerTest, PropertyTracksReachTheAnimatableComponentsOfTheirObject) {
  Fader& fader = root->Add<Fader>();
  player->AddClip(MakePropertyClip("hidepanel", "opacity", 1, 0, 0.5f));
  player->Play("hidepanel");
  engine.Frames(15, kDt);
  EXPECT_NEAR(fader.opacity, 0.5f, 1e-3);
  engine.Frames(15, kDt);
  EXPECT_NEAR(fader.opacity, 0.0f, 1e-4);
  const int calls = fader.calls;
  engine.Frames(5, kDt);
  EXPECT_EQ(fader.calls, calls);  // nothing more once the clip has stopped
}

TEST_F(ClipPlayerTest, DefaultClipPlaysAutomaticallyAndRemovedTargetsAreSkipped) {
  SceneObject& other = SceneObject::Create("Walker");
  SceneObject& hand2 = SceneObject::Create("Hand", &SceneObject::Create("Arm", &other));
  ClipPlayer& p = other.Add<ClipPlayer>();
  p.clip = Move("walk", 1, 0, 2, WrapMode::Loop);
  engine.Frames(31, kDt);
  EXPECT_TRUE(p.IsPlaying("walk"));
  EXPECT_NEAR(hand2.GetTransform().LocalPosition().x, 1.0f, 1e-2);
  Remove(hand2);
  engine.Frames(3, kDt);
  EXPECT_TRUE(p.IsPlaying("walk"));
}

TEST_F(ClipPlayerTest, BonesFoundOnceFollowRemovalsReparentingAndRemadeObjects) {
  // Hand and elbow x run from 0 to 6 over each second.
  auto c = std::make_shared<Clip>("walk", 1.0f, WrapMode::Loop);
  c->AddPosition("Arm/Hand", {{0, Vec3{0}}, {1, Vec3{6, 0, 0}}});
  c->AddPosition("Arm/Elbow", {{0, Vec3{0}}, {1, Vec3{6, 0, 0}}});
  SceneObject& arm = *hand->Parent();
  SceneObject& elbow = SceneObject::Create("Elbow", &arm);
  player->AddClip(c);
  player->Play("walk");
  const auto x = [](const SceneObject& o) { return o.GetTransform().LocalPosition().x; };
  engine.Frames(15, kDt);  // 0.25 s
  EXPECT_NEAR(x(*hand), 1.5f, 1e-3);
  EXPECT_NEAR(x(elbow), 1.5f, 1e-3);

  Remove(elbow);  // a sibling goes: the hand is still driven
  engine.Frames(6, kDt);
  EXPECT_NEAR(x(*hand), 2.1f, 1e-3);

  const Ref<SceneObject> oldHand(*hand);
  Remove(*hand);
  engine.Frames(3, kDt);  // the removed hand is gone and nothing writes to it
  EXPECT_FALSE(oldHand);
  SceneObject& remade = SceneObject::Create("Hand", &arm);
  engine.Frames(6, kDt);  // a new object at the path is picked up
  EXPECT_NEAR(x(remade), 3.0f, 1e-3);

  // A bone moved elsewhere stays the clip's while it lives; one made at the old path meanwhile
  // is not driven.
  remade.GetTransform().SetParent(&root->GetTransform(), false);
  SceneObject& another = SceneObject::Create("Hand", &arm);
  engine.Frames(6, kDt);
  EXPECT_NEAR(x(remade), 3.6f, 1e-3);
  EXPECT_EQ(x(another), 0.0f);
}

// Disables another player (or switches its object off) from a sampled value, as a panel's fade
// may end a screen.
class PlayerSwitch : public Component, public Animatable {
 public:
  void SetAnimatedValue(std::string_view, float) override {
    ClipPlayer* p = other.Get();
    if (!p) return;
    if (deactivate)
      p->Object().SetActive(false);
    else
      p->SetEnabled(false);
  }
  Ref<ClipPlayer> other;
  bool deactivate = false;
};

TEST_F(ClipPlayerTest, PlayersLeaveTheServiceWhenDisabledDeactivatedOrEnded) {
  AnimationService& service = engine.Service<AnimationService>();
  SceneObject& walker = SceneObject::Create("Walker");
  SceneObject& walkerHand = SceneObject::Create("Hand", &SceneObject::Create("Arm", &walker));
  ClipPlayer& other = walker.Add<ClipPlayer>();
  other.clip = Move("walk", 1, 0, 6, WrapMode::Loop);
  player->clip = Move("walk", 1, 0, 6, WrapMode::Loop);
  engine.Frames(1, kDt);
  EXPECT_EQ(service.PlayerCount(), 2u);
  const auto walkerX = [&] { return walkerHand.GetTransform().LocalPosition().x; };

  other.SetEnabled(false);
  EXPECT_EQ(service.PlayerCount(), 1u);
  const float held = walkerX();
  engine.Frames(3, kDt);
  EXPECT_EQ(walkerX(), held);
  other.SetEnabled(true);
  walker.SetActive(false);
  EXPECT_EQ(service.PlayerCount(), 1u);
  walker.SetActive(true);
  EXPECT_EQ(service.PlayerCount(), 2u);
  engine.Frames(3, kDt);
  EXPECT_GT(walkerX(), held);

  // One player's sampled value disables the next one in the same frame; that one is skipped.
  PlayerSwitch& sw = root->Add<PlayerSwitch>();
  sw.other = other;
  player->AddClip(MakePropertyClip("fade", "opacity", 1, 0, 5));
  player->Play("fade", PlayMode::StopAll);
  const float before = walkerX();
  engine.Frames(2, kDt);
  EXPECT_EQ(service.PlayerCount(), 1u);
  EXPECT_EQ(walkerX(), before);
  // Its object switched off in the same way: not moved either.
  other.SetEnabled(true);
  sw.deactivate = true;
  engine.Frames(2, kDt);
  EXPECT_EQ(service.PlayerCount(), 1u);
  EXPECT_EQ(walkerX(), before);
  walker.SetActive(true);

  sw.other = nullptr;
  engine.Frames(1, kDt);
  EXPECT_EQ(service.PlayerCount(), 2u);
  EXPECT_GT(walkerX(), before);
  Remove(walker);
  engine.Frames(2, kDt);  // ended with its object: gone from the service, nothing touches it
  EXPECT_EQ(service.PlayerCount(), 1u);
  Remove(*root);
  engine.Frames(1, kDt);
  EXPECT_EQ(service.PlayerCount(), 0u);
}

TEST_F(ClipPlayerTest, AnimatorParametersPickTheClip) {
  player->AddClip(Move("idle", 1, 0, 0, WrapMode::Loop));
  player->AddClip(Move("LeftMove", 1, -3, -3, WrapMode::ClampForever));
  Animator& animator = root->Add<Animator>();
  animator.defaultClip = "idle";
  animator.fadeTime = 0;
  animator.AddRule("LeftMoveCorner", "LeftMove");
  engine.Frames(2, kDt);
  EXPECT_EQ(animator.CurrentClip(), "idle");
  EXPECT_TRUE(player->IsPlaying("idle"));
  animator.SetBool("LeftMoveCorner", true);
  EXPECT_TRUE(animator.GetBool("LeftMoveCorner"));
  engine.Frames(1, kDt);
  EXPECT_EQ(animator.CurrentClip(), "LeftMove");
  EXPECT_FALSE(player->IsPlaying("idle"));
  EXPECT_NEAR(HandX(), -3.0f, 1e-4);
  animator.SetBool("LeftMoveCorner", false);
  engine.Frames(1, kDt);
  EXPECT_EQ(animator.CurrentClip(), "idle");
  EXPECT_NEAR(HandX(), 0.0f, 1e-4);
  animator.SetBool("Nope", true);
  EXPECT_FALSE(animator.HasParameter("Nope"));
  EXPECT_TRUE(Log::Book().Contains("Animator on 'Zombie': parameter 'Nope' does not exist"));
}

// Hand x of the clip below: keys at 0, 0.3, 0.6 and 1.2 s.
float ZigZagX(float t) {
  if (t <= 0.3f) return 10 * t;
  if (t <= 0.6f) return 3 - 20 * (t - 0.3f);
  return -3 + 5 * (t - 0.6f);
}

TEST_F(ClipPlayerTest, ClipSentBackInTimeSamplesTheEarlierKeys) {
  auto c = std::make_shared<Clip>("walk", 1.2f, WrapMode::Loop);
  c->AddPosition("Arm/Hand",
                 {{0, Vec3{0}}, {0.3f, Vec3{3, 0, 0}}, {0.6f, Vec3{-3, 0, 0}}, {1.2f, Vec3{0}}});
  c->AddEulerRotation("Arm", {{0, {0, 0, 0}}, {0.6f, {0, 90, 0}}, {1.2f, {0, 0, 0}}});
  ClipState& walk = player->AddClip(c);
  const Transform& arm = *hand->GetTransform().Parent();
  struct Jump {
    const char* how;
    void (*send)(ClipPlayer&, ClipState&);
    float time;  // clip time after one more frame
  };
  const Jump jumps[] = {
      {"Rewind(name)", [](ClipPlayer& p, ClipState&) { p.Rewind("walk"); },
       static_cast<float>(Clock::kFrameSeconds)},
      {"Rewind()", [](ClipPlayer& p, ClipState&) { p.Rewind(); },
       static_cast<float>(Clock::kFrameSeconds)},
      {"SetTime", [](ClipPlayer&, ClipState& s) { s.SetTime(0.15f); },
       0.15f + static_cast<float>(Clock::kFrameSeconds)},
      {"SetNormalizedTime", [](ClipPlayer&, ClipState& s) { s.SetNormalizedTime(0.4f); },
       0.48f + static_cast<float>(Clock::kFrameSeconds)},
  };
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.how);
    player->Stop();
    player->Play("walk");
    engine.Frames(60, kDt);  // 1.0 s: between the last two keys
    ASSERT_NEAR(HandX(), ZigZagX(1.0f), 1e-3);
    jump.send(*player, walk);
    engine.Frames(1, kDt);
    EXPECT_NEAR(walk.Time(), jump.time, 1e-4);
    EXPECT_NEAR(HandX(), ZigZagX(jump.time), 1e-3);
    EXPECT_NEAR(math::Angle(arm.LocalRotation(), math::kIdentity), 150 * jump.time, 1e-2);
    engine.Frames(6, kDt);  // and on from there
    EXPECT_NEAR(HandX(), ZigZagX(jump.time + 0.1f), 1e-3);
  }
}

TEST_F(ClipPlayerTest, AnUnchangedPoseLeavesTheTransformVersionAlone) {
  // Falls over in half a second and holds the last frame for good.
  auto fall = std::make_shared<Clip>("fall", 0.5f, WrapMode::ClampForever);
  fall->AddEulerRotation("Arm", {{0, {0, 0, 0}}, {0.5f, {-88, 0, 0}}});
  fall->AddPosition("Arm/Hand", {{0, Vec3{0}}, {0.5f, Vec3{0, 0.2f, -0.5f}}});
  fall->AddScale("Arm/Hand", {{0, Vec3{1}}, {0.5f, Vec3{2}}});
  player->AddClip(fall);
  player->Play("fall");
  Transform& arm = *hand->GetTransform().Parent();
  uint64_t armVersion = arm.Version(), handVersion = hand->GetTransform().Version();
  engine.Frames(10, kDt);  // moving: every frame writes
  EXPECT_GT(arm.Version(), armVersion);
  EXPECT_GT(hand->GetTransform().Version(), handVersion);

  engine.Frames(30, kDt);  // past the end: the pose stands still
  const Quat held = arm.LocalRotation();
  armVersion = arm.Version();
  handVersion = hand->GetTransform().Version();
  engine.Frames(20, kDt);
  EXPECT_TRUE(player->IsPlaying("fall"));
  EXPECT_EQ(arm.Version(), armVersion);
  EXPECT_EQ(hand->GetTransform().Version(), handVersion);
  EXPECT_NEAR(math::Angle(held, math::kIdentity), 88.0f, 1e-2);

  // Something else turns and moves the bones: the clip puts them back.
  arm.SetLocalRotation(math::kIdentity);
  hand->GetTransform().SetLocalPosition(Vec3{5});
  hand->GetTransform().SetLocalScale(Vec3{1});
  engine.Frames(1, kDt);
  EXPECT_EQ(arm.LocalRotation(), held);
  EXPECT_NEAR(HandX(), 0.0f, 1e-6);
  EXPECT_NEAR(hand->GetTransform().LocalPosition().z, -0.5f, 1e-6);
  EXPECT_NEAR(hand->GetTransform().LocalScale().x, 2.0f, 1e-6);
}

TEST_F(ClipPlayerTest, AHeldPoseFollowsAReplacedClipAndClipsBlendedInAndOut) {
  player->AddClip(Move("fall", 0.5f, 0, 4, WrapMode::ClampForever));
  player->AddClip(Move("lean", 0.5f, 0, 8, WrapMode::ClampForever));
  player->Play("fall");
  engine.Frames(40, kDt);  // held at its end
  EXPECT_FLOAT_EQ(HandX(), 4.0f);

  // The same state, time and weight with other keys.
  player->AddClip(Move("fall", 0.5f, 0, 2, WrapMode::ClampForever));
  engine.Frames(1, kDt);
  EXPECT_FLOAT_EQ(HandX(), 2.0f);

  // Another clip shares the pose, then leaves: the lone clip's pose comes back.
  ASSERT_TRUE(player->Blend("lean", 1, 0));
  engine.Frames(40, kDt);
  EXPECT_FLOAT_EQ(HandX(), 5.0f);
  player->Stop("lean");
  engine.Frames(1, kDt);
  EXPECT_FLOAT_EQ(HandX(), 2.0f);
  player->RemoveClip("fall");
  engine.Frames(1, kDt);  // nothing plays: the pose stays
  EXPECT_FLOAT_EQ(HandX(), 2.0f);
}

// Every frame's bone values, for a clip whose tracks come in its channels' order or another, are
// the bits of the plain rule: the track's sample, weighed into a zero sum, divided by the weight,
// and for a rotation normalized over its length and then by the transform's setter.
TEST_F(ClipPlayerTest, ALoneClipsBonesGetThePlainRulesBitsAtAnyWeight) {
  auto walk = std::make_shared<Clip>("walk", 1.0f, WrapMode::ClampForever);
  walk->AddEulerRotation("Arm", {{0, {-22, 0, 0}},
                                 {0.3f, {30, 5, 0}},
                                 {0.5f, {30, 5, 0}},
                                 {0.8f, {-170, 10, 0}},
                                 {1, {170, -20, 3}}});
  walk->AddPosition("Arm/Hand", {{0, Vec3{0}}, {0.4f, Vec3{1, -2, 0.5f}}, {1, Vec3{3, 0, 0}}});
  walk->AddEulerRotation("Arm/Hand", {{0.2f, {5, 5, 5}}, {0.9f, {-60, 0, 20}}});
  // The same tracks the other way round: its channels are the walk's, in the reverse order.
  auto back = std::make_shared<Clip>("back", 1.0f, WrapMode::ClampForever);
  for (size_t i = walk->Tracks().size(); i-- > 0;) {
    const Track& t = walk->Tracks()[i];
    std::vector<Key<Vec3>> positions;
    std::vector<Key<Quat>> rotations;
    for (size_t k = 0; k < t.times.size(); ++k) {
      const Vec4& v = t.values[k];
      positions.push_back({t.times[k], Vec3{v}});
      rotations.push_back({t.times[k], Quat(v.w, v.x, v.y, v.z)});
    }
    if (t.kind == TrackKind::Position)
      back->AddPosition(t.path, positions);
    else
      back->AddRotation(t.path, rotations);
  }
  Transform& arm = *hand->GetTransform().Parent();
  Transform& handTransform = hand->GetTransform();
  const auto expectPlainBits = [&](const Clip& clip, const ClipState& state, float weight) {
    const float time = std::clamp(state.Time(), 0.0f, clip.Length());
    for (const Track& t : clip.Tracks()) {
      const Vec4 pose = (Vec4{0} + t.Sample(time) * weight) / weight;
      Transform& bone = t.path == "Arm" ? arm : handTransform;
      if (t.kind == TrackKind::Position) {
        const Vec3 p = bone.LocalPosition();
        EXPECT_EQ(std::memcmp(&p, &pose, sizeof p), 0) << t.path << " at " << time;
      } else {
        const Quat q(pose.w, pose.x, pose.y, pose.z);
        const Quat expected = glm::normalize(q / glm::length(q));
        const Quat r = bone.LocalRotation();
        EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0) << t.path << " at " << time;
      }
    }
  };
  for (const ClipRef& clip : {ClipRef(walk), ClipRef(back)}) {
    for (float weight : {1.0f, 0.6f, 0.3333f}) {
      SCOPED_TRACE(clip->Name() + " at weight " + std::to_string(weight));
      ClipState& state = player->AddClip(clip);
      player->Play(clip->Name(), PlayMode::StopAll);
      player->Rewind(clip->Name());
      ASSERT_TRUE(player->Blend(clip->Name(), weight, 0));
      for (int frame = 0; frame < 70; ++frame) {  // through every key pair and past the end
        engine.Frames(1, kDt);
        expectPlainBits(*clip, state, weight);
      }
      // Something else turns a bone: the held pose puts it back, to the same bits.
      arm.SetLocalRotation(math::kIdentity);
      engine.Frames(1, kDt);
      expectPlainBits(*clip, state, weight);
    }
  }
}

// A pair of players over like bones, one with a second clip that never plays (so it always takes
// the whole update), driven through the same frames and changes: a lone clip held at its end may
// skip its updates, and the two must still show the same bits, write in the same frames and keep
// the same times.
class TwinPlayersTest : public ::testing::Test {
 protected:
  struct Twin {
    SceneObject* root = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* hand = nullptr;
    ClipPlayer* player = nullptr;
    uint64_t armVersion = 0, handVersion = 0;
  };
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      Twin& t = twins[i];
      t.root = &SceneObject::Create(i == 0 ? "Lone" : "WithIdle");
      t.arm = &SceneObject::Create("Arm", t.root);
      t.hand = &SceneObject::Create("Hand", t.arm);
      t.player = &t.root->Add<ClipPlayer>();
      t.player->AddClip(Fall("fall", -88, 0.5f));
      if (i == 1) {
        auto idle = std::make_shared<Clip>("idle", 1.0f, WrapMode::Loop);
        idle->AddPosition("Unused", {{0, Vec3{0}}, {1, Vec3{1}}});
        t.player->AddClip(idle);
      }
    }
  }
  // Falls over in `seconds` and holds: the arm turns, the hand moves and grows.
  static ClipRef Fall(std::string name, float degrees, float seconds) {
    auto c = std::make_shared<Clip>(std::move(name), seconds, WrapMode::ClampForever);
    c->AddEulerRotation(
        "Arm",
        {{0, {0, 0, 0}}, {seconds * 0.6f, {degrees, 3, 0}}, {seconds, {degrees * 0.9f, 0, 1}}});
    c->AddPosition("Arm/Hand", {{0, Vec3{0}}, {seconds, Vec3{0, 0.2f, -0.5f}}});
    c->AddScale("Arm/Hand", {{0, Vec3{1}}, {seconds, Vec3{1.5f}}});
    return c;
  }
  template <class T>
  static bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  // One frame for both; every bone value, write and clip time the same in both.
  void FrameAndCompare(int frame, double dt) {
    for (Twin& t : twins) {
      t.armVersion = t.arm->GetTransform().Version();
      t.handVersion = t.hand ? t.hand->GetTransform().Version() : 0;
    }
    engine.Frames(1, dt);
    SCOPED_TRACE("frame " + std::to_string(frame));
    const Twin &a = twins[0], &b = twins[1];
    const Transform &armA = a.arm->GetTransform(), &armB = b.arm->GetTransform();
    EXPECT_TRUE(SameBits(armA.LocalRotation(), armB.LocalRotation()));
    EXPECT_EQ(armA.Version() != a.armVersion, armB.Version() != b.armVersion);
    ASSERT_EQ(a.hand == nullptr, b.hand == nullptr);
    if (a.hand) {
      const Transform &handA = a.hand->GetTransform(), &handB = b.hand->GetTransform();
      EXPECT_TRUE(SameBits(handA.LocalPosition(), handB.LocalPosition()));
      EXPECT_TRUE(SameBits(handA.LocalScale(), handB.LocalScale()));
      EXPECT_EQ(handA.Version() != a.handVersion, handB.Version() != b.handVersion);
    }
    for (const char* name : {"fall", "lean"}) {
      const ClipState* sa = a.player->State(name);
      const ClipState* sb = b.player->State(name);
      ASSERT_EQ(sa == nullptr, sb == nullptr);
      if (!sa) continue;
      EXPECT_TRUE(SameBits(sa->Time(), sb->Time())) << name;
      EXPECT_TRUE(SameBits(sa->Weight(), sb->Weight())) << name;
      EXPECT_EQ(sa->Enabled(), sb->Enabled()) << name;
    }
  }

  EngineWith<AnimationService> engine;
  Twin twins[2];
};

TEST_F(TwinPlayersTest, AHeldPoseSkipsOnlyWhatTheWholeUpdateWouldFindUnchanged) {
  using Action = void (*)(Twin&);
  struct Step {
    int frame;
    Action action;
  };
  // Each change lands on a held pose (the fall is over within 30 frames) or while it moves.
  const Step steps[] = {
      {0, [](Twin& t) { t.player->Play("fall"); }},
      {40, [](Twin& t) { t.arm->GetTransform().SetLocalRotation(math::kIdentity); }},
      {45, [](Twin& t) { t.hand->GetTransform().SetLocalPosition(Vec3{5}); }},
      // The root moves: the bones' versions change, their values do not.
      {50,
       [](Twin& t) {
         t.root->GetTransform().SetPosition({1, 2, 3});
       }},
      {55, [](Twin& t) { t.hand->GetTransform().SetLocalScale(Vec3{1}); }},
      {60, [](Twin& t) { t.player->State("fall")->SetTime(0.25f); }},
      {100, [](Twin& t) { t.player->State("fall")->SetWeight(0.5f); }},
      {110, [](Twin& t) { t.player->State("fall")->SetWeight(2.5f); }},
      {120, [](Twin& t) { t.player->State("fall")->SetWrapMode(WrapMode::Loop); }},
      {150, [](Twin& t) { t.player->State("fall")->SetWrapMode(WrapMode::ClampForever); }},
      {160, [](Twin& t) { t.player->AddClip(Fall("fall", 60, 0.4f)); }},  // other keys
      {170,
       [](Twin& t) {
         Remove(*t.hand);  // gone at the end of the frame
         t.hand = nullptr;
       }},
      {175, [](Twin& t) { t.hand = &SceneObject::Create("Hand", t.arm); }},
      {185, [](Twin& t) { t.player->State("fall")->SetSpeed(-1); }},
      {230, [](Twin& t) { t.player->State("fall")->SetSpeed(1); }},
      {260, [](Twin& t) { t.player->Stop("fall"); }},
      {265, [](Twin& t) { t.player->Play("fall"); }},
      {300,
       [](Twin& t) {
         auto lean = std::make_shared<Clip>("lean", 0.5f, WrapMode::ClampForever);
         lean->AddPosition("Arm/Hand", {{0, Vec3{0}}, {0.5f, Vec3{3, 0, 0}}});
         t.player->AddClip(lean);
         t.player->Blend("lean", 1, 0.2f);
       }},
      {340, [](Twin& t) { t.player->Stop("lean"); }},
      {350, [](Twin& t) { t.player->State("fall")->SetEnabled(false); }},
      {355, [](Twin& t) { t.player->State("fall")->SetEnabled(true); }},
      {380, [](Twin& t) { t.player->CrossFade("lean", 0.1f); }},
      {420, [](Twin& t) { t.player->CrossFade("fall", 0.1f); }},
      {440, [](Twin& t) { t.player->RemoveClip("lean"); }},
      {470, [](Twin& t) { t.player->Sample(); }},
      {475, [](Twin& t) { t.player->SetEnabled(false); }},
      {480, [](Twin& t) { t.player->SetEnabled(true); }},
  };
  size_t next = 0;
  for (int frame = 0; frame < 520; ++frame) {
    for (; next < std::size(steps) && steps[next].frame == frame; ++next)
      for (Twin& t : twins) steps[next].action(t);
    // Stretches of paused and uneven frames as well.
    const double dt = frame % 97 < 6 ? 0.0 : frame % 7 == 0 ? kDt * 2.5 : kDt;
    FrameAndCompare(frame, dt);
    if (HasFatalFailure()) return;
  }
  // The lone player's held frames wrote nothing: the last stretch left its bones alone.
  const Twin& lone = twins[0];
  const uint64_t arm = lone.arm->GetTransform().Version();
  const uint64_t hand = lone.hand->GetTransform().Version();
  engine.Frames(20, kDt);
  EXPECT_EQ(lone.arm->GetTransform().Version(), arm);
  EXPECT_EQ(lone.hand->GetTransform().Version(), hand);
  EXPECT_TRUE(lone.player->IsPlaying("fall"));
}

// Players of one clip that run in step (started in one frame, or in different frames on the
// same frame steps) share kept samples; players out of step, sent back in time or paused do not
// find them. Each has a twin that plays a copy of the clip of its own (nothing to share): every
// bone has its twin's bits, at any weight, also once more times have been asked for than there
// are slots.
TEST(KeptSamplesTest, PlayersInStepAndOutOfStepGetTheBitsOfAPlayerAlone) {
  EngineWith<AnimationService> engine;
  auto walk = std::make_shared<Clip>("walk", 1.2f, WrapMode::Loop);
  walk->AddEulerRotation("Leg", {{0, {-22, 0, 0}}, {0.6f, {22, 0, 0}}, {1.2f, {-22, 0, 0}}});
  walk->AddEulerRotation("Leg/Foot", {{0, {5, 0, 0}}, {0.3f, {30, 0, 0}}, {1.2f, {5, 0, 0}}});
  walk->AddPosition("Leg", {{0, Vec3{0}}, {0.6f, Vec3{0, 0.1f, 0.2f}}, {1.2f, Vec3{0}}});
  struct Body {
    Transform* leg = nullptr;
    Transform* foot = nullptr;
    ClipPlayer* player = nullptr;
  };
  struct Walker {
    int startFrame;
    float speed;
    float weight;
    Body shared, alone;
  };
  const auto makeBody = [](ClipRef clip) {
    SceneObject& root = SceneObject::Create("Walker");
    SceneObject& leg = SceneObject::Create("Leg", &root);
    Body b{&leg.GetTransform(), &SceneObject::Create("Foot", &leg).GetTransform(),
           &root.Add<ClipPlayer>()};
    b.player->playAutomatically = false;
    b.player->AddClip(std::move(clip));
    return b;
  };
  // In step at full weight and at part weights, later in step, out of step, paused.
  std::vector<Walker> walkers = {{0, 1, 1},    {0, 1, 1}, {0, 1, 0.6f}, {0, 1, 0.3333f},
                                 {7, 1, 1},    {7, 1, 1}, {40, 1, 1},   {0, 0.7f, 1},
                                 {3, 1.3f, 1}, {0, 0, 1}, {12, 1, 1}};
  for (Walker& w : walkers) {
    w.shared = makeBody(walk);
    w.alone = makeBody(std::make_shared<Clip>(*walk));
  }
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int frame = 0; frame < 700; ++frame) {
    for (Walker& w : walkers)
      if (frame == w.startFrame)
        for (Body* b : {&w.shared, &w.alone}) {
          b->player->Play("walk");
          b->player->State("walk")->SetSpeed(w.speed);
          b->player->Blend("walk", w.weight, 0);
        }
    if (frame == 300)  // out of step, then in step with the others again
      for (Body* b : {&walkers.back().shared, &walkers.back().alone})
        b->player->State("walk")->SetTime(walkers[0].shared.player->State("walk")->Time());
    engine.Frames(1, kDt);
    for (size_t k = 0; k < walkers.size(); ++k) {
      SCOPED_TRACE("walker " + std::to_string(k) + " frame " + std::to_string(frame));
      const Body &a = walkers[k].shared, &b = walkers[k].alone;
      ASSERT_TRUE(same(a.leg->LocalRotation(), b.leg->LocalRotation()));
      ASSERT_TRUE(same(a.leg->LocalPosition(), b.leg->LocalPosition()));
      ASSERT_TRUE(same(a.foot->LocalRotation(), b.foot->LocalRotation()));
    }
  }
  // The walkers did move (a pose that never changed would match trivially).
  EXPECT_FALSE(
      same(walkers[0].shared.leg->LocalRotation(), walkers[7].shared.leg->LocalRotation()));
}

// A walker asks for its walk every frame: asked again, a fade goes on as asked, and what the
// ask changes (a new fade time, another clip let in, a fade over every layer) still happens.
TEST(RepeatedCrossFadeTest, AskingEveryFrameStillTakesEachChangeOfTheAsk) {
  struct Case {
    const char* what;
    float firstFade;               // walk asked with this for 30 frames (weight 0.5 then)
    void (*between)(ClipPlayer&);  // then this, once
    float fade;                    // then walk asked with this every frame
    PlayMode mode;
    int frames;           // after which...
    float walk;           // ...the walk has this weight
    const char* stopped;  // ...and this clip is stopped (or nullptr)
    const char* playing;  // ...and this one plays (or nullptr)
  };
  const Case cases[] = {
      {"quicker fade mid-way", 1.0f, [](ClipPlayer&) {}, 0.25f, PlayMode::StopSameLayer, 8, 1.0f,
       nullptr, nullptr},
      {"slower fade mid-way", 1.0f, [](ClipPlayer&) {}, 4.0f, PlayMode::StopSameLayer, 30, 0.625f,
       nullptr, nullptr},
      {"another clip let in", 0.5f, [](ClipPlayer& p) { p.Blend("run", 0.5f, 0); }, 0.25f,
       PlayMode::StopSameLayer, 16, 1.0f, "run", nullptr},
      {"another clip fading out slower", 0.5f,
       [](ClipPlayer& p) {
         p.Blend("run", 1.0f, 0);
         p.CrossFade("walk", 4.0f);  // the run fades out over 4 s
       },
       0.25f, PlayMode::StopSameLayer, 16, 1.0f, "run", nullptr},
      {"upper layer kept", 0.5f, [](ClipPlayer& p) { p.Blend("wave", 1.0f, 0); }, 0.25f,
       PlayMode::StopSameLayer, 30, 1.0f, nullptr, "wave"},
      {"upper layer faded by a fade over all", 0.5f,
       [](ClipPlayer& p) { p.Blend("wave", 1.0f, 0); }, 0.25f, PlayMode::StopAll, 16, 1.0f, "wave",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineWith<AnimationService> engine;
    SceneObject& root = SceneObject::Create("Walker");
    SceneObject::Create("Hand", &root);
    ClipPlayer& player = root.Add<ClipPlayer>();
    player.playAutomatically = false;
    for (const char* name : {"walk", "run", "wave"}) {
      auto clip = std::make_shared<Clip>(name, 1.0f, WrapMode::Loop);
      clip->AddPosition("Hand", {{0, Vec3{0}}, {1.0f, Vec3{1}}});
      player.AddClip(clip).SetLayer(std::string_view(name) == "wave" ? 1 : 0);
    }
    for (int i = 0; i < 30; ++i) {
      player.CrossFade("walk", c.firstFade);
      engine.Frames(1, kDt);
    }
    ASSERT_NEAR(player.State("walk")->Weight(), std::min(1.0, 30 * kDt / c.firstFade), 1e-4);
    c.between(player);
    for (int i = 0; i < c.frames; ++i) {
      player.CrossFade("walk", c.fade, c.mode);
      engine.Frames(1, kDt);
    }
    EXPECT_NEAR(player.State("walk")->Weight(), c.walk, 1e-4);
    if (c.stopped) {
      EXPECT_FALSE(player.IsPlaying(c.stopped));
    }
    if (c.playing) {
      EXPECT_TRUE(player.IsPlaying(c.playing));
    }
  }
}

TEST(ClipTest, TracksInterpolateBetweenKeysAndHoldOutside) {
  Clip clip("turn");
  clip.AddEulerRotation("", {{0, Vec3{0, 0, 0}}, {2, Vec3{0, 90, 0}}});
  clip.AddScale("Body", {{1, Vec3{1}}, {3, Vec3{3}}});
  EXPECT_FLOAT_EQ(clip.Length(), 3.0f);
  const Vec4 q = clip.Tracks()[0].Sample(1);
  EXPECT_NEAR(math::Angle(Quat(q.w, q.x, q.y, q.z), math::kIdentity), 45.0f, 1e-2);
  EXPECT_NEAR(clip.Tracks()[1].Sample(0).x, 1.0f, 1e-6);
  EXPECT_NEAR(clip.Tracks()[1].Sample(2).x, 2.0f, 1e-6);
  EXPECT_NEAR(clip.Tracks()[1].Sample(9).x, 3.0f, 1e-6);
}

}  // namespace
}  // namespace ff
