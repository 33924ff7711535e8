#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a fixed time from its seed corpus.
#   scripts/fuzz.sh [seconds per target, default 20] [target...]
# Findings (crash-*, leak-*, timeout-* files) are left in build-sanitize/findings/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(driver_line_fuzz settings_file_fuzz form_body_fuzz request_fuzz)
dir=$(scripts/configure-sanitized.sh)
cmake --build "$dir" -j"${FF_JOBS:-$(nproc)}" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  corpus="fuzz/corpus/${t%_fuzz}"
  work="$dir/corpus/$t"          # what the run finds is kept out of the tree
  findings="$dir/findings/$t"
  mkdir -p "$work" "$findings"
  echo "== $t: ${seconds}s"
  if ! "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$findings/" -print_final_stats=1 -close_fd_mask=1 "$work" "$corpus" \
      > "$findings/log.txt" 2>&1; then
    echo "!! $t found a fault:"; tail -60 "$findings/log.txt"; status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$findings/log.txt" | tr '\n' ' '; echo
  fi
done
exit $status
