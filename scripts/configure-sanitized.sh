#!/usr/bin/env bash
# Configures build-sanitize: clang with AddressSanitizer and UndefinedBehaviorSanitizer, coverage
# hooks for the libFuzzer targets, the tests and the fuzzers in one tree, so the sanitized code
# compiles once for both (scripts/test.sh --sanitize runs the tests, scripts/fuzz.sh the fuzzers).
# Prints the folder's name.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-sanitize
# -fno-sanitize=function: with coverage hooks clang 14 cannot assemble its checks on some inline
# functions ("Cannot represent a difference across sections"). Outside a fuzzer the hooks are the
# sanitizer runtime's no-ops.
flags="-O1 -g1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer"
# FF_WERROR=OFF: warnings are the gcc builds' business (scripts/test.sh), and clang warns where gcc
# does not.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DFF_FUZZ=ON -DFF_TESTS=ON -DFF_BENCH=OFF -DFF_WERROR=OFF > "$dir.cmake.log" 2>&1 || { cat "$dir.cmake.log" >&2; exit 1; }
echo "$dir"
