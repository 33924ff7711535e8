#pragma once
// The one controller of the play scene: lives from the shield accessory, weather, waves, points
// and kill notifications, the headshot streak and its bonus weapon, lost lives and coins, the
// game-over routine, pause and resume, the weapon / medical-gun switch and the leave buttons.
#include <cstdint>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ff {

class Panel;
class Text;
class SoundSource;
class WaveGenerator;

class GameMain : public Component {
 public:
  GameMain() { ++live_; }
  ~GameMain() override;
  GameMain(const GameMain&) = delete;
  GameMain& operator=(const GameMain&) = delete;
  // What FindObjectOfType<GameMain>() answers, without walking the scene while only one controller
  // lives: that one, if the finders would see it (its object active, neither removed).
  static GameMain* Find();
  static Ref<GameMain> inst;  // the controller that came to life last

  // Scene references.
  Ref<Panel> ingamePanel, pausePanel, endPanel, loadPanel;
  Ref<Text> InnocentKillCounterText;
  Ref<SceneObject> weatherFX, rainFX;
  std::vector<Ref<SceneObject>> fireFX;
  Ref<Text> notificationText;  // its object's clip player holds "notification"
  Ref<Text> upgradeText;
  std::vector<SoundRef> killSounds;  // 0 headshot, 1 double, 2 triple, 3 multi kill, 4 game over
  std::vector<SoundRef> hitSounds;   // one at random when the last life is lost
  Ref<SoundSource> clickSound;
  std::vector<Ref<SceneObject>> ShowSheild;  // shield visuals of accessories 1, 2, 3
  Ref<Text> GameOverPanel_ZombieValue, GameOverPanel_InnocentValue, GameOverPanel_MoneyValue;
  Ref<Text> TotalScoreAllTimesText;
  Ref<SceneObject> MainPlayerStuff, MedicalStuff;

  // Per-game state.
  int32_t minEnemiesCount = 0;  // scene setting: lower bound (inclusive) of the next wave size
  int32_t maxEnemiesCount = 3;  // scene setting: upper bound (exclusive)
  float avgSpeed = 0.6f;
  int32_t enemiesLeft = 0;
  Ref<WaveGenerator> waveGenerator;
  int32_t headshots = 0;
  bool hasBonusWeapon = false;
  bool isPaused = false;
  bool isGameOver = false;

  // Class-wide values: kept for the whole run (playerLife is set again when the scene opens).
  static int32_t score;
  static int32_t ZombieValueScore;
  static int32_t TotalScoreAllTimes;
  static int32_t playerLife;

  void DecreaseEnemies(bool headShot);
  void ShowBonusNotification(int32_t notificationID);
  void AddScore(int32_t amount);
  void AddHeadshot();
  void ResetHeadshots() { headshots = 0; }
  void GameOver();  // one landed attack: costs a life
  void SetPaused(bool paused);
  void MedicalOrWeabons();
  void SetSheildSetup_shop();
  void RestartGame();
  void Home();
  void PersonalityButtonEvent2GOAch();
  void ExitGame();
  void ExitButtonEvent();

  // Play goes on: not paused, not ended, and no panel but the in-game one is on screen (the
  // desktop then holds the pointer for looking).
  bool Playing() const;
  int32_t wave = 1;  // the number of the wave under way, counting from 1 in each game

  void OnCreate() override { inst = this; }
  void OnStart() override;
  void OnFrame() override;
  void OnAppQuit() override;  // a game closed with the window ends there
  void Describe(Inspector& out) const override;

 private:
  Routine BonusWeaponTimer();
  Routine GameOverRoutine();
  bool NotificationIdle() const;
  SoundSource* OwnSource() const;
  static bool SoundOn();
  void StartWave();
  bool OtherPanelShown() const;     // a panel not the controller's own is on screen over the play
  std::vector<Ref<Panel>> panels_;  // every panel of the scene, found when it opens
  bool paused_ = false;             // as the last SetPaused left it
  static int live_;                 // controllers constructed and not yet destroyed
};

}  // namespace ff
