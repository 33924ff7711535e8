/*
 * Runs one play session from its opening to the way out. OnStart reads the stored settings, sets
 * up the scene and creates the first wave. From then on DecreaseEnemies takes each kill, scores
 * it, keeps the headshot streak and starts the next wave when the count reaches zero, while
 * GameOver pays out coins, takes a life and starts the ending routine at the last one. Score,
 * points and lives are static and outlive a controller; wave size, speed and streak belong to the
 * instance. Pausing and ending both set the time scale to 0, so the methods that load another
 * scene set it back to 1 first.
 */
#include "play/game_main.h"

#include <algorithm>
#include <limits>

#include "platform/animation/clip_player.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/sound_source.h"
#include "platform/core/engine.h"
#include "platform/core/finders.h"
#include "platform/core/inspector.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/settings/player_settings.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "play/game_tally.h"
#include "play/persons.h"
#include "play/shared.h"
#include "play/touch_controls.h"
#include "play/wave_generator.h"
#include "player_state/keys.h"

namespace ff {

namespace ps = player_state;

int32_t GameMain::score = 0;
int32_t GameMain::ZombieValueScore = 0;
int32_t GameMain::TotalScoreAllTimes = 0;
// This value stands when the stored accessory is outside 0 to 3, because SetSheildSetup_shop then
// returns without setting lives.
int32_t GameMain::playerLife = 4;
Ref<GameMain> GameMain::inst;
int GameMain::live_ = 0;

GameMain::~GameMain() {
  --live_;
  // A stale handle could name another engine's entity: it leaves with its controller.
  if (inst.GetHandle() == GetHandle()) inst.Reset();
}

// The short path needs both a count of one and a filled inst. If the newest of two controllers is
// destroyed, the destructor empties inst while live_ falls to 1, so the scene walk has to find the
// older one.
GameMain* GameMain::Find() {
  if (live_ == 1)
    if (GameMain* g = inst.Get())
      return !g->Removed() && g->Object().ActiveInHierarchy() ? g : nullptr;
  return FindObjectOfType<GameMain>();  // none come to life yet, or more than one
}

namespace {
constexpr int32_t kBonusHeadshots = 5;
constexpr double kBonusWeaponSeconds = 60.0;
constexpr int32_t kCoinCap = 20;

// An empty reference is skipped here and in the helpers below, so a scene may leave out a text,
// object or panel.
void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* text = t.Get()) text->text = s;
}
void Show(const Ref<SceneObject>& o, bool shown) {
  if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}
void ShowPanel(const Ref<Panel>& p, bool shown) {
  if (Panel* panel = p.Get()) panel->SetVisible(shown);
}
ClipPlayer* PlayerOf(const Component* c) {
  return c ? c->Object().Get<ClipPlayer>() : nullptr;
}
}  // namespace

// The stored number must equal kSwitchOn; any other value, such as 3, means silence.
bool GameMain::SoundOn() {
  return ps::sound.Get(1) == ps::kSwitchOn;
}

SoundSource* GameMain::OwnSource() const {
  return Object().Get<SoundSource>();
}

// The own source also plays the hit and game-over sounds, so those make the notification busy too.
// A missing clip player or source counts as idle.
bool GameMain::NotificationIdle() const {
  ClipPlayer* anim = PlayerOf(notificationText.Get());
  SoundSource* source = OwnSource();
  bool animPlaying = anim && anim->IsPlaying("notification");
  bool soundPlaying = source && source->IsPlaying();
  return !animPlaying && !soundPlaying;
}

