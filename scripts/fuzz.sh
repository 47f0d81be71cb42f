#!/usr/bin/env bash
# Runs the fuzz targets for longer than the test run's 15 s smoke runs:
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS defaults to 600; without TARGETs every target runs, all at once, one
# process (one core) each. Builds what is missing first (the bundle, the
# clang++ fuzz tree, the seed files), then prints per target the executions,
# executions per second and the inputs that crashed, leaked or timed out.
# Each target keeps a corpus of its own in build/fuzz/corpus/TARGET (grown
# from its seeds, kept for the next run); a failing input is written to
# build/fuzz/artifacts/TARGET/, the fuzzer's output to build/fuzz/logs/.
# Exits non-zero when any target failed. Set KYV_FUZZ_TIMEOUT to change the
# per-input limit (default 60 s); run it under taskset to keep it to some cores.
set -euo pipefail
source "$(dirname "$0")/env.sh"

seconds=600
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
build="$KYV_ROOT/build"
out="$build/fuzz"
manifest="$build/fuzz-targets.txt"

if [ ! -f "$build/build.ninja" ]; then
  kyv_build "$build" -- kyv_vst3
fi
cmake --build "$build" -j "$KYV_BUILD_JOBS" --target kyv_vst3
# The set-up steps of the fuzz tests (labelled fuzz-setup): the fuzzers, their seeds.
ctest --test-dir "$build" -L fuzz-setup --output-on-failure >"$out.setup.log" 2>&1 || {
  cat "$out.setup.log"
  echo "fuzz.sh: building the fuzzers failed" >&2
  exit 1
}

declare -A program seeds dict maxlen
names=()
while IFS='|' read -r name prog seed dictionary max; do
  [ -z "$name" ] && continue
  names+=("$name")
  program[$name]="$prog"
  seeds[$name]="$seed"
  dict[$name]="$dictionary"
  maxlen[$name]="$max"
done <"$manifest"

selected=("$@")
[ ${#selected[@]} -eq 0 ] && selected=("${names[@]}")
for name in "${selected[@]}"; do
  name="${name#fuzz_}"
  if [ -z "${program[$name]:-}" ]; then
    echo "fuzz.sh: no target $name (targets: ${names[*]})" >&2
    exit 2
  fi
done

mkdir -p "$out/logs"
# Targets that hand each input to a reader as a file write it in a scratch
# folder: in memory when the machine has a writable /dev/shm, which keeps
# the disk out of every execution.
scratch="$out/tmp"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch="$(mktemp -d /dev/shm/kyv-fuzz.XXXXXX)"
  trap 'rm -rf "$scratch"' EXIT
fi
pids=()
for name in "${selected[@]}"; do
  name="${name#fuzz_}"
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name" "$scratch/$name"
  rm -f "$out/artifacts/$name"/* "$out/logs/$name.log"
  args=(-max_total_time="$seconds" -timeout="${KYV_FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 -max_len="${maxlen[$name]}"
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name/")
  [ -n "${dict[$name]}" ] && args+=(-dict="${dict[$name]}")
  args+=(-seed_inputs="${seeds[$name]}" "$out/corpus/$name")
  KYV_FUZZ_TMP="$scratch/$name" "${program[$name]}" "${args[@]}" >"$out/logs/$name.log" 2>&1 &
  pids+=($!)
done
echo "fuzz.sh: ${#pids[@]} targets for $seconds s (logs in $out/logs)"
codes=()
for pid in "${pids[@]}"; do
  rc=0
  wait "$pid" || rc=$?
  codes+=("$rc")
done

failed=0
printf '%-16s %12s %10s %8s  %s\n' target executions "exec/s" failures result
i=0
for name in "${selected[@]}"; do
  name="${name#fuzz_}"
  log="$out/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(find "$out/artifacts/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
          -o -name 'oom-*' \) | wc -l)
  result=ok
  if [ "${codes[$i]}" != 0 ] || [ "$found" -gt 0 ]; then
    result="FAILED (exit ${codes[$i]}; see $log)"
    failed=1
  fi
  printf '%-16s %12s %10s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "$found" "$result"
  i=$((i + 1))
done
exit $failed
