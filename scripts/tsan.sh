#!/usr/bin/env bash
# Builds the ThreadSanitizer tree (build-tsan: every library, module and test
# program compiled with -fsanitize=thread, the toolkit too) and runs the
# thread-heavy tests there: the preset database population, the browser's
# life cycle, the console, the loaders, module exit and unloading, the
# standalone and host life cycles, teardown and release, and every test of
# concurrency or threads. A data race, a lock-order inversion or a use of a
# destroyed lock fails its test (ThreadSanitizer's exit code).
#   scripts/tsan.sh [ctest regex]
# KYV_TSAN_DIR: the tree (default build-tsan); KYV_TSAN_SKIP_BUILD=1: run the
# tests of a tree already built. Compiles with -j 6 at most unless
# KYV_BUILD_JOBS is given (a ThreadSanitizer unit takes more memory than a
# plain one).
#
# A quick check of a few files instead of the whole tree (a minute, not an
# hour): KYV_TSAN_SOURCES lists them (;-separated, from the source folder),
# the rest of the tree builds plain from the shared compiler cache (the
# toolkit instrumented), in build-tsan-files unless KYV_TSAN_DIR is given.
# KYV_TSAN_TARGETS names the programs to build (default: all).
#   scripts/tsan.sh quick
# runs the quick checks kept here (scripts/test.sh runs them too): the sample
# markers drawn on the render thread while the message thread changes their
# colour, the EQ spectrum's frames while its curves and fill pairs change,
# and threads logging while the last plug-in instance destroys the logger.
set -euo pipefail
source "$(dirname "$0")/env.sh"

if [ "${1:-}" = quick ]; then
  # Every test file of the program is named: their inline helpers are one
  # copy per program, taken from any of them.
  KYV_TSAN_SOURCES="jucevorlakelib/src/widgets/samples/SampleMarker.cpp;jucevorlakelib/src/DeclarativeUI/SmartComponent.cpp"
  KYV_TSAN_SOURCES+=";jucevorlakelib/src/graphics/RenderContext.cpp;jucevorlakelib/src/graphics/GLDraw.cpp"
  KYV_TSAN_SOURCES+=";tests/widgets/SamplePanelTests.cpp;tests/widgets/SampleViewerTests.cpp;tests/smartcomponent/Main.cpp"
  KYV_TSAN_SOURCES+=";jucevorlakelib/src/widgets/spectrum/EQSpectrum.cpp;jucevorlakelib/src/widgets/spectrum/Spectrum.cpp"
  KYV_TSAN_SOURCES+=";jucevorlakelib/src/widgets/spectrum/ColourFade.cpp;tests/widgets/EqSpectrumRenderTests.cpp"
  KYV_TSAN_SOURCES+=";basictools/Log.cpp;basictools/LogConf.cpp;basictools/Exception.cpp"
  KYV_TSAN_SOURCES+=";$(cd "$KYV_ROOT" && find tests/basictools -name '*.cpp' | sort | paste -sd ';')"
  KYV_TSAN_TARGETS="sample_viewer_tests basictools_tests"
  set -- "^sample_viewer_tests$|^LogConfTest\.ThreadsLogWhileTheLastUserDestroysTheLogger$"
fi
build_options=(-DENABLE_TSAN=ON)
build_targets=()
dir="${KYV_TSAN_DIR:-$KYV_ROOT/build-tsan}"
if [ -n "${KYV_TSAN_SOURCES:-}" ]; then
  build_options=(-DENABLE_TSAN=OFF "-DKYV_TSAN_SOURCES=$KYV_TSAN_SOURCES")
  dir="${KYV_TSAN_DIR:-$KYV_ROOT/build-tsan-files}"
fi
if [ -n "${KYV_TSAN_TARGETS:-}" ]; then
  read -r -a build_targets <<<"$KYV_TSAN_TARGETS"
  build_targets=(-- "${build_targets[@]}")
fi
regex="${1:-Populate|BrowserLifecycle|Console|Loader|ModuleExit|Standalone|Lifecycle|Teardown|Release|Concurren|Thread}"
if [ -z "${KYV_JOBS_GIVEN:-}" ]; then
  jobs=$(kyv_jobs_for 1048576 6)
  [ "$jobs" -lt "$KYV_BUILD_JOBS" ] && KYV_BUILD_JOBS="$jobs"
  [ "$KYV_LINK_JOBS" -gt 2 ] && KYV_LINK_JOBS=2
fi

trap 'kyv_print_timings' EXIT
if [ "${KYV_TSAN_SKIP_BUILD:-0}" != 1 ]; then
  kyv_timed "build (ThreadSanitizer)" kyv_build "$dir" "${build_options[@]}" -DKYV_BUILD_BENCH=OFF \
    "${build_targets[@]}"
fi

# Reports name both stacks and the mutexes held; the suppressions cover only
# libraries outside the project (loaded at run time, not instrumented).
export TSAN_OPTIONS="second_deadlock_stack=1 history_size=4 suppressions=$KYV_ROOT/tests/support/tsan.supp ${TSAN_OPTIONS:-}"
rm -f "$dir/ctest-tsan-junit.xml" "$dir/ctest-tsan-gui-junit.xml"
status=0
kyv_timed "ctest (ThreadSanitizer)" ctest --test-dir "$dir" --output-on-failure -j "$KYV_BUILD_JOBS" --timeout 900 \
  -R "$regex" -LE host-gui --output-junit "$dir/ctest-tsan-junit.xml" || status=$?
# The editor tests driven by X input, each on an X server of its own, a few at a
# time; skipped when the selection holds none (an empty run would end the log
# with "No tests were found").
gui_count=$(ctest --test-dir "$dir" -N -R "$regex" -L host-gui | sed -n 's/^Total Tests: *//p')
if [ "${gui_count:-0}" -gt 0 ]; then
  kyv_timed "ctest (ThreadSanitizer, editor by X input)" ctest --test-dir "$dir" --output-on-failure -j 3 \
    --timeout 900 -R "$regex" -L host-gui --output-junit "$dir/ctest-tsan-gui-junit.xml" || status=$?
fi
reports=$(cat "$dir/ctest-tsan-junit.xml" "$dir/ctest-tsan-gui-junit.xml" 2>/dev/null |
  grep -o "WARNING: ThreadSanitizer: [a-z -]*" | sort | uniq -c || true)
echo "ThreadSanitizer reports: ${reports:-none}"
exit "$status"
