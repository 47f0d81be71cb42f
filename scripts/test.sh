#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: first the normal
# RelWithDebInfo build, then the same tests under AddressSanitizer and UBSan.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$KYV_ROOT/scripts/setup.sh"

# The tree is kept in the project's .clang-format style: a file that would be
# reformatted fails the run before anything builds.
bash "$KYV_ROOT/scripts/check-format.sh"

kyv_build "$KYV_ROOT/build"
ctest --test-dir "$KYV_ROOT/build" --output-on-failure -j "$KYV_JOBS" --timeout 900

if [ "${KYV_SKIP_SANITIZERS:-0}" != "1" ]; then
  # A sanitizer compile takes up to twice the memory of a plain one and a
  # sanitizer link of the plug-in about 3.5 GB: fewer of each run at once
  # unless KYV_JOBS is given.
  asan_jobs="$KYV_BUILD_JOBS"
  asan_links="$KYV_LINK_JOBS"
  if [ -z "${KYV_JOBS_GIVEN:-}" ] && [ -r /proc/meminfo ]; then
    mem_kb=$(awk '/^MemTotal:/{print $2}' /proc/meminfo)
    jobs=$(( mem_kb / 2621440 )); [ "$jobs" -lt 1 ] && jobs=1
    links=$(( mem_kb / 8388608 )); [ "$links" -lt 1 ] && links=1
    [ "$jobs" -lt "$asan_jobs" ] && asan_jobs="$jobs"
    [ "$links" -lt "$asan_links" ] && asan_links="$links"
  fi
  KYV_BUILD_JOBS="$asan_jobs" KYV_LINK_JOBS="$asan_links" \
    kyv_build "$KYV_ROOT/build-asan" -DENABLE_SANITIZERS=ON -DKYV_BUILD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$KYV_ROOT/build-asan" --output-on-failure -j "$KYV_JOBS" --timeout 900
fi
echo "All tests passed."
