#pragma once
// For the scenario tests: runs the built fivefactor program under the driver.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ff::testing {

// The program under test: $FF_GAME, else the one this build made.
inline const char* GamePath() {
  const char* env = std::getenv("FF_GAME");
  return env ? env : FF_GAME_PATH;
}

// Runs the program headless with `options` (e.g. "--seed 5 --scene GameScene") and the commands on
// a file, in a data folder of its own that is removed afterwards; returns one answer per line.
// A crash or a non-zero exit fails the calling test.
inline std::vector<nlohmann::json> DriveProgram(const std::string& options, const std::vector<nlohmann::json>& commands,
                                                const std::string& tag) {
  const std::string base = ::testing::TempDir() + "ff-scenario-" + tag + "-" + std::to_string(::getpid());
  {
    std::ofstream in(base + ".in");
    for (const nlohmann::json& c : commands) in << c.dump() << "\n";
  }
  const std::string cmd =
      std::string(GamePath()) + " --headless " + options + " --data-dir " + base + " --drive " + base + ".in";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::vector<nlohmann::json> answers;
  std::string line;
  char buf[1 << 16];
  while (p && std::fgets(buf, sizeof buf, p)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      answers.push_back(nlohmann::json::parse(line));
      line.clear();
    }
  }
  const int status = p ? ::pclose(p) : -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program crashed or failed";
  std::remove((base + ".in").c_str());
  EXPECT_EQ(std::system(("rm -rf '" + base + "'").c_str()), 0);
  return answers;
}

}  // namespace ff::testing
