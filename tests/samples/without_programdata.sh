#!/bin/sh
# The sample browser's sound-design test run by hand, without the program-data
# folder ctest gives it: it must stop with a message, not crash, and leave the
# marker of the user's own program-data folder (a decoy here) alone.
# Usage: without_programdata.sh TEST_BINARY SCRATCH_FOLDER
set -u
binary=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/data/Vorlake" "$scratch/home"
printf 1 >"$scratch/data/Vorlake/sounddesignmode.txt"
out=$(env -u KYV_PROGRAMDATA_DIR HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" \
  "$binary" --gtest_filter='NewSampleBrowserTest.ImportsCopyUnderFreeNames' 2>&1)
status=$?
fail() { echo "FAIL: $1"; echo "$out" | tail -n 20; exit 1; }
echo "$out" | grep -q "KYV_PROGRAMDATA_DIR must name this test's own program-data folder" ||
  fail "no message naming KYV_PROGRAMDATA_DIR (exit status $status)"
[ "$status" -eq 1 ] || fail "exit status $status, not the 1 of a failed test"
[ -f "$scratch/data/Vorlake/sounddesignmode.txt" ] || fail "the user's sound-design marker was removed"
echo "a message, and the marker kept"
