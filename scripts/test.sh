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
  for dir in "$KYV_ROOT/build" "$KYV_ROOT/build-asan"; do
    [ -f "$dir/ctest-junit.xml" ] && python3 "$KYV_ROOT/scripts/slowest_tests.py" "$dir/ctest-junit.xml" 15
  done
  return $rc
}
trap summary EXIT
# Reports of an earlier run must not pass for this one's.
rm -f "$KYV_ROOT/build/ctest-junit.xml" "$KYV_ROOT/build-asan/ctest-junit.xml"

kyv_timed "setup" bash "$KYV_ROOT/scripts/setup.sh"

# The tree is kept in the project's .clang-format style: a file that would be
# reformatted fails the run before anything builds.
kyv_timed "format check" bash "$KYV_ROOT/scripts/check-format.sh"

kyv_timed "build" kyv_build "$KYV_ROOT/build"
kyv_timed "ctest" ctest --test-dir "$KYV_ROOT/build" --output-on-failure -j "$KYV_JOBS" --timeout 900 \
  --output-junit "$KYV_ROOT/build/ctest-junit.xml"

if [ "${KYV_SKIP_SANITIZERS:-0}" != "1" ]; then
  # A sanitizer compile takes more memory than a plain one (about 1.6 GB for
  # a toolkit unit, even with line tables only): fewer run at once unless
  # KYV_JOBS is given. The sanitizer tree keeps only line tables for its
  # reports and no benchmarks.
  asan_jobs="$KYV_BUILD_JOBS"
  asan_links="$KYV_LINK_JOBS"
  if [ -z "${KYV_JOBS_GIVEN:-}" ]; then
    jobs=$(kyv_jobs_for 2097152 "$KYV_JOBS")
    links=$(kyv_jobs_for 4194304 "$KYV_JOBS")
    [ "$jobs" -lt "$asan_jobs" ] && asan_jobs="$jobs"
    [ "$links" -lt "$asan_links" ] && asan_links="$links"
  fi
  KYV_BUILD_JOBS="$asan_jobs" KYV_LINK_JOBS="$asan_links" \
    kyv_timed "build (sanitizers)" kyv_build "$KYV_ROOT/build-asan" -DENABLE_SANITIZERS=ON \
      -DKYV_BUILD_BENCH=OFF -DKYV_DEBUG_INFO=line
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    kyv_timed "ctest (sanitizers)" ctest --test-dir "$KYV_ROOT/build-asan" --output-on-failure -j "$KYV_JOBS" \
      --timeout 900 --output-junit "$KYV_ROOT/build-asan/ctest-junit.xml"
fi
echo "All tests passed."
