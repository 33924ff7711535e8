#pragma once
#include "app/options.h"

#include <functional>

namespace ff {
class Engine;
// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);
// The windowed game on a set-up engine whose first scene is requested (app/window_runner.cpp).
int RunWindowed(Engine& engine, const Options& options);
// Answers driver commands from the options' input, stepping with step; returns the exit code.
int RunDriven(const Options& options, const std::function<void()>& step);
// An interrupt or terminate signal arrived.
bool Interrupted();
}  // namespace ff
