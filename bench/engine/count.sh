#!/usr/bin/env bash
# Counts the engine's render cost under callgrind for every engine_count case
# and prints instructions per voice per output sample (per output sample for
# idle, sine, sine8 and sine9; sine's cost over idle, and one more sine voice
# as sine9 minus sine8, both with the rate converter running) with each case's output
# hash, which an optimisation must leave as it is.
#   bench/engine/count.sh [build dir] [plain]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
MODE="${2:-}"
BIN="$BUILD/out/bin/engine_count"
[ -x "$BIN" ] || { echo "count.sh: $BIN was not built" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "count.sh: valgrind is not installed" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
declare -A per
for c in six moving sine sine8 sine9 idle fx4 loop filter mixed; do
  out=$(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$WORK/$c.out" "$BIN" "$c" 300 $MODE 2>/dev/null)
  total=$(awk '/^totals:/ {print $2}' "$WORK/$c.out")
  divisor=$(sed -n 's/.*divide instructions by \([0-9]*\).*/\1/p' <<<"$out")
  hash=$(sed -n 's/.*output hash \([0-9a-f]*\).*/\1/p' <<<"$out")
  per[$c]=$(awk -v t="$total" -v d="$divisor" 'BEGIN {printf "%.1f", t / d}')
  printf '%-7s %8s  (%s instructions / %s; output hash %s)\n' "$c" "${per[$c]}" "$total" "$divisor" "$hash"
done
awk -v s="${per[sine]}" -v i="${per[idle]}" -v six="${per[six]}" -v m="${per[moving]}" \
  -v s8="${per[sine8]}" -v s9="${per[sine9]}" \
  'BEGIN {printf "sine over idle %.1f per output sample; one more sine voice (sine9 - sine8) %.1f; moving / six %.2f\n", s - i, s9 - s8, m / six}'
