#!/usr/bin/env bash
# Checks that headless runs load no window, GL, sound or web library: the window module (and with
# it SDL2, GL, X11, the sound libraries) loads when a window or a sound device opens, libcurl when
# the first web address is read. Usage: scripts/headless-libraries-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
game="$build/bin/fivefactor"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
unwanted='ff_window|SDL2|libGL|GLEW|libX11|libxcb|wayland|asound|pulse|curl|ssl|gnutls'

# check NAME ARGS...: one headless run, with the dynamic loader naming every library it loads.
check() {
  local name=$1 log="$out/$1.txt"
  shift
  LD_DEBUG=files "$game" "$@" --data-dir "$out/$name" >/dev/null 2>"$log" ||
    { tail -20 "$log"; echo "headless-libraries-check: the $name run failed"; exit 1; }
  # The loader's own report is there (else the check below would pass on nothing).
  grep -q 'file=libstdc++' "$log" || { echo "headless-libraries-check: no loader report"; exit 1; }
  local loaded
  loaded=$(grep -oE "file=[^ ]*($unwanted)[^ ]*" "$log" | sort -u | tr '\n' ' ' || true)
  [ -z "$loaded" ] || { echo "headless-libraries-check: the $name run loaded $loaded"; exit 1; }
  echo "headless-libraries-check: the $name run loads no window, sound or web library"
}
check splash --headless --frames 60
check play --headless --scene GameScene --frames 120 --seed 7
check benchmark --headless --scene GameScene --bench-zombies 30 --bench-bullets 10 --frames 120 --seed 7
