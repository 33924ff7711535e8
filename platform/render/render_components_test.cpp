/*
 * Drives the camera, light, line trace and particle emitter components through an engine stepped
 * by hand and checks what they report. EngineWith<RenderWorld> is built first in each test, and
 * scene objects are then created in that engine. The later emitter tests turn on when an emitter
 * counts its time: frames can pass uncounted until its particles are read. The last test therefore
 * runs pairs of emitters with equal seeds, one left to the engine and one kept in the frame loop,
 * and a script shared by actors, a render service and the test body changes and compares both at
 * chosen moments.
 */
#include <gtest/gtest.h>

#include <cstring>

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

// Each better candidate is created after the weaker ones, so the result can't come from creation
// order alone. The second half takes the winners away again, one by hiding and one by removal, and
// expects the choice to fall back a step each time.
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
  // The removal is given a frame to be carried out before the camera is looked up again.
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_EQ(Camera::Main(), &first);
}

TEST(Camera, ProjectsPointsAndCastsRaysBackThroughThem) {
  EngineWith<RenderWorld> engine;
  SceneObject& o = SceneObject::Create("Cam");
  // An off-centre position and a turn about two axes make the projection depend on the whole pose;
  // at the origin, a missing translation or rotation would go unnoticed.
  o.GetTransform().SetPosition({1, 2, -5});
  o.GetTransform().SetEulerAngles({10, 30, 0});
  Camera& cam = o.Add<Camera>();
  const Vec2 screen{1280, 720};
  // Straight ahead lands in the middle of the screen.
  Vec3 ahead = o.GetTransform().Position() + o.GetTransform().Forward() * 10.0f;
  Vec3 centre = cam.WorldToScreenPoint(ahead, screen);
  EXPECT_NEAR(centre.x, 640, 0.01f);
  EXPECT_NEAR(centre.y, 360, 0.01f);
  // The z of a screen point is the depth in world units, here the 10 units walked along Forward.
  EXPECT_NEAR(centre.z, 10, 1e-3f);
  // Up and right in the world are up (smaller y) and right on the screen.
  Vec3 upRight = ahead + o.GetTransform().Up() + o.GetTransform().Right();
  Vec3 p = cam.WorldToScreenPoint(upRight, screen);
  EXPECT_GT(p.x, 640);
  EXPECT_LT(p.y, 360);
  // The ray is made from x and y alone, so it can't give back the point itself, only its
  // direction. The dot product of two unit vectors is 1 when they are parallel; the tolerance of
  // 1e-4 allows about 0.8 degrees.
  Ray ray = cam.ScreenPointToRay({p.x, p.y}, screen);
  Vec3 toPoint = math::Normalized(upRight - ray.origin);
  EXPECT_NEAR(glm::dot(toPoint, ray.direction), 1, 1e-4f);
}

TEST(Camera, NarrowerFieldOfViewMagnifies) {
  EngineWith<RenderWorld> engine;
  Camera& cam = SceneObject::Create("Cam").Add<Camera>();
  const Vec2 screen{800, 600};
  Vec3 point{1, 0, 10};
  // Subtracting 400, half the screen width, leaves the offset from the centre, which is what the
  // field of view scales.
  float wide = cam.WorldToScreenPoint(point, screen).x - 400;
  cam.fieldOfView = 20;
  float narrow = cam.WorldToScreenPoint(point, screen).x - 400;
  EXPECT_GT(wide, 0);
  // The offset grows with 1 / tan(half the angle). The 30 here is half of the default field of
  // view, which the test leaves unset, and 10 is half of the 20 set above, so the ratio is about
  // 0.577 / 0.176 = 3.27.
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
  // Enabled again before the object is hidden, so the empty list that follows is due to the hiding
  // and not to the component's own switch.
  r.SetEnabled(true);
  o.SetActive(false);
  EXPECT_TRUE(w.Renderers().empty());
  EXPECT_TRUE(w.Lights().empty());
  // Shown again first, so that the lists have entries to lose and the removal itself must empty
  // them.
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
  // A pitch of 90 degrees turns forward from +z to -y, hence a y of -1.
  EXPECT_NEAR(l.Direction().y, -1, 1e-4f);
}

