#!/usr/bin/env bash
# Side by side in one run: the peer engine's workload, the game's "GameScene" benchmark and the
# peer scene of our own (--bench-scene peer), at each zombie count; prints the median of RUNS runs
# of user+system CPU seconds and of peak memory (KiB) for each, and the ratios to the peer.
#   bench/compare_with_peer.sh [build/bin/fivefactor] [zombie counts...]
# Needs godot3-server (apt-get install godot3-server) and the peer project next to the checkout
# (PEER=path/to/godot_play_workload to point elsewhere).
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/bin/fivefactor}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(30 300)
peer=${PEER:-../shared/peer_bench/godot_play_workload}
runs=${RUNS:-3}
frames=${FRAMES:-3600}

# Prints "cpu_seconds peak_kib" of one run of the command: user + system CPU to the millisecond
# (bash's own timing; /usr/bin/time prints hundredths only, a tenth of the 30-zombie figure) and
# /usr/bin/time's peak memory.
measure() {
  local TIMEFORMAT='%3U %3S' cpu
  cpu=$( { time /usr/bin/time -o "/tmp/ff_rss_$$" -f '%M' "$@" >/dev/null 2>&1; } 2>&1)
  awk -v cpu="$cpu" -v rss="$(tail -1 "/tmp/ff_rss_$$")" \
    'BEGIN { split(cpu, t, " "); printf "%.3f %d\n", t[1] + t[2], rss }'
  rm -f "/tmp/ff_rss_$$"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for z in "${counts[@]}"; do
  : > /tmp/ff_peer_$$ ; : > /tmp/ff_game_$$ ; : > /tmp/ff_own_$$
  for _ in $(seq "$runs"); do
    # Interleaved, so the three see the same load on a shared machine.
    measure godot3-server --path "$peer" --fixed-fps 60 -- --frames="$frames" --zombies="$z" >> /tmp/ff_peer_$$
    measure "$game" --headless --scene GameScene --bench-zombies "$z" --bench-bullets 10 --frames "$frames" \
      --seed 7 --data-dir "$(mktemp -d)" >> /tmp/ff_game_$$
    measure "$game" --headless --bench-scene peer --bench-zombies "$z" --bench-bullets 10 --frames "$frames" \
      --seed 7 --data-dir "$(mktemp -d)" >> /tmp/ff_own_$$
  done
  pc=$(cut -d' ' -f1 /tmp/ff_peer_$$ | median); pm=$(cut -d' ' -f2 /tmp/ff_peer_$$ | median)
  gc=$(cut -d' ' -f1 /tmp/ff_game_$$ | median); gm=$(cut -d' ' -f2 /tmp/ff_game_$$ | median)
  oc=$(cut -d' ' -f1 /tmp/ff_own_$$ | median); om=$(cut -d' ' -f2 /tmp/ff_own_$$ | median)
  awk -v z="$z" -v pc="$pc" -v pm="$pm" -v gc="$gc" -v gm="$gm" -v oc="$oc" -v om="$om" 'BEGIN {
    printf "zombies=%d peer: %.3fs %dKiB | GameScene: %.3fs %dKiB (%.2fx less CPU, %.2fx less memory) | peer scene: %.3fs %dKiB (%.2fx less CPU)\n",
      z, pc, pm, gc, gm, pc / gc, pm / gm, oc, om, (oc > 0 ? pc / oc : 0) }'
  rm -f /tmp/ff_peer_$$ /tmp/ff_game_$$ /tmp/ff_own_$$
done
