#pragma once
// The game's benchmark mode: --bench-zombies N holds exactly N zombies walking on the field of
// "GameScene" (a zombie that reaches the end of its path is replaced at once; lives and waves do
// not end the run), for --frames F frames of 1/60 s, then prints one line of timings.
#include <cstdint>
#include <string>

namespace ff {

struct BenchReport {
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long peakMemoryKiB = 0;
  int64_t frames = 0;
  int zombies = 0;
  std::string Line() const;
};

// Opens "GameScene" in the current engine (scenes registered) and holds `zombies` zombies walking.
void StartZombieField(int zombies);

// Runs the benchmark in the current engine (the scenes registered); returns its report.
BenchReport RunZombieBench(int zombies, int64_t frames);

}  // namespace ff
