#!/usr/bin/env bash
# Runs the fuzz targets for longer than the test run's 15 s smoke runs:
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS defaults to 600; without TARGETs every target runs, all at once.
# The cores (KYV_FUZZ_CORES, default: those this process may use, so taskset
# narrows them) are shared out: every target gets cores / targets worker
# processes (at least one), and the cores left over go one each to the
# targets that ran slowest last time (by their logs; KYV_FUZZ_WORKERS="state=4
# xml=2" sets a target's count). A target's workers share its corpus folder
# (libFuzzer reloads it), so they fuzz as one. Builds what is missing first
# (the bundle, the clang++ fuzz tree, the seed files), then prints per target
# the workers, the executions of all its workers, executions per second and
# the inputs that crashed, leaked or timed out. Each target keeps a corpus of
# its own in build/fuzz/corpus/TARGET (grown from its seeds, kept for the next
# run); a failing input is written to build/fuzz/artifacts/TARGET/, the
# fuzzers' output to build/fuzz/logs/TARGET[.N].log. Exits non-zero when any
# target failed. Set KYV_FUZZ_TIMEOUT to change the per-input limit (default
# 60 s).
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
# Executions per second of a target's last run (all its workers), 0 when unknown.
last_rate() {
  local runs
  runs=$(cat "$out/logs/$1".log "$out/logs/$1".*.log 2>/dev/null |
         sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ s += $1 } END { print s + 0 }')
  local secs
  secs=$(sed -n 's/^fuzz.sh: seconds //p' "$out/logs/$1.log" 2>/dev/null | tail -1)
  awk -v r="$runs" -v s="${secs:-0}" 'BEGIN { print (s > 0 ? int(r / s) : 0) }'
}
targets=()
for name in "${selected[@]}"; do targets+=("${name#fuzz_}"); done
cores="${KYV_FUZZ_CORES:-$(nproc)}"
declare -A workers
base=$((cores / ${#targets[@]}))
[ "$base" -lt 1 ] && base=1
for name in "${targets[@]}"; do workers[$name]=$base; done
spare=$((cores - base * ${#targets[@]}))
if [ "$spare" -gt 0 ]; then
  while read -r _ name; do
    [ "$spare" -le 0 ] && break
    workers[$name]=$((workers[$name] + 1))
    spare=$((spare - 1))
  done < <(for name in "${targets[@]}"; do echo "$(last_rate "$name") $name"; done | sort -n -s -k1,1)
fi
for setting in ${KYV_FUZZ_WORKERS:-}; do
  name="${setting%%=*}"
  [ -n "${workers[$name]:-}" ] && [[ "${setting#*=}" =~ ^[1-9][0-9]*$ ]] && workers[$name]="${setting#*=}"
done

# Targets that hand each input to a reader as a file write it in a scratch
# folder: in memory when the machine has a writable /dev/shm, which keeps
# the disk out of every execution.
scratch="$out/tmp"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch="$(mktemp -d /dev/shm/kyv-fuzz.XXXXXX)"
  trap 'rm -rf "$scratch"' EXIT
fi
pids=()
owners=()
total=0
for name in "${targets[@]}"; do
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  rm -f "$out/artifacts/$name"/* "$out/logs/$name.log" "$out/logs/$name".*.log
  args=(-max_total_time="$seconds" -timeout="${KYV_FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 -max_len="${maxlen[$name]}"
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name/")
  [ -n "${dict[$name]}" ] && args+=(-dict="${dict[$name]}")
  args+=(-seed_inputs="${seeds[$name]}" "$out/corpus/$name")
  for ((w = 0; w < workers[$name]; w++)); do
    log="$out/logs/$name.log"
    [ "$w" -gt 0 ] && log="$out/logs/$name.$w.log"
    echo "fuzz.sh: seconds $seconds" >"$log"
    # Each worker a scratch folder of its own (libFuzzer seeds each worker's
    # mutations from the time and its process id).
    mkdir -p "$scratch/$name.$w"
    KYV_FUZZ_TMP="$scratch/$name.$w" TMPDIR="$scratch/$name.$w" "${program[$name]}" "${args[@]}" >>"$log" 2>&1 &
    pids+=($!)
    owners+=("$name")
    total=$((total + 1))
  done
done
echo "fuzz.sh: ${#targets[@]} targets in $total processes on $cores cores for $seconds s (logs in $out/logs)"
declare -A codes
for i in "${!pids[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  [ "$rc" != 0 ] && codes[${owners[$i]}]="$rc"
done

failed=0
printf '%-24s %7s %12s %10s %8s  %s\n' target workers executions "exec/s" failures result
for name in "${targets[@]}"; do
  logs=("$out/logs/$name.log")
  for ((w = 1; w < workers[$name]; w++)); do logs+=("$out/logs/$name.$w.log"); done
  runs=$(cat "${logs[@]}" | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ s += $1 } END { print s + 0 }')
  rate=$(cat "${logs[@]}" | sed -n 's/^stat::average_exec_per_sec: *//p' | awk '{ s += $1 } END { print s + 0 }')
  found=$(find "$out/artifacts/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
          -o -name 'oom-*' \) | wc -l)
  result=ok
  if [ -n "${codes[$name]:-}" ] || [ "$found" -gt 0 ]; then
    result="FAILED (exit ${codes[$name]:-0}; see ${logs[*]})"
    failed=1
  fi
  printf '%-24s %7s %12s %10s %8s  %s\n' "$name" "${workers[$name]}" "$runs" "$rate" "$found" "$result"
done
# Executions depend on what else ran: the load says how shared the cores were.
echo "fuzz.sh: load average at the end $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
exit $failed