void GameMain::OnStart() {
  GameTally::Begin();
  ps::startNewRecord.Set("true");
  TotalScoreAllTimes = ps::KilledZombbieScore.Get(0);
  SetText(TotalScoreAllTimesText, std::to_string(TotalScoreAllTimes));
  AddScoreToLeaderBoard(ps::KilledZombbieScore.Get(0));
  Show(MainPlayerStuff, true);
  Show(MedicalStuff, false);
  SetSheildSetup_shop();
  if (ps::bad_weather.Get(1) == 0) Show(weatherFX, false);
  waveGenerator = FindObjectOfType<WaveGenerator>();
  // The upper bound is left out: 0 and 3 give 0, 1 or 2. A first wave of 0 is possible, and then
  // no kill brings the count to exactly zero.
  enemiesLeft = Random::Range(minEnemiesCount, maxEnemiesCount);
  if (WaveGenerator* g = waveGenerator.Get()) g->CreateWave(enemiesLeft, avgSpeed);
  // The panels are collected once, so OtherPanelShown doesn't know of a panel created after this.
  Engine::Current().ForEachObject(
      [this](SceneObject& o) {
        for (Panel* p : o.GetAll<Panel>()) panels_.push_back(*p);
        return true;
      },
      true);
  bool rain = Random::Range(0, 2) == 1;
  Show(rainFX, rain);
  for (const auto& fire : fireFX) Show(fire, !rain);
}

// Lives are four for each step: accessory 0 gives 4, 1 gives 8, 3 gives 16. Shield i belongs to
// accessory i + 1, so accessory 2 shows index 1 and hides the others, and accessory 0 hides them
// all.
void GameMain::SetSheildSetup_shop() {
  const int32_t accessory = ps::WhichAccessoriesIsSelected.Get(0);
  if (accessory < 0 || accessory > 3) return;  // any other value changes nothing
  playerLife = 4 * (accessory + 1);
  for (size_t i = 0; i < ShowSheild.size() && i < 3; ++i)
    Show(ShowSheild[i], static_cast<int32_t>(i) == accessory - 1);
}

// Both class-wide sums grow by the same amount. The text shows the stored all-time count, which
// this method reads but doesn't change.
void GameMain::AddScore(int32_t amount) {
  Log::Info("AddScore" + std::to_string(amount));
  score += amount;
  SetText(TotalScoreAllTimesText, std::to_string(ps::KilledZombbieScore.Get(0)));
  ZombieValueScore += amount;
}

void GameMain::DecreaseEnemies(bool headShot) {
  --enemiesLeft;
  // Counted before AddHeadshot can set the flag, so the kill that earns the bonus weapon isn't
  // counted as one made after it.
  if (GameTally::bonusWeaponEarned) ++GameTally::killsAfterBonus;
  if (headShot) {
    AddScore(2);
    AddHeadshot();
    // Notice 1 carries no points, since the two for the headshot are already added. The idle check
    // keeps it from overwriting a notice that is still playing.
    if (NotificationIdle()) ShowBonusNotification(1);
  } else {
    AddScore(1);
    headshots = 0;
  }
  // Tests for exactly zero, so a count that has gone below it starts no further wave.
  if (enemiesLeft == 0) {
    // The check comes before the step, so the maximum can pass 30: from 3 it grows fourteen times
    // to 31, while a minimum of 0 reaches 14.
    if (maxEnemiesCount < 30) {
      minEnemiesCount += 1;
      maxEnemiesCount += 2;
    }
    if (avgSpeed < 2.0f) avgSpeed += 0.01f;
    ++wave;
    StartWave();
  }
}

void GameMain::StartWave() {
  enemiesLeft = Random::Range(minEnemiesCount, maxEnemiesCount);
  if (WaveGenerator* g = waveGenerator.Get()) g->CreateWave(enemiesLeft, avgSpeed);
}

// The fifth headshot in a row earns the weapon. While it lasts headshots aren't counted, so a
// second timer can't start and cut the first one's time short.
void GameMain::AddHeadshot() {
  if (hasBonusWeapon) return;
  if (++headshots < kBonusHeadshots) return;
  weapons::SetSemiAuto(true);
  if (Text* t = upgradeText.Get()) t->Object().SetActive(true);
  hasBonusWeapon = true;
  GameTally::bonusWeaponEarned = true;
  StartRoutine(BonusWeaponTimer());
  headshots = 0;
}

