#!/usr/bin/env bash
# Runs the windowed benchmark briefly under Xvfb (Mesa's software renderer) and checks its two
# lines: the benchmark's own, and the window's with frames per second and the simulation's share
# of the frame over the frames after the warm-up. Usage: scripts/ci-window-bench-check.sh
# [BUILD_DIR]. Exits 77 (a skip for CTest) only when no X server can be started here.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
game="$build/bin/fivefactor"
command -v xvfb-run >/dev/null || { echo "ci-window-bench-check: no xvfb-run"; exit 77; }
[ -x "$game" ] || { echo "ci-window-bench-check: no game at $game"; exit 1; }
if ! xvfb-run -a -s '-screen 0 1280x720x24' true 2>/dev/null; then
  echo "ci-window-bench-check: no X server can be started"
  exit 77
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export XDG_CONFIG_HOME="$out/config"
fail() {
  echo "ci-window-bench-check: $1"
  cat "$out/log.txt"
  exit 1
}
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' "$game" --window --size 640x360 \
  --scene GameScene --bench-zombies 5 --frames 40 --seed 7 --mute --data-dir "$out/data" \
  >"$out/log.txt" 2>&1 || fail "the windowed benchmark failed"
grep -q '^bench zombies=5 frames=40 ' "$out/log.txt" || fail "no benchmark line for 40 frames"
line="$(grep '^bench-window ' "$out/log.txt")" || fail "no window line"
# 40 frames: half of them warm up, the other half are measured, in a window of the asked size.
grep -q 'size=640x360 measured_frames=20 warm_up=20 ' <<<"$line" || fail "wrong frames or size"
value() { grep -o " $1=[0-9.]*" <<<"$line" | cut -d= -f2; }
awk -v fps="$(value fps)" -v share="$(value sim_share)" -v draws="$(value draws)" \
  'BEGIN { exit !(fps > 0 && share >= 0 && share <= 100 && draws > 0) }' ||
  fail "implausible figures"
grep -q 'renderer="[^"]\+"' <<<"$line" || fail "no renderer named"
# A headless run of the same benchmark has no window to measure.
"$game" --headless --scene GameScene --bench-zombies 5 --frames 40 --seed 7 \
  --data-dir "$out/headless" >"$out/headless.txt" 2>&1 || fail "the headless benchmark failed"
! grep -q '^bench-window' "$out/headless.txt" || fail "a headless run printed a window line"
echo "ci-window-bench-check: $line"
