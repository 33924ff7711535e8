#pragma once
#include "app/options.h"

namespace ff {
// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);
}  // namespace ff
