#!/usr/bin/env bash
# Runs one kyvui case: check.sh EXPECTED_RC EXPECTED_FILE KYVUI ARGS...
# The output (source locations "(file:line)" at line ends removed) must equal
# the expected text, and the exit code the expected one.
set -u
expected_rc="$1"; expected_file="$2"; shift 2
raw="$("$@" 2>&1)"
actual_rc=$?
output="$(printf '%s\n' "$raw" | sed -E 's/\([^()]*:[0-9]+\)$//')"
expected="$(cat "$expected_file")"
status=0
if [ "$output" != "$expected" ]; then
  echo "output differs"; echo "--- expected"; echo "$expected"; echo "--- actual"; echo "$output"; status=1
fi
if [ "$actual_rc" != "$expected_rc" ]; then
  echo "exit code $actual_rc, expected $expected_rc"; status=1
fi
exit $status