// Opacity stays at 1 up to half the lifetime and then falls in a straight line to 0. With a
// lifetime of 1 s, an age of 0.75 s gives (1 - 0.75) / 0.5 = 0.5. One frame changes it by about
// 0.033, so the tolerance of 0.02 also catches a miscount by a single frame.
TEST(LineTrace, FadesOverTheSecondHalfOfItsLifetimeOnGameTime) {
  EngineWith<RenderWorld> engine;
  LineTrace& t = SceneObject::Create("Trace").Add<LineTrace>(Vec3{0}, Vec3{0, 0, 10});
  t.lifetime = 1;
  engine.Frames(15, Clock::kFrameSeconds);  // 0.25 s
  EXPECT_NEAR(t.Opacity(), 1, 1e-4f);
  // At time scale 0 the 60 frames still run but add no game time, so the age must stay where it
  // was.
  Clock::SetTimeScale(0);
  engine.Frames(60, Clock::kFrameSeconds);
  EXPECT_NEAR(t.age, 0.25f, 1e-3f);
  Clock::SetTimeScale(1);
  engine.Frames(30, Clock::kFrameSeconds);  // 0.75 s
  EXPECT_NEAR(t.Opacity(), 0.5f, 0.02f);
  EXPECT_TRUE(t.Visible());
  // That makes 61 counted frames, about 1.017 s: one frame past the lifetime, so rounding in the
  // summed age can't leave the trace just short of its end.
  engine.Frames(16, Clock::kFrameSeconds);
  EXPECT_FALSE(t.Visible());
  EXPECT_EQ(t.Opacity(), 0);
}

// What is expected of one particle kind. fallsDown is compared with the mean height of living
// particles, so it matters for the kinds that still have some after two seconds.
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
  // 120 frames are two seconds. The bound is checked after every one of them, as the count could
  // pass the maximum for a moment and drop back before the end.
  for (int i = 0; i < 120; ++i) {
    engine.Frame(Clock::kFrameSeconds);
    EXPECT_LE(static_cast<int>(e.Particles().size()), e.maxParticles);
  }
  if (GetParam().burstsAtStart) {
    EXPECT_TRUE(e.Particles().empty()) << "a burst ends by itself";
  } else {
    // An ASSERT rather than an EXPECT, because the mean below divides by the number of particles.
    ASSERT_FALSE(e.Particles().empty());
    float meanY = 0;
    for (const Particle& p : e.Particles()) meanY += p.position.y;
    meanY /= static_cast<float>(e.Particles().size());
    // 5 is the height the emitter was placed at, so the mean tells whether the particles sank or
    // rose from it.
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
                           // The returned name becomes the end of the test's name, so a failure
                           // names its kind. GoogleTest needs these names to be unique and free of
                           // spaces and punctuation.
                           return std::string(ParticleKindName(info.param.kind));
                         });

