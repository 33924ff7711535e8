#pragma once
// The game's benchmark mode: --bench-zombies N holds exactly N zombies walking on the field of
// "GameScene" (a zombie that reaches the end of its path is replaced at once; lives and waves do
// not end the run), for --frames F fixed frames, then prints one line of timings. With
// --bench-bullets B the player's view fires B bullets a second at random zombies as well.
#include <cstdint>
#include <string>

namespace ff {
class Runner;

struct BenchReport {
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long peakMemoryKiB = 0;
  int64_t frames = 0;
  int zombies = 0;
  int bulletsPerSecond = 0;  // --bench-bullets: fired from the player's view at random zombies
  int bulletsFired = 0;
  int kills = 0;
  int hits = -1;  // the peer scene: walkers struck (each once a ray); -1: not counted
  // A hash of the scene at the end (every object's name, switches and pose, in scene order) and
  // of the log: two runs with the same seed must print the same one, or behaviour changed.
  uint64_t state = 0;
  std::string Line() const;
};

// The state hash of the current engine's scene and log (BenchReport::state).
uint64_t SceneStateHash();

// Opens "GameScene" in the current engine (scenes registered) and holds `zombies` zombies walking.
void StartZombieField(int zombies);

// Runs the benchmark in the current engine (the scenes registered); returns its report.
// With bulletsPerSecond above 0, that many bullets a second leave the player's view, each at a
// random zombie, through the bullet kit; killed zombies are replaced.
BenchReport RunZombieBench(Runner& runner, int zombies, int64_t frames, int bulletsPerSecond = 0);

// --bench-scene peer: exactly the work of the peer engine's workload (bench/README.md), on the
// engine alone: `zombies` walkers on four waypoint paths with a looping four-bone walk clip and
// smooth turning, 18 trigger capsules, bulletsPerSecond bullets that collect every collider along
// their ray each frame (two hits kill; a killed walker is replaced at once). Needs no scene.
BenchReport RunPeerBench(Runner& runner, int zombies, int64_t frames, int bulletsPerSecond);

}  // namespace ff