// The wait runs on scaled time, so a pause doesn't use up the sixty seconds.
Routine GameMain::BonusWeaponTimer() {
  co_await Wait(kBonusWeaponSeconds);
  weapons::SetSemiAuto(false);
  if (Text* t = upgradeText.Get()) t->Object().SetActive(false);
  hasBonusWeapon = false;
}

// Numbers above 4 are treated as 4: 9 becomes index 3, "MULTI KILL!" with 5 points. Zero and below
// do nothing.
void GameMain::ShowBonusNotification(int32_t notificationID) {
  if (notificationID <= 0) return;
  struct Notice {
    const char* text;
    int32_t points;
  };
  // The order must match killSounds, because one index picks the text, the points and the sound.
  static constexpr Notice kNotices[] = {
      {"HEADSHOT!", 0}, {"DOUBLE KILL!", 2}, {"TRIPLE KILL!", 3}, {"MULTI KILL!", 5}};
  const int32_t n = std::min(notificationID, 4);
  const size_t i = static_cast<size_t>(n - 1);
  SetText(notificationText, kNotices[i].text);
  // Points are added before the idle check, so a notice that finds another one playing still
  // scores.
  if (kNotices[i].points > 0) AddScore(kNotices[i].points);
  if (!NotificationIdle()) return;  // the new text stands without animation or sound
  if (ClipPlayer* anim = PlayerOf(notificationText.Get())) anim->Play("notification");
  if (SoundOn() && i < killSounds.size())
    if (SoundSource* source = OwnSource()) source->PlayOneShot(killSounds[i]);
}

// The payout runs on each call, not just at the last life; what follows the life check happens
// when none are left.
void GameMain::GameOver() {
  ShowInterstitialAd();
  const int32_t killed = AgentMovementController::Counter_HowManyInnocentPeopleKilledx;
  const int32_t saved = AgentMovementController::Counter_HowManyInnocentPeopleSavedAfterKilled;
  const int32_t innocents = InstantiateInicontPersons::numofInnocent;
  SetText(GameOverPanel_ZombieValue, std::to_string(ZombieValueScore));
  SetText(GameOverPanel_InnocentValue, std::to_string(killed) + " / " + std::to_string(innocents));
  const int32_t earned = ZombieValueScore + innocents - killed + saved;
  SetText(GameOverPanel_MoneyValue, std::to_string(earned));
  // Summed wide so a huge stored balance can't overflow; the cap then applies as usual.
  int64_t coins = int64_t{ps::CurrentAmountOfMoney.Get(0)} + earned;
  // The cap applies to the whole balance: 18 + 5 = 23 becomes 20, and a stored 50 also drops to
  // 20. A negative sum is kept.
  if (coins >= kCoinCap + 1) coins = kCoinCap;
  coins = std::max<int64_t>(coins, std::numeric_limits<int32_t>::min());
  ps::CurrentAmountOfMoney.Set(static_cast<int32_t>(coins));

  Log::Info("playerLife" + std::to_string(playerLife));
  --playerLife;
  Log::Info("playerLife" + std::to_string(playerLife));
  if (playerLife > 0) return;

  ps::WhichAccessoriesIsSelected.Set(0);
  // An empty string is written instead of deleting the key, so the keys exist afterwards.
  for (int i = 0; i < 4; ++i) Prefs::SetString(ps::ItemPurchasedKey("Acc", i), "");
  // Keeps later attacks from starting a second ending. The routine runs up to its first wait as
  // soon as it is started, so isGameOver is set by the time this method returns.
  if (isGameOver) return;
  if (!hitSounds.empty())
    if (SoundSource* source = OwnSource())
      source->PlayOneShot(
          hitSounds[static_cast<size_t>(Random::Range(0, static_cast<int>(hitSounds.size())))]);
  StartRoutine(GameOverRoutine());
}

