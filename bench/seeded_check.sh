#!/usr/bin/env bash
# Behaviour check for speed work: seeded benchmark runs whose kills, shots and end-state hash
# (BenchReport::state: every object's name, switches and pose in scene order, and the log) must
# not move. Prints one line per run; with --check compares them with bench/seeded_reference.txt.
#   bench/seeded_check.sh [--check] [build/bin/fivefactor]
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
game=${1:-build/bin/fivefactor}
run() {
  local scene=$1 z=$2 frames=$3 dir
  dir=$(mktemp -d)
  local args=(--headless --bench-zombies "$z" --bench-bullets 10 --frames "$frames" --seed 7 --data-dir "$dir")
  if [ "$scene" = peer ]; then args+=(--bench-scene peer); else args+=(--scene GameScene); fi
  echo "$scene zombies=$z frames=$frames" \
    "$("$game" "${args[@]}" | grep -oE '(fired|kills|hits|state)=[0-9a-f]+' | tr '\n' ' ' | sed 's/ $//')"
  rm -rf "$dir"
}
out=$(for scene in GameScene peer; do for z in 30 300; do for f in 600 3600; do run "$scene" "$z" "$f"; done; done; done)
echo "$out"
if [ $check = 1 ]; then
  if diff <(echo "$out") bench/seeded_reference.txt; then echo "seeded runs: as the reference"; else
    echo "seeded runs differ from bench/seeded_reference.txt: behaviour changed" >&2; exit 1; fi
fi
