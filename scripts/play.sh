#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled server and plays the game.
# Options after the script name go to the game (e.g. --headless, --scene GameScene).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
server_pid=""
if [ -x build/bin/fivefactor-server ]; then
  mkdir -p "${XDG_DATA_HOME:-$HOME/.local/share}/fivefactor-server"
  build/bin/fivefactor-server --data-dir "${XDG_DATA_HOME:-$HOME/.local/share}/fivefactor-server" &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true' EXIT
fi
build/bin/fivefactor "$@"