Routine GameMain::GameOverRoutine() {
  isGameOver = true;
  GameTally::End(true);
  if (ps::max_kills.Get(0) < score) ps::max_kills.Set(score);
  if (SoundOn() && killSounds.size() > 4)
    if (SoundSource* source = OwnSource()) source->PlayOneShot(killSounds[4]);
  weapons::Holster();
  // Stays 0 without an end panel, clip player or clip state, and the wait below is then just 0.3
  // s.
  float showLength = 0;
  if (Panel* end = endPanel.Get()) {
    end->SetVisible(true);
    if (ClipPlayer* anim = PlayerOf(end)) {
      anim->Play("showpanel");
      if (ClipState* s = anim->State("showpanel")) showLength = s->Length();
    }
  }
  if (Panel* ingame = ingamePanel.Get()) {
    if (ClipPlayer* anim = PlayerOf(ingame)) anim->Play("hidepanel");
    ingame->SetInput(false);
  }
  // Time may stop only after this wait, which runs on scaled time and would never finish at scale
  // 0. A 0.5 s clip gives 0.8 s.
  co_await Wait(showLength + 0.3);
  Clock::SetTimeScale(0);
}

void GameMain::OnFrame() {
  if (!isGameOver) GameTally::playedSeconds += Clock::DeltaTime();  // 0 while paused
  SetText(InnocentKillCounterText,
          std::to_string(AgentMovementController::Counter_HowManyInnocentPeopleKilledx) + " / " +
              std::to_string(InstantiateInicontPersons::numofInnocent));
  const PlayerSettings& keys = PlayerOptions::Get();
  // A panel of its own over the play (settings, trophies) takes the back key itself.
  if (Input::GetKeyDown(keys.KeyOf("Pause")) && !OtherPanelShown()) {
    isPaused = !isPaused;
    SetPaused(isPaused);
  }
  if (Input::GetKeyDown(keys.KeyOf("MedicalGun"))) MedicalOrWeabons();
}

bool GameMain::Playing() const {
  if (isGameOver || paused_) return false;
  const Panel* ingame = ingamePanel.Get();
  if (!ingame || !ingame->Object().ActiveInHierarchy() || !ingame->InputOn()) return false;
  // A panel over the play: the pointer is the player's.
  for (const Ref<Panel>* own : {&pausePanel, &endPanel, &loadPanel})
    if (const Panel* p = own->Get(); p && p->Object().ActiveInHierarchy()) return false;
  return !OtherPanelShown();
}

// A shown panel counts unless it is one of the controller's four or sits somewhere below the
// in-game panel, which the walk up the parents finds out. Without an in-game panel there is no
// walk.
bool GameMain::OtherPanelShown() const {
  const Panel* ingame = ingamePanel.Get();
  for (const Ref<Panel>& ref : panels_) {
    const Panel* p = ref.Get();
    if (!p || !p->Object().ActiveInHierarchy()) continue;
    if (p == ingame || p == pausePanel.Get() || p == endPanel.Get() || p == loadPanel.Get())
      continue;
    bool insideIngame = false;
    for (const SceneObject* o = p->Object().Parent(); ingame && o && !insideIngame; o = o->Parent())
      insideIngame = o == &ingame->Object();
    if (!insideIngame) return true;
  }
  return false;
}

void GameMain::SetPaused(bool paused) {
  ShowInterstitialAd();
  // The back key's flag follows the panel buttons too, so the first press after RESUME pauses.
  isPaused = paused;
  // After the end, resuming must not restart the clock or bring the in-game panel back over the
  // end panel.
  if (isGameOver) return;
  paused_ = paused;
  weapons::SetActive(!paused);
  ShowPanel(pausePanel, paused);
  ShowPanel(ingamePanel, !paused);
  Clock::SetTimeScale(paused ? 0.0f : 1.0f);
  Audio::SetPaused(paused);
  if (SoundOn())
    if (SoundSource* click = clickSound.Get()) click->Play();
}