TEST(ParticleEmitter, EmitsAtItsRateStopsAndFreezesWhenPaused) {
  EngineWith<RenderWorld> engine;
  auto& e = SceneObject::Create("Fx").Add<ParticleEmitter>(ParticleKind::Fire);
  e.rate = 60;
  // A long lifetime and a high maximum keep expiry and the cap out of the count, which leaves the
  // rate as the only thing measured.
  e.lifetime = 100;
  e.maxParticles = 10000;
  engine.Frames(61, Clock::kFrameSeconds);  // start frame plus one second
  EXPECT_NEAR(static_cast<double>(e.Particles().size()), 60, 2);
  Clock::SetTimeScale(0);
  // A copy, not a reference: a reference into the particle list would follow any change and the
  // comparison below would prove nothing.
  const Vec3 before = e.Particles().front().position;
  const size_t count = e.Particles().size();
  engine.Frames(60, Clock::kFrameSeconds);
  EXPECT_EQ(e.Particles().size(), count);
  EXPECT_EQ(e.Particles().front().position, before);
  Clock::SetTimeScale(1);
  // Stopping ends the emission but not the particles already out: the count holds for half a
  // second, the emitter still counts as alive, and an explicit burst still adds to it.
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
  // Changed after the start, this must not touch the burst already due: the next line still
  // expects the kind's own 36.
  e.burstOnStart = 1;
  ASSERT_EQ(static_cast<int>(e.Particles().size()), 36);
  for (const Particle& p : e.Particles()) {
    EXPECT_LT(glm::distance(p.position, Vec3(0, 5, 0)), 0.5f);
    // The limit is built from the speed saved before the change, so a burst given the new speed of
    // 300 would show up here.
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
  // Set before the first frame, since the emitter starts in that frame and the flag would come too
  // late afterwards.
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
  // Two seconds pass but only 1.1 s of them are kept. FramesAsleep has to be asked before
  // Particles, because reading the particles puts the emitter back into the loop.
  engine.Frames(120, Clock::kFrameSeconds);
  EXPECT_TRUE(e.FramesAsleep());
  EXPECT_NEAR(e.Particles().front().age - born, 1.1f, 1e-3f);
  EXPECT_FALSE(e.FramesAsleep());
  engine.Frames(30, Clock::kFrameSeconds);
  // The 1.1 s from before plus 30 counted frames, 0.5 s.
  EXPECT_NEAR(e.Particles().front().age - born, 1.6f, 1e-3f);
  engine.Frames(120, Clock::kFrameSeconds);
  ASSERT_TRUE(e.FramesAsleep());
  e.lifetime = 50;  // a longer cap: the frames from now on count again
  EXPECT_FALSE(e.FramesAsleep());
  engine.Frames(60, Clock::kFrameSeconds);
  // 1.6 s at the last reading, 1.1 s kept from the capped stretch before the lifetime was written,
  // and 1.0 s for the 60 frames after it: 3.7 s in all. The new lifetime doesn't bring back the
  // time dropped earlier.
  EXPECT_NEAR(e.Particles().front().age - born, 1.6f + 1.1f + 1.0f, 1e-3f);
}

TEST(ParticleEmitter, LeavesTheGameRandomSequenceAlone) {
  EngineWith<RenderWorld> engine;
  Random::Seed(7);
  int expected = Random::Range(0, 1000000);
  // Seeding again rewinds the sequence to the draw just taken. If the emitter drew even one number
  // from Random, the draw at the end would be a later one.
  Random::Seed(7);
  SceneObject::Create("Fx").Add<ParticleEmitter>(ParticleKind::Rain);
  engine.Frames(10, Clock::kFrameSeconds);
  EXPECT_EQ(Random::Range(0, 1000000), expected);
}

// Kept in the frame loop: its frames add its time one by one, as every emitter's did before they
// were owed their frames.
class ListedEmitter : public ParticleEmitter {
 public:
  using ParticleEmitter::ParticleEmitter;
  // The base class goes first, here and in OnFrame: whatever it decides about leaving the frame
  // loop, the WakeFrames after it puts the emitter back.
  void OnStart() override {
    ParticleEmitter::OnStart();
    WakeFrames();
  }
  void OnFrame() override {
    ParticleEmitter::OnFrame();
    WakeFrames();
  }
};

// Twin emitters on one object, alike to the seed: one owed its frames, one listed.
struct EmitterTwins {
  Ref<SceneObject> object;
  // Get on these gives null once the emitter is gone, which is how Compare notices a removed pair.
  Ref<ParticleEmitter> owed, listed;
};

// TwinScript::At casts a number from 0 to 3 to this type, so the order and number of the values
// decide how the regular reads rotate.
enum class Moment { Early, Late, Between, Render };  // before, after the twins' turns; phases
enum class Act { Read, Remove, RemoveSoon, Hide, Show, Off, On, Lifetime, Stop, Play, Burst };
struct Step {
  int frame;
  Moment when;
  int twins;
  Act act;
  // Seconds for RemoveSoon and Lifetime, a particle count for Burst; the other acts don't read it.
  float value = 0;
};

class TwinScript {
 public:
  std::vector<EmitterTwins> twins;
  std::vector<Step> steps;
  // Needs an entry for each pair in twins and no zero, since At indexes it alongside twins and
  // takes remainders by its entries.
  std::vector<int> readEvery;  // per twins: read at every n-th frame, at a moment that rotates
  int frame = 0;
  int compared = 0, comparedWithParticles = 0, owedOutOfLoop = 0, listedOwing = 0;

  // Runs what is due at this moment of the current frame: first the regular reads, then the
  // scripted steps in list order. A pair read every 5 frames is compared at Late in frame 5,
  // Between in 10, Render in 15 and Early in 20.
  void At(Moment when) {
    for (size_t i = 0; i < twins.size(); ++i)
      if (frame % readEvery[i] == 0 && static_cast<Moment>((frame / readEvery[i]) % 4) == when)
        Compare(twins[i]);
    for (const Step& s : steps)
      if (s.frame == frame && s.when == when) Do(s);
  }
  void Do(const Step& s) {
    EmitterTwins& t = twins[static_cast<size_t>(s.twins)];
    // Handled before the object is looked up, because a read is allowed on a pair that has already
    // gone, while every other act needs a living object. The ASSERT below leaves only this method,
    // not the test.
    if (s.act == Act::Read) {
      Compare(t);
      return;
    }
    SceneObject* o = t.object.Get();
    ASSERT_NE(o, nullptr) << "step at frame " << s.frame;
    ParticleEmitter* both[] = {t.owed.Get(), t.listed.Get()};
    // Acts on the whole object return from here, since they reach both twins at once; the rest
    // fall through to the loop, which does the same to each twin.
    switch (s.act) {
      case Act::Remove:
        Remove(*o);
        return;
      case Act::RemoveSoon:
        Remove(*o, s.value);
        return;
      case Act::Hide:
      case Act::Show:
        o->SetActive(s.act == Act::Show);
        return;
      default:
        break;
    }
    for (ParticleEmitter* e : both) {
      switch (s.act) {
        case Act::Off:
        case Act::On:
          e->SetEnabled(s.act == Act::On);
          break;
        case Act::Lifetime:
          e->lifetime = s.value;
          break;
        case Act::Stop:
          e->Stop();
          break;
        case Act::Play:
          e->Play();
          break;
        case Act::Burst:
          e->Burst(static_cast<int>(s.value));
          break;
        default:
          break;
      }
    }
  }
  void Compare(EmitterTwins& t) {
    ParticleEmitter* owed = t.owed.Get();
    ParticleEmitter* listed = t.listed.Get();
    ASSERT_EQ(owed == nullptr, listed == nullptr) << "frame " << frame;
    if (!owed) return;
    // Both counters are taken before Particles is called, because that call brings an emitter back
    // into the frame loop and settles what it is owed.
    owedOutOfLoop += owed->FramesAsleep();
    listedOwing += listed->OwesFrames();
    const std::vector<Particle>& a = owed->Particles();
    const std::vector<Particle>& b = listed->Particles();
    // The sizes must agree before memcmp, which reads a.size() particles from both lists.
    // Comparing bytes is stricter than comparing floats: it tells 0 from -0, so the two ways of
    // counting time must do the same arithmetic.
    ASSERT_EQ(a.size(), b.size()) << "frame " << frame << ", " << owed->Object().Name();
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Particle)), 0)
        << "frame " << frame << ", " << owed->Object().Name();
    EXPECT_EQ(owed->IsAlive(), listed->IsAlive());
    ++compared;
    comparedWithParticles += !a.empty();
  }
};

