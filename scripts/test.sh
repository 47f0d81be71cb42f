#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: first the normal
# RelWithDebInfo build, then the same tests under AddressSanitizer and UBSan.
# Ends with how long each step took and the slowest tests of each pass.
set -euo pipefail
source "$(dirname "$0")/env.sh"

summary() {
  local rc=$?
  echo
  kyv_print_timings
  # A compile that runs out of disk or memory fails like a broken unit: a
  # failed run says how much of both was left at its end.
  if [ "$rc" != 0 ]; then
    echo "Disk and memory at the end:"
    df -h "$KYV_ROOT" | sed 's/^/  /'
    grep -E '^(MemTotal|MemAvailable):' /proc/meminfo | sed 's/^/  /'
  fi
  for dir in "$KYV_ROOT/build" "$KYV_ROOT/build-asan"; do
    reports=()
    for r in "$dir/ctest-junit.xml" "$dir/ctest-gui-junit.xml"; do [ -f "$r" ] && reports+=("$r"); done
    [ ${#reports[@]} -gt 0 ] && python3 "$KYV_ROOT/scripts/slowest_tests.py" --top 15 "${reports[@]}"
  done
  return $rc
}
trap summary EXIT
# Reports of an earlier run must not pass for this one's.
for dir in "$KYV_ROOT/build" "$KYV_ROOT/build-asan"; do
  rm -f "$dir/ctest-junit.xml" "$dir/ctest-gui-junit.xml"
done

# The tests that drive the editor with real X input ("host-gui", each on an X
# server of its own) run after the rest, a few at a time, on a quiet machine.
gui_jobs="${KYV_GUI_TEST_JOBS:-6}"
# run_tests LABEL DIR [JOBS]: both runs of the test tree DIR, timed under
# LABEL, the first with JOBS tests at once (default KYV_JOBS).
run_tests() {
  local label="$1" dir="$2" jobs="${3:-$KYV_JOBS}"
  kyv_timed "$label" ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 -LE host-gui \
    --output-junit "$dir/ctest-junit.xml"
  kyv_timed "$label, editor by X input" ctest --test-dir "$dir" --output-on-failure -j "$gui_jobs" --timeout 900 \
    -L host-gui --output-junit "$dir/ctest-gui-junit.xml"
}

kyv_timed "setup" bash "$KYV_ROOT/scripts/setup.sh"

# The three build trees of a full run take about 57 GB (build/ 18, build-asan/
# 38, build-tsan-files/ 1), the compiler cache up to 20 GB more.
avail_kb=$(df -Pk "$KYV_ROOT" | awk 'NR == 2 { print $4 }')
if [ "${avail_kb:-0}" -lt $((57 * 1024 * 1024)) ]; then
  echo "test.sh: only $((avail_kb / 1024 / 1024)) GB free on the disk of $KYV_ROOT; a full run needs about 57 GB" \
    "for its build trees (and up to 20 GB for the compiler cache)" >&2
fi

# The tree is kept in the project's .clang-format style: a file that would be
# reformatted fails the run before anything builds.
kyv_timed "format check" bash "$KYV_ROOT/scripts/check-format.sh"

kyv_timed "build" kyv_build "$KYV_ROOT/build"
# The fuzzers' instrumented tree is a second build of our code. Built here,
# before any test runs, its compile jobs never take the memory and cores of the
# tests beside them (the tree's setup test then finds nothing left to build).
if ninja -C "$KYV_ROOT/build" -t targets all 2>/dev/null | grep '^kyv_fuzz_tree:' >/dev/null; then
  kyv_timed "build (fuzz tree)" cmake --build "$KYV_ROOT/build" --target kyv_fuzz_tree
fi
run_tests "ctest" "$KYV_ROOT/build"

if [ "${KYV_SKIP_SANITIZERS:-0}" != "1" ]; then
  # A sanitizer compile takes more memory than a plain one (up to 1.2 GB for a
  # toolkit unit, even at -O1 with line tables only): fewer run at once unless
  # KYV_JOBS is given. The sanitizer tree has no benchmarks. A sanitized test
  # program can take well over a gigabyte too (shadow memory, the quarantine):
  # as many tests run at once as memory holds, so none is killed.
  asan_jobs="$KYV_BUILD_JOBS"
  asan_links="$KYV_LINK_JOBS"
  asan_test_jobs="$KYV_JOBS"
  if [ -z "${KYV_JOBS_GIVEN:-}" ]; then
    jobs=$(kyv_jobs_for 1048576 "$KYV_JOBS")
    links=$(kyv_jobs_for 4194304 "$KYV_JOBS")
    [ "$jobs" -lt "$asan_jobs" ] && asan_jobs="$jobs"
    [ "$links" -lt "$asan_links" ] && asan_links="$links"
    asan_test_jobs=$(kyv_jobs_for 1258291 "$KYV_JOBS")
  fi
  # The quick ThreadSanitizer checks first: a few files instrumented in a tree
  # of their own (the whole-tree run, scripts/tsan.sh, takes an hour). The log
  # then ends with the sanitized pass's own test results.
  kyv_timed "ThreadSanitizer (quick)" bash "$KYV_ROOT/scripts/tsan.sh" quick
  KYV_BUILD_JOBS="$asan_jobs" KYV_LINK_JOBS="$asan_links" \
    kyv_timed "build (sanitizers)" kyv_build "$KYV_ROOT/build-asan" -DENABLE_SANITIZERS=ON \
      -DKYV_BUILD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tests "ctest (sanitizers)" "$KYV_ROOT/build-asan" "$asan_test_jobs"
fi
echo "All tests passed."