// The flag is class-wide and survives a scene load, while OnStart shows the weapon. If it was left
// true, the first switch in a new game shows the weapon again.
void GameMain::MedicalOrWeabons() {
  FPSInputController::isMedicalGun = !FPSInputController::isMedicalGun;
  Show(MainPlayerStuff, !FPSInputController::isMedicalGun);
  Show(MedicalStuff, FPSInputController::isMedicalGun);
}

void GameMain::RestartGame() {
  GameTally::End(false);
  // Pausing or the ending may have left the scale at 0, which would carry over into the next
  // scene.
  Clock::SetTimeScale(1);
  ShowInterstitialAd();
  ShowPanel(endPanel, false);
  ShowPanel(loadPanel, true);
  Scenes::Load("MenuScene");
}

void GameMain::Home() {
  GameTally::End(false);
  Clock::SetTimeScale(1);
  ShowInterstitialAd();
  Scenes::Load("MenuScene");
}

void GameMain::PersonalityButtonEvent2GOAch() {
  GameTally::End(false);
  Clock::SetTimeScale(1);
  Scenes::Load("ResultScene");
}

void GameMain::ExitGame() {
  GameTally::End(false);
  Clock::SetTimeScale(1);
  ShowInterstitialAd();
  ShowPanel(endPanel, false);
  ShowPanel(pausePanel, false);
  ShowPanel(loadPanel, true);
  Audio::SetPaused(false);
  Application::Quit();
}

void GameMain::ExitButtonEvent() {
  GameTally::End(false);
  Application::Quit();
}

void GameMain::OnAppQuit() {
  GameTally::End(false);
}

// Sound lists are reported by their length, and the static counters appear beside the instance's
// own fields.
void GameMain::Describe(Inspector& out) const {
  out.Field("ingamePanel", ingamePanel);
  out.Field("pausePanel", pausePanel);
  out.Field("endPanel", endPanel);
  out.Field("loadPanel", loadPanel);
  out.Field("InnocentKillCounterText", InnocentKillCounterText);
  out.Field("weatherFX", weatherFX);
  out.Field("rainFX", rainFX);
  out.Field("fireFX", fireFX);
  out.Field("notificationText", notificationText);
  out.Field("upgradeText", upgradeText);
  out.Field("killSounds", static_cast<int>(killSounds.size()));
  out.Field("hitSounds", static_cast<int>(hitSounds.size()));
  out.Field("clickSound", clickSound);
  out.Field("ShowSheild", ShowSheild);
  out.Field("GameOverPanel_ZombieValue", GameOverPanel_ZombieValue);
  out.Field("GameOverPanel_InnocentValue", GameOverPanel_InnocentValue);
  out.Field("GameOverPanel_MoneyValue", GameOverPanel_MoneyValue);
  out.Field("TotalScoreAllTimesText", TotalScoreAllTimesText);
  out.Field("MainPlayerStuff", MainPlayerStuff);
  out.Field("MedicalStuff", MedicalStuff);
  out.Field("minEnemiesCount", minEnemiesCount);
  out.Field("maxEnemiesCount", maxEnemiesCount);
  out.Field("avgSpeed", avgSpeed);
  out.Field("enemiesLeft", enemiesLeft);
  out.Field("waveGenerator", waveGenerator);
  out.Field("headshots", headshots);
  out.Field("hasBonusWeapon", hasBonusWeapon);
  out.Field("isPaused", isPaused);
  out.Field("isGameOver", isGameOver);
  out.Field("wave", wave);
  out.Field("score", score);
  out.Field("ZombieValueScore", ZombieValueScore);
  out.Field("TotalScoreAllTimes", TotalScoreAllTimes);
  out.Field("playerLife", playerLife);
}

}  // namespace ff
