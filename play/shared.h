#pragma once
// Values and hooks the play scene shares with the menus: the service hooks (adverts and the
// leaderboard) that skip when no serving object exists, and the weapon operations the play
// controller relies on. The class-wide counters live on their owner classes (GameMain,
// WaveGenerator, AgentMovementController, InstantiateInicontPersons, FPSInputController,
// ForceFieldArea).
#include <cstdint>

#include "platform/core/ref.h"

namespace ff {

class Gun;

// Served by the advertising controller, which records itself in AdvertHooks::inst when it comes
// to life and stays for the whole run.
class AdvertServer {
 public:
  virtual ~AdvertServer() = default;
  virtual void ShowInterstitialAd() = 0;
  virtual void ShowRewardedAd() = 0;
};

// Served by the leaderboard manager, recorded in LeaderboardHooks::inst.
class LeaderboardServer {
 public:
  virtual ~LeaderboardServer() = default;
  virtual void AddScoreToLeaderBoard(int32_t score) = 0;
};

struct AdvertHooks {
  static Ref<AdvertServer> inst;
  // Raised by a caller just before ShowRewardedAd(): the next earned reward grants the coins.
  static bool AddCoinsByAds_MainMenu;
};

struct LeaderboardHooks {
  static Ref<LeaderboardServer> inst;
};

// Each call carries on at once; without a serving object it is skipped.
void ShowInterstitialAd();
void ShowRewardedAd();
void AddScoreToLeaderBoard(int32_t score);

// Weapon operations. A scene without a gun skips them.
namespace weapons {
Gun* FindActiveGun();             // the gun in hand, or none
void SetActive(bool active);      // while clear the gun does not fire
void SetSemiAuto(bool semiAuto);  // fires without a bolt action between shots
void Holster();                   // puts the gun away
}  // namespace weapons

}  // namespace ff
