/*
 * Tests the play controller in a built scene, with an engine stepped frame by frame. A test stores
 * the settings it needs, opens the scene so that OnStart runs, then calls the controller's methods
 * or sends key events and checks counters, stored values, panels, clock and sound. Settings that
 * OnStart reads must be stored before that first frame, while counters it sets, such as the lives,
 * are overridden after it. Tests that need several openings build their own engine and scene for
 * each case.
 */
#include "play/game_main.h"

#include <gtest/gtest.h>

#include "platform/core/finders.h"
#include "platform/input/input.h"
#include "platform/startup/platform_services.h"
#include "play/persons.h"
#include "play/play_fixture_test.h"
#include "play/shared.h"
#include "play/touch_controls.h"
#include "player_state/keys.h"

namespace ff {
namespace {

using testing::kFrame;
namespace ps = player_state;

class GameMainTest : public ::testing::Test {
 protected:
  // The upper bound is exclusive, so n and n + 1 give a wave of exactly n. The defaults 0 and 1
  // open with an empty wave.
  void Open(int minWave = 0, int maxWave = 1) {
    scene.Build({0, 0, 400}, {0, 0, 5}, minWave, maxWave);  // nobody arrives during a test
    engine.Frame(kFrame);                                   // OnStart: the scene opens
  }
  // Compares whole lines, so "AddScore2" doesn't also count a line such as "AddScore20".
  size_t LinesWith(const std::string& text) const {
    size_t n = 0;
    for (const auto& l : Log::Book().Lines()) n += l.text == text;
    return n;
  }
  // Declared before the scene so that it is constructed first and destroyed last.
  PlatformEngine engine;
  testing::PlayScene scene;
};

TEST_F(GameMainTest, ShieldAccessorySetsLivesAndVisuals) {
  struct Case {
    int accessory;
    int lives;
    int shown;  // index of the shown shield, -1 none
  };
  // Lives are 4 * (accessory + 1), and the shown index is one below the accessory number.
  for (Case c : {Case{0, 4, -1}, Case{1, 8, 0}, Case{2, 12, 1}, Case{3, 16, 2}}) {
    PlatformEngine e;
    testing::PlayScene s;
    ps::WhichAccessoriesIsSelected.Set(c.accessory);
    s.Build();
    e.Frame(kFrame);
    EXPECT_EQ(GameMain::playerLife, c.lives) << c.accessory;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(s.game->ShowSheild[i]->ActiveSelf(), i == c.shown) << c.accessory;
  }
  // Any other value leaves lives and visuals as they are.
  for (int other : {4, -1, 99}) {
    PlatformEngine e;
    testing::PlayScene s;
    // Seven is no multiple of four, so it can't be mistaken for a result of the lives formula.
    GameMain::playerLife = 7;
    ps::WhichAccessoriesIsSelected.Set(other);
    s.Build();
    e.Frame(kFrame);
    EXPECT_EQ(GameMain::playerLife, 7) << other;
    // The scene is built with the three shields active, so seeing them still active proves that
    // none was switched.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.game->ShowSheild[i]->ActiveSelf());
  }
}

// The controller found without a walk is always the one the walk finds: while it is the only
// one, through an inactive parent, a second controller, and its removal.
TEST_F(GameMainTest, FindAnswersAsTheSceneWalkDoes) {
  Open();
  // Checks the quick answer against the scene walk at each step, then returns it so the caller can
  // also check which controller it is.
  auto same = [](const char* step) {
    EXPECT_EQ(GameMain::Find(), FindObjectOfType<GameMain>()) << step;
    return GameMain::Find();
  };
  SceneObject& own = scene.game->Object();
  EXPECT_EQ(same("one"), scene.game);
  own.SetActive(false);
  EXPECT_EQ(same("inactive"), nullptr);
  own.SetActive(true);
  SceneObject& holder = SceneObject::Create("Holder");
  SceneObject& second = SceneObject::Create("Second", &holder);
  // With two controllers alive Find no longer trusts its handle and walks the scene, so scene
  // order decides.
  GameMain& other = second.Add<GameMain>();
  EXPECT_EQ(same("two"), scene.game);  // the first in scene order
  own.SetActive(false);
  EXPECT_EQ(same("first inactive"), &other);
  // Switches the second controller off through its parent; its own object stays active, so the
  // hierarchy has to be looked at.
  holder.SetActive(false);
  EXPECT_EQ(same("both inactive"), nullptr);
  own.SetActive(true);
  // The second controller was created last, so inst names it. Once it is destroyed inst is empty
  // though one controller lives, and Find has to fall back to the walk.
  Remove(holder);
  engine.Frame(kFrame);
  EXPECT_EQ(same("second gone"), scene.game);
  Remove(own);
  EXPECT_EQ(same("marked for removal"), scene.game);  // still seen until the frame ends
  engine.Frame(kFrame);
  EXPECT_EQ(same("gone"), nullptr);
}

TEST_F(GameMainTest, OpeningMarksARecordLoadsTheAllTimeCountAndShowsTheWeapon) {
  // Stored before Open, because OnStart reads both values once.
  ps::KilledZombbieScore.Set(42);
  ps::bad_weather.Set(0);
  Open();
  EXPECT_EQ(ps::startNewRecord.Get(), "true");
  EXPECT_EQ(GameMain::TotalScoreAllTimes, 42);
  EXPECT_EQ(scene.game->TotalScoreAllTimesText->text, "42");
  EXPECT_TRUE(scene.game->MainPlayerStuff->ActiveSelf());
  EXPECT_FALSE(scene.game->MedicalStuff->ActiveSelf());
  EXPECT_FALSE(scene.game->weatherFX->ActiveSelf());
  // Exactly one of rain and fire shows.
  bool rain = scene.game->rainFX->ActiveSelf();
  for (auto& fire : scene.game->fireFX) EXPECT_NE(fire->ActiveSelf(), rain);
  EXPECT_EQ(scene.game->waveGenerator.Get(), scene.generator);
}

TEST_F(GameMainTest, KillsScorePointsAndHeadshotsShowTheNotification) {
  // Exactly five zombies: the two kills below leave three and don't clear the wave.
  Open(5, 6);
  scene.game->DecreaseEnemies(false);
  EXPECT_EQ(GameMain::score, 1);
  EXPECT_EQ(GameMain::ZombieValueScore, 1);
  EXPECT_EQ(scene.game->notificationText->text, "");
  scene.game->DecreaseEnemies(true);
  // One point for the body kill plus two for the headshot; the notice itself adds none.
  EXPECT_EQ(GameMain::score, 3);
  EXPECT_EQ(scene.game->notificationText->text, "HEADSHOT!");
  EXPECT_EQ(scene.game->enemiesLeft, 3);
  EXPECT_EQ(LinesWith("AddScore2"), 1u);
  EXPECT_EQ(LinesWith("AddScore1"), 1u);
}

TEST_F(GameMainTest, FiveHeadshotsInARowStartTheBonusWeaponForSixtySeconds) {
  // Twenty zombies are more than the eleven kills made here, so no new wave starts in between.
  Open(20, 21);
  for (int i = 0; i < 4; ++i) scene.game->DecreaseEnemies(true);
  // Four headshots are one short of the bonus, so this kill must bring the count back to zero.
  scene.game->DecreaseEnemies(false);  // a body kill breaks the streak
  EXPECT_EQ(scene.game->headshots, 0);
  for (int i = 0; i < 4; ++i) scene.game->DecreaseEnemies(true);
  EXPECT_FALSE(scene.game->hasBonusWeapon);
  scene.game->DecreaseEnemies(true);
  EXPECT_TRUE(scene.game->hasBonusWeapon);
  EXPECT_TRUE(scene.gun->SemiAuto);
  EXPECT_TRUE(scene.game->upgradeText->Object().ActiveSelf());
  EXPECT_EQ(scene.game->headshots, 0);
  scene.game->DecreaseEnemies(true);  // no new streak while it lasts
  EXPECT_EQ(scene.game->headshots, 0);
  scene.game->SetPaused(true);
  // Ninety seconds at sixty frames each, longer than the weapon lasts, so a timer that ran on
  // during the pause would show.
  engine.Frames(60 * 90);  // paused time doesn't count
  EXPECT_TRUE(scene.game->hasBonusWeapon);
  scene.game->SetPaused(false);
  engine.Frames(60 * 59);
  EXPECT_TRUE(scene.game->hasBonusWeapon);
  // 59 s are 3540 frames; 62 more make 3602, just past the 3600 of the full sixty seconds.
  engine.Frames(62);
  EXPECT_FALSE(scene.game->hasBonusWeapon);
  EXPECT_FALSE(scene.gun->SemiAuto);
  EXPECT_FALSE(scene.game->upgradeText->Object().ActiveSelf());
}

TEST_F(GameMainTest, NotificationTableAndABusyNotificationReplacesTextSilently) {
  Open(30, 31);
  struct Case {
    int id;
    const char* text;
    int bonus;
  };
  // The last case lies beyond the table and must give the same notice as 4.
  for (Case c : {Case{1, "HEADSHOT!", 0}, Case{2, "DOUBLE KILL!", 2}, Case{3, "TRIPLE KILL!", 3},
                 Case{4, "MULTI KILL!", 5}, Case{9, "MULTI KILL!", 5}}) {
    // The score is class-wide and grows from case to case, so each bonus is checked as a
    // difference.
    const int before = GameMain::score;
    scene.game->ShowBonusNotification(c.id);
    EXPECT_EQ(scene.game->notificationText->text, c.text) << c.id;
    EXPECT_EQ(GameMain::score - before, c.bonus) << c.id;
    // Without this pause the next notice would find the previous one still playing.
    engine.Frames(120);  // the clip and the sound end
  }
  // The service's list of plays keeps growing, so the checks below compare with its size at this
  // point.
  const size_t plays = Audio::Service().Plays().size();
  scene.game->ShowBonusNotification(2);
  EXPECT_EQ(Audio::Service().Plays().size(), plays + 1);  // idle: the sound plays
  engine.Frame(kFrame);
  scene.game->ShowBonusNotification(3);  // still playing: text only
  EXPECT_EQ(scene.game->notificationText->text, "TRIPLE KILL!");
  EXPECT_EQ(Audio::Service().Plays().size(), plays + 1);
  const int before = GameMain::score;
  // Numbers of zero or below return before the text is set, so the last notice must still stand.
  scene.game->ShowBonusNotification(0);
  scene.game->ShowBonusNotification(-2);
  EXPECT_EQ(GameMain::score, before);
  EXPECT_EQ(scene.game->notificationText->text, "TRIPLE KILL!");
}

TEST_F(GameMainTest, SoundOffSilencesNotifications) {
  // Neither on nor a plain zero: a value other than the on switch has to silence the sound while
  // the text still changes.
  ps::sound.Set(3);
  Open(30, 31);
  const size_t plays = Audio::Service().Plays().size();
  scene.game->ShowBonusNotification(4);
  EXPECT_EQ(scene.game->notificationText->text, "MULTI KILL!");
  EXPECT_EQ(Audio::Service().Plays().size(), plays);
}

TEST_F(GameMainTest, LostLivesCreditCappedCoinsAndTheLastClearsTheAccessory) {
  struct Case {
    int stored;
    int zombiePoints;
    int innocentsKilled;
    int expected;
  };
  // No innocents are in the scene, so earnings are zombie points minus innocents killed: 18 + 5 =
  // 23 is capped to 20, 5 + 1 - 4 gives 2, and 0 - 6 goes below zero. A stored 35 or 50 is brought
  // down to the cap.
  for (Case c : {Case{18, 5, 0, 20}, Case{35, 1, 0, 20}, Case{15, 10, 0, 20}, Case{50, 0, 0, 20},
                 Case{3, 4, 0, 7}, Case{5, 1, 4, 2}, Case{0, 0, 6, -6}}) {
    PlatformEngine e;
    testing::PlayScene s;
    s.Build();
    e.Frame(kFrame);
    // GameOver reads these three when it is called, so they can be set after the scene has opened.
    ps::CurrentAmountOfMoney.Set(c.stored);
    GameMain::ZombieValueScore = c.zombiePoints;
    AgentMovementController::Counter_HowManyInnocentPeopleKilledx = c.innocentsKilled;
    s.game->GameOver();
    EXPECT_EQ(ps::CurrentAmountOfMoney.Get(), c.expected) << c.stored << "+" << c.zombiePoints;
    EXPECT_EQ(s.game->GameOverPanel_MoneyValue->text,
              std::to_string(c.zombiePoints - c.innocentsKilled));
    EXPECT_EQ(s.game->GameOverPanel_InnocentValue->text,
              std::to_string(c.innocentsKilled) + " / 0");
  }
  // The counter is class-wide and the last case left it at 6.
  AgentMovementController::Counter_HowManyInnocentPeopleKilledx = 0;
  // Accessory 1: eight lives; the keys stay until the last.
  PlatformEngine e;
  testing::PlayScene s;
  ps::WhichAccessoriesIsSelected.Set(1);
  // The key is spelled out instead of built with ItemPurchasedKey, so the test also pins the
  // stored name.
  Prefs::SetString("ItemPurchasedAcc-1", "true");
  s.Build();
  e.Frame(kFrame);
  // Seven of eight lives go, and neither the accessory nor its purchase may change yet.
  for (int i = 0; i < 7; ++i) s.game->GameOver();
  EXPECT_EQ(GameMain::playerLife, 1);
  EXPECT_EQ(ps::WhichAccessoriesIsSelected.Get(), 1);
  EXPECT_EQ(Prefs::GetString("ItemPurchasedAcc-1"), "true");
  EXPECT_FALSE(s.game->isGameOver);
  s.game->GameOver();
  EXPECT_EQ(ps::WhichAccessoriesIsSelected.Get(), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Prefs::HasKey("ItemPurchasedAcc-" + std::to_string(i)));
    // The default "x" tells a stored empty string from a missing key.
    EXPECT_EQ(Prefs::GetString("ItemPurchasedAcc-" + std::to_string(i), "x"), "");
  }
  EXPECT_TRUE(s.game->isGameOver);
  size_t lifeLines = 0;
  for (const auto& l : Log::Book().Lines()) lifeLines += l.text.rfind("playerLife", 0) == 0;
  // Each call logs the lives before and after the loss, so eight calls write sixteen lines.
  EXPECT_GE(lifeLines, 16u);
}

TEST_F(GameMainTest, GameOverStoresTheBestScoreOpensTheEndPanelAndStopsTime) {
  ps::max_kills.Set(3);
  Open();
  GameMain::score = 9;
  // Set after Open, since OnStart would replace it with the accessory's lives.
  GameMain::playerLife = 1;
  scene.game->GameOver();
  EXPECT_EQ(ps::max_kills.Get(), 9);
  EXPECT_TRUE(scene.game->endPanel->Visible());
  EXPECT_FALSE(scene.game->ingamePanel->InputOn());
  EXPECT_FALSE(scene.gun->Object().ActiveSelf());  // holstered
  // One frame short of the wait, so time must still run; two more frames pass it.
  engine.Frames(47);                               // 0.5 s clip + 0.3 s = 0.8 s = 48 frames
  EXPECT_EQ(Clock::TimeScale(), 1.0f);
  engine.Frames(2);
  EXPECT_EQ(Clock::TimeScale(), 0.0f);
  // Behind the end panel pausing only asks for an advert.
  scene.game->SetPaused(false);
  // SetPaused returns early after the end, so resuming doesn't set the clock going again.
  EXPECT_EQ(Clock::TimeScale(), 0.0f);
  // A lower score is not stored.
  ps::max_kills.Set(100);
  scene.game->GameOver();
  EXPECT_EQ(ps::max_kills.Get(), 100);
}

TEST_F(GameMainTest, WavesGrowToTheirLimits) {
  Open(0, 3);
  int waves = 0;
  float lastSpeed = scene.game->avgSpeed;
  // Two hundred waves go past both limits: the size stops after 14 steps, and the speed needs
  // about 140 steps of 0.01 from 0.6 to 2.0.
  while (waves < 200) {
    // Makes the next kill the wave's last whatever size was drawn.
    scene.game->enemiesLeft = 1;
    scene.game->DecreaseEnemies(false);
    ++waves;
    EXPECT_GE(scene.game->enemiesLeft, scene.game->minEnemiesCount);
    EXPECT_LT(scene.game->enemiesLeft,
              std::max(scene.game->maxEnemiesCount, scene.game->minEnemiesCount + 1));
    EXPECT_GE(scene.game->avgSpeed, lastSpeed);
    lastSpeed = scene.game->avgSpeed;
  }
  EXPECT_EQ(scene.game->maxEnemiesCount, 31);  // 3 + 2 * 14: growth stops once it reaches 30
  EXPECT_EQ(scene.game->minEnemiesCount, 14);
  EXPECT_GE(scene.game->avgSpeed, 2.0f);
  // The speed is checked before a step is added, so it may end up to one step above 2.0; the extra
  // 0.001 leaves room for float rounding.
  EXPECT_LT(scene.game->avgSpeed, 2.0f + 0.011f);
}

TEST_F(GameMainTest, AZeroWaveLetsKillsGoBelowZeroWithoutANewWave) {
  Open(0, 1);  // first wave size is 0
  EXPECT_EQ(scene.game->enemiesLeft, 0);
  scene.game->DecreaseEnemies(false);
  // The count goes from 0 to -1 without a kill ever bringing it to zero, so the wave limits stay
  // as they were.
  EXPECT_EQ(scene.game->enemiesLeft, -1);
  EXPECT_EQ(scene.game->maxEnemiesCount, 1);
}

TEST_F(GameMainTest, PauseAndResumeStopTimeAudioAndTheGun) {
  Open();
  scene.game->SetPaused(true);
  EXPECT_EQ(Clock::TimeScale(), 0.0f);
  EXPECT_TRUE(Audio::Paused());
  EXPECT_FALSE(scene.gun->Active);
  EXPECT_TRUE(scene.game->pausePanel->Visible());
  EXPECT_FALSE(scene.game->ingamePanel->Visible());
  scene.game->SetPaused(false);
  EXPECT_EQ(Clock::TimeScale(), 1.0f);
  EXPECT_FALSE(Audio::Paused());
  EXPECT_TRUE(scene.gun->Active);
  EXPECT_FALSE(scene.game->pausePanel->Visible());
  // The back key flips isPaused; the buttons leave it alone.
  Engine::Current().Service<InputService>().KeyEvent("escape", true);
  // The key is read in OnFrame, so the event has no effect until a frame runs.
  engine.Frame(kFrame);
  EXPECT_TRUE(scene.game->isPaused);
  EXPECT_EQ(Clock::TimeScale(), 0.0f);
}

TEST_F(GameMainTest, TheBackKeyPausesAtItsFirstPressAfterTheResumeButton) {
  Open();
  InputService& input = Engine::Current().Service<InputService>();
  input.KeyEvent("escape", true);
  input.KeyEvent("escape", false, 1);
  engine.Frame(kFrame);
  ASSERT_EQ(Clock::TimeScale(), 0.0f);
  // This call must also clear isPaused. Otherwise the next key press would turn the flag from true
  // to false and resume instead of pausing.
  scene.game->SetPaused(false);  // the RESUME button
  engine.Frame(kFrame);
  input.KeyEvent("escape", true);
  engine.Frame(kFrame);
  EXPECT_EQ(Clock::TimeScale(), 0.0f) << "one press pauses";
  EXPECT_TRUE(scene.game->pausePanel->Visible());
  EXPECT_TRUE(scene.game->isPaused);
}

TEST_F(GameMainTest, PlayGoesOnOnlyWithNoPanelButTheInGameOne) {
  // Builds without the opening frame, so that the trophy panel below exists when OnStart collects
  // the scene's panels.
  scene.Build({0, 0, 400}, {0, 0, 5}, 0, 1);
  Panel& trophies = SceneObject::Create("HomeTrophyInGame").Add<Panel>();
  trophies.SetVisible(false);
  engine.Frame(kFrame);
  EXPECT_TRUE(scene.game->Playing());
  // A panel inside the in-game panel (the notification) is part of the play.
  Panel& inner =
      SceneObject::Create("notificationPanel", &scene.game->ingamePanel->Object()).Add<Panel>();
  inner.SetVisible(true);
  EXPECT_TRUE(scene.game->Playing());
  scene.game->SetPaused(true);
  EXPECT_FALSE(scene.game->Playing());
  scene.game->SetPaused(false);
  EXPECT_TRUE(scene.game->Playing());
  // Another panel over the play stops it while shown, and takes the back key itself.
  trophies.SetVisible(true);
  EXPECT_FALSE(scene.game->Playing());
  Engine::Current().Service<InputService>().KeyEvent("escape", true);
  engine.Frame(kFrame);
  EXPECT_EQ(Clock::TimeScale(), 1.0f) << "the back key is the panel's";
  trophies.SetVisible(false);
  EXPECT_TRUE(scene.game->Playing());
  // Without an accessory there are four lives, so the fourth call ends the game.
  for (int i = 0; i < 4; ++i) scene.game->GameOver();
  EXPECT_FALSE(scene.game->Playing());
}

TEST_F(GameMainTest, TheWaveNumberCountsClearedWaves) {
  // Clearing the first wave raises the bounds from 1 and 2 to 2 and 4, which gives two or three
  // zombies.
  Open(1, 2);  // waves of exactly one zombie, then of 2 to 3
  EXPECT_EQ(scene.game->wave, 1);
  scene.game->DecreaseEnemies(false);
  EXPECT_EQ(scene.game->wave, 2);
  // Stops with one zombie left, so the wave number must not move before the final kill.
  for (int left = scene.game->enemiesLeft; left > 1; --left) scene.game->DecreaseEnemies(true);
  EXPECT_EQ(scene.game->wave, 2) << "one zombie of the second wave is still walking";
  scene.game->DecreaseEnemies(true);
  EXPECT_EQ(scene.game->wave, 3);
}

TEST_F(GameMainTest, MedicalSwitchFlipsTheClassWideFlag) {
  Open();
  EXPECT_FALSE(FPSInputController::isMedicalGun);
  scene.game->MedicalOrWeabons();
  EXPECT_TRUE(FPSInputController::isMedicalGun);
  EXPECT_FALSE(scene.game->MainPlayerStuff->ActiveSelf());
  EXPECT_TRUE(scene.game->MedicalStuff->ActiveSelf());
  // Goes through the key binding and OnFrame, where the call above went straight to the method.
  Engine::Current().Service<InputService>().KeyEvent("m", true);
  engine.Frame(kFrame);
  EXPECT_FALSE(FPSInputController::isMedicalGun);
  EXPECT_TRUE(scene.game->MainPlayerStuff->ActiveSelf());
}

// Opens the scene twice within one engine, since the point is what survives a scene load.
TEST(GameMainRun, ASecondGameKeepsTheClassWideValues) {
  PlatformEngine engine;
  testing::PlayScene first;
  // The builder runs again at each load, so first.game afterwards names the new game's controller.
  Scenes::Register("Play", [&] { first.Build(); });
  Scenes::Load("Play");
  engine.Frames(2);
  first.game->AddScore(7);
  first.game->MedicalOrWeabons();
  // Read at the second opening, where accessory 2 gives 4 * 3 = 12 lives.
  ps::WhichAccessoriesIsSelected.Set(2);
  Scenes::Load("Play");
  engine.Frames(2);
  EXPECT_EQ(GameMain::score, 7);
  EXPECT_EQ(GameMain::ZombieValueScore, 7);
  EXPECT_EQ(GameMain::playerLife, 12);
  EXPECT_TRUE(FPSInputController::isMedicalGun);  // not reset
  // The new game shows the weapon; the first press keeps it, the second brings the medical gun.
  EXPECT_TRUE(first.game->MainPlayerStuff->ActiveSelf());
  // The flag was still true from the first game, so this flip makes it false and the weapon stays
  // on show.
  first.game->MedicalOrWeabons();
  EXPECT_TRUE(first.game->MainPlayerStuff->ActiveSelf());
  first.game->MedicalOrWeabons();
  EXPECT_TRUE(first.game->MedicalStuff->ActiveSelf());
}

}  // namespace
}  // namespace ff
