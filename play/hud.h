#pragma once
// The in-game HUD: reads the game's values every frame and sets its texts and images — lives
// with the shield's share, this game's score, the wave with a banner when one starts, the gun's
// cartridges, magazines and cycle — and shows the short cues: a hit marker on every hit (another
// for a headshot), a kill cue, a red flash and an edge marker towards the attacker when a life is
// lost, a warning when a zombie reaches the persons, a message when a protected person is hit or
// lost. At the end it fills the end panel's added values (best score, wave reached, time survived,
// accuracy). It hides the crosshair while a panel is over the play.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math.h"

namespace ff {

class GameMain;
class Gun;
class GunHanddle;
class Image;
class Text;

// What the play reports for the HUD's cues: counters raised where things happen and read as
// changes, so no part needs a reference to the HUD. Class-wide, they only count up.
struct PlayFeedback {
  static int64_t shotsFired;          // shots the guns fired
  static int64_t shotsThatHit;        // shots whose bullet struck a living zombie
  static int64_t hits, headshotHits;  // strikes on living zombies (one shot may strike several)
  static int64_t kills, headshotKills;
  static int64_t arrivals;     // zombies that reached the persons and began to attack
  static int64_t personsHit;   // protected or innocent persons struck by a bullet
  static int64_t personsLost;  // protected persons a zombie reached
  static Vec3 lastAttacker;    // where the zombie whose attack landed last stood

  // A bullet struck a living zombie; several strikes of one bullet count as one shot that hit.
  static void NoteHit(SceneObject& bullet, bool headshot);
  static void NoteKill(bool headshot);
};

// "m:ss" for a time in seconds (negative counts as 0).
std::string FormatSurvived(double seconds);
// Accuracy in whole percent of shots that hit, "-" when nothing was fired.
std::string FormatAccuracy(int64_t shots, int64_t shotsThatHit);

class PlayHud : public Component {
 public:
  // Scene references (any may be missing).
  Ref<Text> livesText, scoreText, waveText, ammoText;
  Ref<Text> waveBanner, killCue, barricadeWarning, personMessage;
  Ref<SceneObject> hitMarker, headshotMarker;
  Ref<Image> damageFlash;                     // a full-screen red image whose opacity fades
  std::vector<Ref<SceneObject>> edgeMarkers;  // left, right, ahead: towards the last attacker
  Ref<Text> bestScoreValue, waveReachedValue, timeSurvivedValue, accuracyValue;  // end panel

  // How long each cue shows, in seconds of game time.
  float hitMarkerSeconds = 0.25f, headshotMarkerSeconds = 0.45f, killCueSeconds = 0.8f;
  float damageFlashSeconds = 0.6f, edgeMarkerSeconds = 1.5f, waveBannerSeconds = 2.5f;
  float warningSeconds = 2.5f, messageSeconds = 2.5f;
  float damageFlashOpacity = 0.45f;

  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void Describe(Inspector& out) const override;

 private:
  struct Counts {
    int64_t hits = 0, headshotHits = 0, kills = 0, headshotKills = 0, arrivals = 0, personsHit = 0,
            personsLost = 0;
    int32_t lives = 0, wave = 0;
  };
  Counts Now() const;
  void StartCues(const Counts& now);
  void ShowCues();
  void ShowValues();
  void FillEndPanel();
  Gun* GunInHand() const;
  int EdgeTowards(Vec3 point) const;  // index into edgeMarkers

  Ref<GameMain> game_;
  Ref<GunHanddle> handler_;
  Ref<Gun> gun_;  // without a handler, the gun found when the scene opened
  Counts last_;
  int32_t scoreAtStart_ = 0;
  int64_t shotsAtStart_ = 0, shotsHitAtStart_ = 0;
  double startTime_ = 0;
  bool endFilled_ = false;
  // Game time until which each cue shows.
  double hitUntil_ = -1, headshotUntil_ = -1, killUntil_ = -1, flashUntil_ = -1, edgeUntil_ = -1;
  double bannerUntil_ = -1, warningUntil_ = -1, messageUntil_ = -1;
  int edge_ = 2;
  std::string
      lastText_[4];  // the values last written (lives, score, wave, ammo): no rewrite per frame
  std::string texts_[4];  // where they are made, kept so that their storage is reused
  // What the value texts are made of, as last made: unchanged values are not formatted again.
  struct Values {
    int32_t lives = 0, score = 0, wave = 0;
    bool medical = false, gun = false;
    int32_t ammoIn = 0, ammoMax = 0, magazines = 0, gunState = 0;
    bool operator==(const Values&) const = default;
  };
  std::optional<Values> shown_;
};

}  // namespace ff
