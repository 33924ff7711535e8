#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh              the normal build
#   scripts/test.sh --sanitize   the same tests under AddressSanitizer + UndefinedBehaviorSanitizer
#                                (clang, in build-sanitize, which scripts/fuzz.sh shares)
# With CI set, the normal build is optimised as a packager's (-O3) and leaves out debug information.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  dir=$(scripts/configure-sanitized.sh)
  cmake --build "$dir" -j"$(nproc)"
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=build
  if [ -n "${CI:-}" ]; then
    # A packager's optimisation (Release: -O3), so the tests run what ships and its warnings fail
    # here; no debug information, which keeps a run on a small machine short.
    scripts/build.sh "$dir" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O3 -DNDEBUG"
  else
    scripts/build.sh "$dir"
  fi
fi
ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure --timeout 300