// Carries the script into the frame loop. Its moment is only a label: that it really acts before
// or after the twins comes from the test creating its object before or after theirs.
class TwinActor : public Component {
 public:
  TwinActor(TwinScript& script, Moment when) : script_(script), when_(when) {}
  void OnFrame() override { script_.At(when_); }

 private:
  TwinScript& script_;
  Moment when_;
};

class TwinReader : public EngineService {
 public:
  // Has to be set before the first frame, as Render uses it unchecked.
  TwinScript* script = nullptr;
  void Render() override { script->At(Moment::Render); }
};

EmitterTwins MakeTwins(const char* name, ParticleKind kind, float rate, float lifetime) {
  // Kept between calls, so each pair gets a seed of its own while the two twins of a pair share
  // one. The first pair gets 12.
  static uint32_t seed = 11;
  SceneObject& o = SceneObject::Create(name);
  o.GetTransform().SetPosition({1, 2, 3});
  ParticleEmitter& owed = o.Add<ParticleEmitter>(kind);
  ParticleEmitter& listed = o.Add<ListedEmitter>(kind);
  ++seed;
  for (ParticleEmitter* e : {&owed, &listed}) {
    e->rate = rate;
    e->lifetime = lifetime;
    e->Seed(seed);
  }
  return {o, owed, listed};
}

