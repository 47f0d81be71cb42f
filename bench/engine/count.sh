#!/usr/bin/env bash
# Counts the engine's render cost under callgrind for every engine_count case
# and prints each figure with its unit (instructions per voice per output
# sample, or per output sample where no voice or several sine voices play)
# and the case's output hash, which an optimisation must leave as it is; then
# the differences the targets name: sine-muted and sine over idle, one more
# sine voice (sine9 - sine8), alg1-moving / alg1 and moving / six.
#   bench/engine/count.sh [build dir] [plain] [case...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
MODE="${2:-}"
shift $(( $# > 2 ? 2 : $# ))
CASES=("$@")
[ ${#CASES[@]} -gt 0 ] || CASES=(alg1 alg1-8 alg1-1 alg32 alg1-moving sine-muted idle idle-fx4 alg1-fx4
  six moving sine sine8 sine9 fx4 loop filter mixed)
BIN="$BUILD/out/bin/engine_count"
[ -x "$BIN" ] || { echo "count.sh: $BIN was not built" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "count.sh: valgrind is not installed" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
declare -A per
for c in "${CASES[@]}"; do
  # (engine_count fails when the audio path allocated after the first block.)
  out=$(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$WORK/$c.out" "$BIN" "$c" 0 $MODE 2>/dev/null) ||
    { echo "count.sh: $c failed or allocated: $out" >&2; exit 1; }
  total=$(awk '/^totals:/ {print $2}' "$WORK/$c.out")
  divisor=$(sed -n 's/.*divide instructions by \([0-9]*\).*/\1/p' <<<"$out")
  unit=$(sed -n 's/.* for \(instructions per [a-z ]*\) (.*/\1/p' <<<"$out")
  hash=$(sed -n 's/.*output hash \([0-9a-f]*\).*/\1/p' <<<"$out")
  allocs=$(sed -n 's/.*; \([0-9]*\) allocations after the first block.*/\1/p' <<<"$out")
  per[$c]=$(awk -v t="$total" -v d="$divisor" 'BEGIN {printf "%.1f", t / d}')
  printf '%-12s %8s %s  (%s / %s; output hash %s; %s allocations after the first block)\n' "$c" "${per[$c]}" "$unit" \
    "$total" "$divisor" "$hash" "$allocs"
done
# The differences whose cases ran.
have() { for k in "$@"; do [ -n "${per[$k]:-}" ] || return 1; done; }
have sine-muted idle && awk -v s="${per[sine-muted]}" -v i="${per[idle]}" \
  'BEGIN {printf "sine-muted over idle: %.1f instructions per output sample\n", s - i}'
have sine idle && awk -v s="${per[sine]}" -v i="${per[idle]}" \
  'BEGIN {printf "sine over idle: %.1f instructions per output sample\n", s - i}'
have sine8 sine9 && awk -v a="${per[sine8]}" -v b="${per[sine9]}" \
  'BEGIN {printf "one more sine voice (sine9 - sine8): %.1f instructions per output sample\n", b - a}'
have alg1 alg1-moving && awk -v a="${per[alg1]}" -v m="${per[alg1-moving]}" 'BEGIN {printf "alg1-moving / alg1: %.2f\n", m / a}'
have six moving && awk -v a="${per[six]}" -v m="${per[moving]}" 'BEGIN {printf "moving / six: %.2f\n", m / a}'
exit 0
