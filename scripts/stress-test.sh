#!/usr/bin/env bash
# Runs one test many times, several copies at once, to find the ones that pass
# only on a quiet machine:
#   scripts/stress-test.sh TEST_FILTER N PARALLEL [PROGRAM]
# TEST_FILTER is a --gtest_filter pattern; PROGRAM is the test program (by
# default the one in build/out/bin that lists a test of that filter). Every run
# is a process of its own with folders of its own: a temporary one (its HOME,
# KYV_TEST_TMP and KYV_PNG_DIR) and a test home of its own in the build tree
# (KYV_TEST_HOME_SUFFIX; copies of one test would share the one ctest gives
# it), both removed after a run that passed; the output of a failed run is
# kept in the folder named at the end. STRESS_WRAP, when set, is put before
# each run's command (for example "tests/support/xvfb.sh private" for a test
# that needs an X server of its own). Prints the passes and fails; exits 1
# when any run failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 TEST_FILTER N PARALLEL [PROGRAM]" >&2
  exit 2
fi
filter="$1" runs="$2" parallel="$3" program="${4:-}"
case "$runs$parallel" in *[!0-9]*)
  echo "$0: N and PARALLEL are counts" >&2
  exit 2
  ;;
esac
if [ -z "$program" ]; then
  for candidate in "$root"/build/out/bin/*_tests; do
    [ -x "$candidate" ] || continue
    if "$candidate" --gtest_list_tests --gtest_filter="$filter" 2>/dev/null | grep -q '^  '; then
      program="$candidate"
      break
    fi
  done
  if [ -z "$program" ]; then
    echo "$0: no program in $root/build/out/bin lists a test matching '$filter'" >&2
    exit 2
  fi
fi
count=$("$program" --gtest_list_tests --gtest_filter="$filter" | grep -c '^  ' || true)
if [ "$count" = 0 ]; then
  echo "$0: $program has no test matching '$filter'" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kyv-stress.XXXXXX")
echo "$program --gtest_filter=$filter ($count tests): $runs runs, $parallel at once; logs in $work"
suffix="stress-$(basename "$work")"
export filter program work suffix root
# One run: its own folders, its exit status in a file, its output kept on failure.
run_one() {
  local n="$1" dir="$work/run-$1" rc=0
  mkdir -p "$dir/tmp" "$dir/png"
  # shellcheck disable=SC2086 # STRESS_WRAP is a command and its words
  HOME="$dir" TMPDIR="$dir/tmp" KYV_TEST_TMP="$dir/tmp" KYV_PNG_DIR="$dir/png" KYV_TEST_HOME_SUFFIX="$suffix-$n" \
    ${STRESS_WRAP:-} "$program" --gtest_filter="$filter" >"$dir/log" 2>&1 || rc=$?
  rm -rf "$root"/build/testhome/*/"$suffix-$n"
  if [ "$rc" = 0 ]; then
    rm -rf "$dir"
    echo pass >"$work/result-$n"
  else
    rm -rf "$dir/tmp"
    echo "fail $rc" >"$work/result-$n"
  fi
}
export -f run_one
start=$(date +%s)
seq 1 "$runs" | xargs -P "$parallel" -I{} bash -c 'run_one {}'
passes=$(cat "$work"/result-* 2>/dev/null | grep -c '^pass' || true)
fails=$((runs - passes))
echo "passes $passes of $runs, fails $fails ($parallel at once, $(($(date +%s) - start)) s)"
if [ "$fails" -gt 0 ]; then
  for dir in "$work"/run-*; do
    [ -d "$dir" ] || continue
    echo "--- $(basename "$dir"): $(cat "$work/result-${dir##*/run-}")"
    grep -E 'Failure|FAILED|Expected|Which is|Value of|silent|error' "$dir/log" | head -n 12 || true
  done
  exit 1
fi
rm -rf "$work"