// An emitter out of the frame loop is owed its frames' time: read at any moment (before or after
// its turn in the loop, between frames, in a later phase, marked for removal), switched off or
// on, hidden, its lifetime or play changed, over uneven and paused frames and beyond the engine's
// record of frame times, it shows the very bits of a twin that counts every frame itself.
TEST(ParticleEmitter, OwedItsFramesItShowsTheBitsOfAnEmitterThatCountsEachFrame) {
  EngineWith<RenderWorld> engine;
  TwinScript script;
  engine.Install<TwinReader>().script = &script;
  SceneObject::Create("Early").Add<TwinActor>(script, Moment::Early);
  script.twins = {MakeTwins("Sparks", ParticleKind::Sparks, 0, 0.45f),
                  MakeTwins("Blood", ParticleKind::Blood, 30, 0.8f),
                  MakeTwins("Smoke", ParticleKind::Smoke, 14, 20),
                  MakeTwins("Fire", ParticleKind::Fire, 70, 0.9f),
                  MakeTwins("Sparks2", ParticleKind::Sparks, 0, 0.45f),
                  MakeTwins("Blood2", ParticleKind::Blood, 40, 0.8f)};
  // In the order of twins above. Sparks is read in every frame, while Smoke, at 700, gets a single
  // regular read in the whole run and so builds up long unread stretches between its scripted
  // steps.
  script.readEvery = {1, 5, 700, 37, 150, 2};
  SceneObject::Create("Late").Add<TwinActor>(script, Moment::Late);
  using M = Moment;
  // List order matters only for steps of the same frame and moment, such as the new lifetime and
  // the read at frame 800. A pair must get no act other than Read once its object is gone, or the
  // ASSERT in Do fails.
  script.steps = {
      {203, M::Early, 1, Act::Remove},
      {203, M::Late, 1, Act::Read},
      {203, M::Render, 1, Act::Read},
      {400, M::Early, 2, Act::Off},
      {401, M::Late, 2, Act::Read},
      {430, M::Between, 2, Act::Read},
      {450, M::Late, 2, Act::On},
      {800, M::Between, 2, Act::Lifetime, 0.3f},
      {800, M::Between, 2, Act::Read},
      {900, M::Late, 2, Act::Lifetime, 5},
      {1250, M::Early, 2, Act::Read},
      {100, M::Late, 3, Act::Hide},
      {115, M::Render, 3, Act::Read},
      {130, M::Early, 3, Act::Show},
      {1000, M::Late, 3, Act::Remove},
      {1000, M::Render, 3, Act::Read},
      {500, M::Between, 4, Act::RemoveSoon, 0.1f},
      {300, M::Early, 5, Act::Stop},
      {350, M::Late, 5, Act::Play},
      {360, M::Early, 5, Act::Burst, 7},
      {600, M::Early, 5, Act::Off},
      {640, M::Early, 5, Act::On},
      {700, M::Late, 5, Act::Hide},
      {720, M::Between, 5, Act::Lifetime, 2},
      {760, M::Late, 5, Act::Show},
      {40, M::Late, 0, Act::Lifetime, 3},
      {60, M::Early, 0, Act::Burst, 5},
  };
  // Reads on both sides of the delayed removal ordered at frame 500. By the frame lengths below,
  // its 0.1 s run out at about frame 505, and later reads find both twins gone.
  for (int f = 495; f < 520; ++f) script.steps.push_back({f, M::Render, 4, Act::Read});
  const double lengths[] = {1.0 / 60, 1.0 / 60, 1.0 / 30, 0.004, 1.0 / 60, 0.05, 0, 1.0 / 60};
  // The loop counts in script.frame itself, so the actors and the render service see the number of
  // the frame they run in. It starts at 1 because 0 is a multiple of every read interval.
  for (script.frame = 1; script.frame <= 1300; ++script.frame) {
    // Set before the frame runs: frames 300 to 329 are paused, 330 to 379 run at half speed, and
    // from 380 on time is normal again.
    if (script.frame == 300) Clock::SetTimeScale(0);
    if (script.frame == 330) Clock::SetTimeScale(0.5f);
    if (script.frame == 380) Clock::SetTimeScale(1);
    engine.Frame(lengths[script.frame % 8]);
    script.At(Moment::Between);
  }
  EXPECT_EQ(script.twins[1].object.Get(), nullptr);
  EXPECT_EQ(script.twins[4].object.Get(), nullptr);
  // Not a vacuous comparison: many reads with particles, the owed twin out of the frame loop and
  // the listed one never owed.
  EXPECT_GT(script.compared, 1500);
  EXPECT_GT(script.comparedWithParticles, 800);
  EXPECT_GT(script.owedOutOfLoop, 1000);
  EXPECT_EQ(script.listedOwing, 0);
}

}  // namespace
}  // namespace ff
