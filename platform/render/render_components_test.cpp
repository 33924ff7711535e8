#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/engine_with.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_trace.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_world.h"

namespace ff {
namespace {

TEST(Camera, MainCameraIsTaggedThenFlaggedThenFirst) {
  EngineWith<RenderWorld> engine;
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& first = SceneObject::Create("First").Add<Camera>();
  EXPECT_EQ(Camera::Main(), &first);
  SceneObject& flaggedObj = SceneObject::Create("Flagged");
  Camera& flagged = flaggedObj.Add<Camera>();
  flagged.main = true;
  EXPECT_EQ(Camera::Main(), &flagged);
  SceneObject& taggedObj = SceneObject::Create("Tagged");
  taggedObj.SetTag("MainCamera");
  Camera& tagged = taggedObj.Add<Camera>();
  EXPECT_EQ(Camera::Main(), &tagged);
  taggedObj.SetActive(false);
  EXPECT_EQ(Camera::Main(), &flagged);
  Remove(flaggedObj);
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_EQ(Camera::Main(), &first);
}

TEST(Camera, ProjectsPointsAndCastsRaysBackThroughThem) {
  EngineWith<RenderWorld> engine;
  SceneObject& o = SceneObject::Create("Cam");
  o.GetTransform().SetPosition({1, 2, -5});
  o.GetTransform().SetEulerAngles({10, 30, 0});
  Camera& cam = o.Add<Camera>();
  const Vec2 screen{1280, 720};
  // Straight ahead lands in the middle of the screen.
  Vec3 ahead = o.GetTransform().Position() + o.GetTransform().Forward() * 10.0f;
  Vec3 centre = cam.WorldToScreenPoint(ahead, screen);
  EXPECT_NEAR(centre.x, 640, 0.01f);
  EXPECT_NEAR(centre.y, 360, 0.01f);
  EXPECT_NEAR(centre.z, 10, 1e-3f);
  // Up and right in the world are up (smaller y) and right on the screen.
  Vec3 upRight = ahead + o.GetTransform().Up() + o.GetTransform().Right();
  Vec3 p = cam.WorldToScreenPoint(upRight, screen);
  EXPECT_GT(p.x, 640);
  EXPECT_LT(p.y, 360);
  Ray ray = cam.ScreenPointToRay({p.x, p.y}, screen);
  Vec3 toPoint = math::Normalized(upRight - ray.origin);
  EXPECT_NEAR(glm::dot(toPoint, ray.direction), 1, 1e-4f);
}

TEST(Camera, NarrowerFieldOfViewMagnifies) {
  EngineWith<RenderWorld> engine;
  Camera& cam = SceneObject::Create("Cam").Add<Camera>();
  const Vec2 screen{800, 600};
  Vec3 point{1, 0, 10};
  float wide = cam.WorldToScreenPoint(point, screen).x - 400;
  cam.fieldOfView = 20;
  float narrow = cam.WorldToScreenPoint(point, screen).x - 400;
  EXPECT_GT(wide, 0);
  EXPECT_NEAR(narrow / wide, std::tan(glm::radians(30.0f)) / std::tan(glm::radians(10.0f)), 1e-3f);
}

TEST(RenderWorld, ComponentsEnlistWhileEnabled) {
  EngineWith<RenderWorld> engine;
  SceneObject& o = SceneObject::Create("Thing");
  auto& r = o.Add<MeshRenderer>(Mesh::Box(), Color{1, 0, 0, 1});
  o.Add<Light>();
  o.Add<LineTrace>(Vec3{0}, Vec3{1});
  o.Add<ParticleEmitter>(ParticleKind::Smoke);
  RenderWorld& w = engine.Service<RenderWorld>();
  EXPECT_EQ(w.Renderers().size(), 1u);
  EXPECT_EQ(w.Lights().size(), 1u);
  EXPECT_EQ(w.Traces().size(), 1u);
  EXPECT_EQ(w.Emitters().size(), 1u);
  r.SetEnabled(false);
  EXPECT_TRUE(w.Renderers().empty());
  r.SetEnabled(true);
  o.SetActive(false);
  EXPECT_TRUE(w.Renderers().empty());
  EXPECT_TRUE(w.Lights().empty());
  o.SetActive(true);
  Remove(o);
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_TRUE(w.Renderers().empty());
  EXPECT_TRUE(w.Emitters().empty());
  EXPECT_TRUE(w.Traces().empty());
}

TEST(Light, ShinesAlongItsForward) {
  EngineWith<RenderWorld> engine;
  SceneObject& o = SceneObject::Create("Sun");
  o.GetTransform().SetEulerAngles({90, 0, 0});  // pitched straight down
  Light& l = o.Add<Light>();
  EXPECT_EQ(Light::Main(), &l);
  EXPECT_NEAR(l.Direction().y, -1, 1e-4f);
}

TEST(LineTrace, FadesOverTheSecondHalfOfItsLifetimeOnGameTime) {
  EngineWith<RenderWorld> engine;
  LineTrace& t = SceneObject::Create("Trace").Add<LineTrace>(Vec3{0}, Vec3{0, 0, 10});
  t.lifetime = 1;
  engine.Frames(15, Clock::kFrameSeconds);  // 0.25 s
  EXPECT_NEAR(t.Opacity(), 1, 1e-4f);
  Clock::SetTimeScale(0);
  engine.Frames(60, Clock::kFrameSeconds);
  EXPECT_NEAR(t.age, 0.25f, 1e-3f);
  Clock::SetTimeScale(1);
  engine.Frames(30, Clock::kFrameSeconds);  // 0.75 s
  EXPECT_NEAR(t.Opacity(), 0.5f, 0.02f);
  EXPECT_TRUE(t.Visible());
  engine.Frames(16, Clock::kFrameSeconds);
  EXPECT_FALSE(t.Visible());
  EXPECT_EQ(t.Opacity(), 0);
}

struct EmitterCase {
  ParticleKind kind;
  bool burstsAtStart;
  bool fallsDown;
};

class EmitterKindTest : public ::testing::TestWithParam<EmitterCase> {};

TEST_P(EmitterKindTest, StartsAsItsKindDoesAndStaysInBounds) {
  EngineWith<RenderWorld> engine;
  SceneObject& o = SceneObject::Create("Fx");
  o.GetTransform().SetPosition({0, 5, 0});
  auto& e = o.Add<ParticleEmitter>(GetParam().kind);
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_TRUE(e.IsPlaying());
  if (GetParam().burstsAtStart) {
    EXPECT_EQ(static_cast<int>(e.Particles().size()), e.burstOnStart);
  }
  for (int i = 0; i < 120; ++i) {
    engine.Frame(Clock::kFrameSeconds);
    EXPECT_LE(static_cast<int>(e.Particles().size()), e.maxParticles);
  }
  if (GetParam().burstsAtStart) {
    EXPECT_TRUE(e.Particles().empty()) << "a burst ends by itself";
  } else {
    ASSERT_FALSE(e.Particles().empty());
    float meanY = 0;
    for (const Particle& p : e.Particles()) meanY += p.position.y;
    meanY /= static_cast<float>(e.Particles().size());
    EXPECT_EQ(meanY < 5, GetParam().fallsDown);
  }
}

INSTANTIATE_TEST_SUITE_P(ParticleEmitter, EmitterKindTest,
                         ::testing::Values(EmitterCase{ParticleKind::Rain, false, true},
                                           EmitterCase{ParticleKind::Fire, false, false},
                                           EmitterCase{ParticleKind::Smoke, false, false},
                                           EmitterCase{ParticleKind::Sparks, true, true},
                                           EmitterCase{ParticleKind::Blood, true, true}),
                         [](const auto& info) {
                           return std::string(ParticleKindName(info.param.kind));
                         });

TEST(ParticleEmitter, EmitsAtItsRateStopsAndFreezesWhenPaused) {
  EngineWith<RenderWorld> engine;
  auto& e = SceneObject::Create("Fx").Add<ParticleEmitter>(ParticleKind::Fire);
  e.rate = 60;
  e.lifetime = 100;
  e.maxParticles = 10000;
  engine.Frames(61, Clock::kFrameSeconds);  // start frame plus one second
  EXPECT_NEAR(static_cast<double>(e.Particles().size()), 60, 2);
  Clock::SetTimeScale(0);
  const Vec3 before = e.Particles().front().position;
  const size_t count = e.Particles().size();
  engine.Frames(60, Clock::kFrameSeconds);
  EXPECT_EQ(e.Particles().size(), count);
  EXPECT_EQ(e.Particles().front().position, before);
  Clock::SetTimeScale(1);
  e.Stop();
  engine.Frames(30, Clock::kFrameSeconds);
  EXPECT_EQ(e.Particles().size(), count);
  EXPECT_TRUE(e.IsAlive());
  e.Burst(5);
  EXPECT_EQ(e.Particles().size(), count + 5);
}

// A start burst first looked at later was born where, and as, the emitter was at its start:
// moving it or changing its look afterwards changes only particles emitted later.
TEST(ParticleEmitter, AStartBurstLeavesFromThePoseAndLookOfTheStart) {
  EngineWith<RenderWorld> engine;
  SceneObject& o = SceneObject::Create("Fx");
  o.GetTransform().SetPosition({0, 5, 0});
  auto& e = o.Add<ParticleEmitter>(ParticleKind::Blood);
  const float startSpeed = e.speed;
  engine.Frame(Clock::kFrameSeconds);  // starts
  o.GetTransform().SetPosition({100, 0, 0});
  e.speed = 300;
  e.size = 7;
  e.burstOnStart = 1;
  ASSERT_EQ(static_cast<int>(e.Particles().size()), 36);
  for (const Particle& p : e.Particles()) {
    EXPECT_LT(glm::distance(p.position, Vec3(0, 5, 0)), 0.5f);
    EXPECT_LT(glm::length(p.velocity), startSpeed * 1.25f + 1);
  }
  e.Burst(2);  // a burst asked for now leaves from where it stands now
  ASSERT_EQ(e.Particles().size(), 38u);
  EXPECT_GT(e.Particles().back().position.x, 99);
  EXPECT_EQ(e.Particles().back().size, 7.0f);
}

TEST(ParticleEmitter, NotPlayedOnStartEmitsOnlyWhenAsked) {
  EngineWith<RenderWorld> engine;
  SceneObject& o = SceneObject::Create("Fx");
  auto& e = o.Add<ParticleEmitter>(ParticleKind::Smoke);
  e.playOnStart = false;
  engine.Frames(60, Clock::kFrameSeconds);
  EXPECT_TRUE(e.Particles().empty());
  EXPECT_FALSE(e.IsAlive());
  e.Play();
  engine.Frames(60, Clock::kFrameSeconds);
  EXPECT_FALSE(e.Particles().empty());
}

// Unseen, an emitter keeps at most its lifetime plus a second of frames to catch up on; once it
// holds that much it leaves the frame loop, and looking at its particles or writing its lifetime
// brings it back.
TEST(ParticleEmitter, KeepsOnlyACappedStretchOfUnseenTimeAndCountsAgainWhenLookedAtOrChanged) {
  EngineWith<RenderWorld> engine;
  auto& e = SceneObject::Create("Fx").Add<ParticleEmitter>(ParticleKind::Smoke);
  e.playOnStart = false;
  e.lifetime = 50;
  engine.Frame(Clock::kFrameSeconds);
  e.Burst(1);
  ASSERT_EQ(e.Particles().size(), 1u);
  const float born = e.Particles().front().age;  // the start frame's time
  e.lifetime = 0.1f;  // the burst's particle keeps its own long life; the cap is now 1.1 s
  engine.Frames(120, Clock::kFrameSeconds);
  EXPECT_TRUE(e.FramesAsleep());
  EXPECT_NEAR(e.Particles().front().age - born, 1.1f, 1e-3f);
  EXPECT_FALSE(e.FramesAsleep());
  engine.Frames(30, Clock::kFrameSeconds);
  EXPECT_NEAR(e.Particles().front().age - born, 1.6f, 1e-3f);
  engine.Frames(120, Clock::kFrameSeconds);
  ASSERT_TRUE(e.FramesAsleep());
  e.lifetime = 50;  // a longer cap: the frames from now on count again
  EXPECT_FALSE(e.FramesAsleep());
  engine.Frames(60, Clock::kFrameSeconds);
  EXPECT_NEAR(e.Particles().front().age - born, 1.6f + 1.1f + 1.0f, 1e-3f);
}

TEST(ParticleEmitter, LeavesTheGameRandomSequenceAlone) {
  EngineWith<RenderWorld> engine;
  Random::Seed(7);
  int expected = Random::Range(0, 1000000);
  Random::Seed(7);
  SceneObject::Create("Fx").Add<ParticleEmitter>(ParticleKind::Rain);
  engine.Frames(10, Clock::kFrameSeconds);
  EXPECT_EQ(Random::Range(0, 1000000), expected);
}

}  // namespace
}  // namespace ff
