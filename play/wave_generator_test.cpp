#include "play/wave_generator.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/finders.h"
#include "platform/startup/platform_services.h"
#include "play/play_fixture_test.h"
#include "player_state/keys.h"

namespace ff {
namespace {

using testing::kFrame;

std::vector<Enemy*> Zombies() {
  std::vector<Enemy*> out;
  for (SceneObject* o : FindAllWithTag("Enemy"))
    if (!o->Removed()) out.push_back(o->Get<Enemy>());
  return out;
}

// The enemies listed without a walk are the walk's, in its order: placed ones, an inactive one
// left out, one marked for removal still seen until the frame ends, a removed one gone.
TEST(WaveGenerator, EnemiesFoundWithoutAWalkAreTheWalksInItsOrder) {
  PlatformEngine engine;
  testing::PlayScene s;
  s.Build({0, 0, 300}, {0, 0, 5}, 0, 1);
  engine.Frame(kFrame);
  for (int i = 0; i < 5; ++i) s.generator->GenerateZombies();
  SceneObject& holder = SceneObject::Create("Holder");
  SceneObject& nested = SceneObject::Create("Nested", &holder);
  nested.Add<Enemy>();
  std::vector<Enemy*> found = {nullptr};  // filled afresh each time
  auto same = [&](const char* step) {
    Enemy::FindAll(found);
    EXPECT_EQ(found, FindObjectsOfType<Enemy>()) << step;
    return found.size();
  };
  EXPECT_EQ(same("placed"), 6u);
  std::vector<Enemy*> all = FindObjectsOfType<Enemy>();
  all[1]->Object().SetActive(false);
  EXPECT_EQ(same("one inactive"), 5u);
  all[1]->Object().SetActive(true);
  holder.SetActive(false);
  EXPECT_EQ(same("parent inactive"), 5u);
  holder.SetActive(true);
  Remove(all[2]->Object());
  EXPECT_EQ(same("marked"), 6u);
  engine.Frame(kFrame);
  EXPECT_EQ(same("removed"), 5u);
}

// A way's points follow their objects: moved themselves, moved with their parent, or replaced
// by another object under the same parent.
TEST(EnemyWay, PointsFollowTheirObjects) {
  Engine engine;
  SceneObject& route = SceneObject::Create("Way");
  route.GetTransform().SetPosition({10, 0, 0});
  SceneObject& a = SceneObject::Create("A", &route);
  SceneObject& b = SceneObject::Create("B", &route);
  a.GetTransform().SetLocalPosition({1, 0, 0});
  b.GetTransform().SetLocalPosition({2, 0, 0});
  EnemyWay& way = route.Add<EnemyWay>();
  way.points = {a, b};
  EXPECT_EQ(way.getPoint(0), Vec3(11, 0, 0));
  EXPECT_EQ(way.getPoint(1), Vec3(12, 0, 0));
  a.GetTransform().SetLocalPosition({3, 0, 0});
  EXPECT_EQ(way.getPoint(0), Vec3(13, 0, 0));
  route.GetTransform().SetPosition({20, 0, 0});
  EXPECT_EQ(way.getPoint(0), Vec3(23, 0, 0));
  EXPECT_EQ(way.getPoint(1), Vec3(22, 0, 0));
  way.points[0] = b;  // same parent, so the same transform version through it
  EXPECT_EQ(way.getPoint(0), Vec3(22, 0, 0));
  way.points.push_back(a);
  EXPECT_EQ(way.getPoint(2), Vec3(23, 0, 0));
  EXPECT_EQ(way.getPoint(3), Vec3(0));
  Remove(a);
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_EQ(way.getPoint(2), Vec3(0));
}

TEST(WaveGenerator, TimerZombiesComeAtFiveSecondsThenEveryElevenWhateverWavesRun) {
  PlatformEngine engine;
  testing::PlayScene s;
  s.Build({0, 0, 300}, {0, 0, 5}, 0, 1);  // a far path: nobody arrives; first wave empty
  std::vector<double> placed;
  int seen = 0;
  for (int f = 0; f < 60 * 40; ++f) {
    engine.Frame(kFrame);
    if (WaveGenerator::NumberOfInstantiatedZombies != seen) {
      seen = WaveGenerator::NumberOfInstantiatedZombies;
      placed.push_back(Clock::Time());
    }
    if (f == 60 * 20) s.generator->CreateWave(0, 1.0f);  // an empty wave changes nothing
  }
  ASSERT_EQ(placed.size(), 4u);  // 5, 16, 27, 38
  for (size_t i = 0; i < placed.size(); ++i) EXPECT_NEAR(placed[i], 5.0 + 11.0 * i, 1.5 / 60);
  EXPECT_EQ(Zombies().size(), 4u);
  for (Enemy* z : Zombies()) {
    EXPECT_GE(z->Speed, 0.495f);
    EXPECT_LE(z->Speed, 1.005f);
  }
  EXPECT_EQ(Log::Book().Lines().back().level, LogLevel::Warning);
}

TEST(WaveGenerator, AWaveOfThreeTakesBetweenOneAndAHalfAndThreeSeconds) {
  PlatformEngine engine;
  testing::PlayScene s;
  s.Build({0, 0, 300}, {0, 0, 5}, 0, 1);
  engine.Frame(kFrame);
  const double start = Clock::Time();
  s.generator->CreateWave(3, 1.5f);
  EXPECT_EQ(WaveGenerator::NumberOfInstantiatedZombies, 1);  // the first at once
  double end = 0;
  while (Clock::Time() - start < 4) {
    engine.Frame(kFrame);
    if (end == 0 && engine.RoutineCount() == 0) end = Clock::Time();
  }
  EXPECT_EQ(WaveGenerator::NumberOfInstantiatedZombies, 3);
  EXPECT_GE(end - start, 1.5 - 1e-9);
  EXPECT_LE(end - start, 3.0 + Clock::kFrameSeconds);
  for (Enemy* z : Zombies()) EXPECT_NEAR(z->Speed, 1.5f, 0.0051f);
  EXPECT_TRUE(Log::Book().Contains("2NumberOfInstantiatedZombies3*3"));
}

TEST(Enemy, WalksATwoPointPathAndAttacksAtItsEnd) {
  PlatformEngine engine;
  testing::PlayScene s;
  s.Build({0, 0, 10}, {0, 3, 4}, 0, 1);  // the end point is above: judged on the ground plane
  engine.Frame(kFrame);
  SceneObject& z = Copy(s.zombie);
  Enemy& e = *z.Get<Enemy>();
  EXPECT_TRUE(e.attackAnim == "attack1" || e.attackAnim == "attack2");
  e.Init(2.0f, *s.way);
  Vec3 p = z.GetTransform().Position();
  EXPECT_LE(std::fabs(p.x), 1.0f);
  EXPECT_GE(p.z, 9.0f);
  EXPECT_LE(p.z, 11.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(e.currentPoint, 1);
  engine.Frames(60);
  // At most Speed a second, part of it spent on the height it then drops.
  const float moved = math::Distance(z.GetTransform().Position(), p);
  EXPECT_LE(moved, 2.0f + 1e-3f);
  EXPECT_GT(moved, 1.5f);
  EXPECT_EQ(z.GetTransform().Position().y, 0.0f);  // the height stays
  // Turned towards the point.
  EXPECT_GT(glm::dot(z.GetTransform().Forward(),
                     math::Normalized(Vec3{0, 3, 4} - z.GetTransform().Position())),
            0.9f);
  engine.Frames(60 * 5);
  EXPECT_FALSE(e.canWalk);
  EXPECT_TRUE(z.Get<ClipPlayer>()->IsPlaying(e.attackAnim));
}

// Every frame the walker turns by the slerp from where it faces towards the look along its way,
// to the bit: through a walk straight at a point, a corner, a point moved under it and the
// attack at the end.
TEST(Enemy, TurnsEachFrameByTheSlerpTowardsTheLookAtItsTarget) {
  PlatformEngine engine;
  testing::PlayScene s;
  s.Build({0, 0, 10}, {0, 0, 6}, 0, 1);
  SceneObject& corner = SceneObject::Create("points.2", &s.way->Object());
  corner.GetTransform().SetPosition({3, 0, 4});
  s.way->points.push_back(corner);
  engine.Frame(kFrame);
  SceneObject& z = Copy(s.zombie);
  Enemy& e = *z.Get<Enemy>();
  e.Init(2.0f, *s.way);
  Transform& t = z.GetTransform();
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  int turned = 0, straight = 0;
  Vec3 lastDirection{0};
  for (int f = 0; f < 60 * 6; ++f) {
    if (f == 90) s.way->points[1]->GetTransform().SetPosition({-1, 0, 5});
    const Quat from = t.Rotation();
    engine.Frame(kFrame);
    SCOPED_TRACE("frame " + std::to_string(f));
    const Vec3 direction = math::Normalized(s.way->getPoint(e.currentPoint) - t.Position());
    ASSERT_GT(glm::dot(direction, direction), 0.0f);
    const Quat expected =
        glm::normalize(math::Slerp(from, math::LookRotation(direction), 5.0f * Clock::DeltaTime()));
    ASSERT_TRUE(same(t.LocalRotation(), expected));
    (same(direction, lastDirection) ? straight : turned)++;
    lastDirection = direction;
  }
  EXPECT_EQ(e.currentPoint, 2);
  EXPECT_FALSE(e.canWalk);
  EXPECT_GT(straight, 0);  // frames that looked the same way as the last
  EXPECT_GT(turned, 0);
}

TEST(Enemy, FourLivesAndOneAttackingZombieEndTheGameAfterFourAttackCycles) {
  PlatformEngine engine;
  testing::PlayScene s;
  s.Build({0, 0, 6}, {0, 0, 5}, 0, 1);
  engine.Frame(kFrame);
  ASSERT_EQ(GameMain::playerLife, 4);
  SceneObject& z = Copy(s.zombie);
  z.Get<Enemy>()->Init(1.0f, *s.way);
  // Reach the end (at most ~2.5 m at 1 m/s), then attack cycles of 1 s each.
  int lostAt[4] = {};
  int lost = 0;
  for (int f = 1; f <= 60 * 12 && lost < 4; ++f) {
    engine.Frame(kFrame);
    int now = 4 - GameMain::playerLife;
    while (lost < now) lostAt[lost++] = f;
  }
  ASSERT_EQ(lost, 4);
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR(lostAt[i] - lostAt[i - 1], 60, 2) << i;  // one per clip play
  EXPECT_TRUE(s.game->isGameOver);
  engine.Frames(60);
  EXPECT_EQ(Clock::TimeScale(), 0.0f);
  engine.Frames(600);  // nothing lands behind the end panel
  EXPECT_EQ(GameMain::playerLife, 0);
  EXPECT_LE(player_state::CurrentAmountOfMoney.Get(), 20);
}

TEST(Enemy, NothingMovesWhilePaused) {
  PlatformEngine engine;
  testing::PlayScene s;
  s.Build({0, 0, 30}, {0, 0, 5}, 0, 1);
  engine.Frame(kFrame);
  SceneObject& z = Copy(s.zombie);
  z.Get<Enemy>()->Init(1.0f, *s.way);
  engine.Frame(kFrame);
  s.game->SetPaused(true);
  Vec3 before = z.GetTransform().Position();
  const int spawned = WaveGenerator::NumberOfInstantiatedZombies;
  engine.Frames(60 * 30);
  EXPECT_EQ(z.GetTransform().Position(), before);
  EXPECT_EQ(WaveGenerator::NumberOfInstantiatedZombies, spawned);
}

}  // namespace
}  // namespace ff
