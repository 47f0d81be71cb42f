#!/usr/bin/env bash
# Runs the fuzz targets for longer than the test run's 15 s smoke runs:
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS defaults to 600; without TARGETs every target runs, all at once,
# on the cores of KYV_FUZZ_CORES (default: those this process may use, so
# taskset narrows them), shared out by speed after a tenth of the run (see
# below; KYV_FUZZ_WORKERS="state=4 xml=2" fixes a target's worker count).
# Builds what is missing first (the bundle, the clang++ fuzz tree, the seed
# files), then prints per target the workers ("3 n12": three, at nice 12 in
# the end), the executions of all its workers, executions per second and the
# inputs that crashed, leaked or timed out. Each target keeps a corpus of its
# own in build/fuzz/corpus/TARGET (grown from its seeds, kept for the next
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
targets=()
for name in "${selected[@]}"; do targets+=("${name#fuzz_}"); done
cores="${KYV_FUZZ_CORES:-$(nproc)}"
declare -A fixed
for setting in ${KYV_FUZZ_WORKERS:-}; do
  name="${setting%%=*}"
  [[ "${setting#*=}" =~ ^[1-9][0-9]*$ ]] && fixed[$name]="${setting#*=}"
done

# Targets that hand each input to a reader as a file write it in a scratch
# folder: in memory when the machine has a writable /dev/shm, which keeps
# the disk out of every execution.
pids=()
owners=()
scratch="$out/tmp"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch="$(mktemp -d /dev/shm/kyv-fuzz.XXXXXX)"
fi
# However the script ends, its workers end with it, before their scratch
# folders go.
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait
      [ "$scratch" != "$out/tmp" ] && rm -rf "$scratch"' EXIT
# The sanitizer holds up to 256 MB of freed blocks per process before it
# reuses them; a fast target fills that within seconds, and the workers of a
# run would hold many gigabytes for it. 32 MB still spans thousands of inputs.
export ASAN_OPTIONS="quarantine_size_mb=32${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Entropic scheduling weighs each input's energy by its execution time: the
# whole-controller targets otherwise spend most of the run on their largest
# inputs (a host state of every value) and reach less coverage for it.
common=(-timeout="${KYV_FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1
        -entropic_scale_per_exec_time=1)
declare -A workers
start_worker() { # NAME SECONDS
  local name="$1" w="${workers[$1]:-0}" log="$out/logs/$1.log"
  [ "$w" -gt 0 ] && log="$out/logs/$name.$w.log"
  echo "fuzz.sh: seconds $2" >"$log"
  local args=("${common[@]}" -max_total_time="$2" -max_len="${maxlen[$name]}"
              -artifact_prefix="$out/artifacts/$name/")
  [ -n "${dict[$name]}" ] && args+=(-dict="${dict[$name]}")
  # Each worker a scratch folder of its own (libFuzzer seeds each worker's
  # mutations from the time and its process id); the workers of a target
  # share its corpus folder, which libFuzzer reloads, so they fuzz as one.
  mkdir -p "$scratch/$name.$w"
  KYV_FUZZ_TMP="$scratch/$name.$w" TMPDIR="$scratch/$name.$w" "${program[$name]}" "${args[@]}" \
    -seed_inputs="${seeds[$name]}" "$out/corpus/$name" >>"$log" 2>&1 &
  pids+=($!)
  owners+=("$name")
  workers[$name]=$((w + 1))
}
# Runs all of a target's workers at nice PRIORITY and remembers it for the
# report (0: not niced). A worker that has ended already (a crash) is
# reported at the end.
declare -A niced
renice_target() { # NAME PRIORITY
  local i
  for i in "${!owners[@]}"; do
    [ "${owners[$i]}" = "$1" ] && { renice -n "$2" -p "${pids[$i]}" >/dev/null 2>&1 || true; }
  done
  if [ "$2" = 0 ]; then unset "niced[$1]"; else niced[$1]=$2; fi
}
# The executions of all of a target's workers so far, by their logs' last
# status lines (none yet: 0).
runs_of() { # NAME
  local f n total=0
  for f in "$out/logs/$1.log" "$out/logs/$1".[0-9]*.log; do
    [ -f "$f" ] || continue
    n=$(grep -ao '^#[0-9]*' "$f" | tail -1 | tr -d '#' || true)
    total=$((total + ${n:-0}))
  done
  echo "$total"
}
began=$SECONDS
for name in "${targets[@]}"; do
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  rm -f "$out/artifacts/$name"/* "$out/logs/$name.log" "$out/logs/$name".*.log
  for ((w = 0; w < ${fixed[$name]:-1}; w++)); do start_worker "$name" "$seconds"; done
done
echo "fuzz.sh: ${#targets[@]} targets on $cores cores for $seconds s (logs in $out/logs)"

# The targets differ in speed by a factor of five hundred (a whole-controller
# state restore against a short text split): equal cores would leave the slow
# ones far behind. After a tenth of the run (10 to 60 s) every target's
# executions per second (once it has run its corpus) give it a share of the
# cores in inverse proportion, so that each gets about as many executions: a
# share of a core or more becomes half as many workers again, rounded up (at
# most half the cores, and within the memory), and a target with less keeps
# its one worker at the nice value whose scheduler weight matches its share.
# Targets whose count KYV_FUZZ_WORKERS sets, and runs under a minute, keep
# what they started with.
if [ "$seconds" -ge 60 ]; then
  calibrate=$((seconds / 10))
  [ "$calibrate" -lt 10 ] && calibrate=10
  [ "$calibrate" -gt 60 ] && calibrate=60
  # A worker first runs its whole corpus (a thousand host states take half a
  # minute), then fuzzes at quite another rate: the rate that counts is the
  # one since the log said INITED, looked for every few seconds.
  declare -A inited_at inited_runs
  while [ $((SECONDS - began)) -lt "$calibrate" ]; do
    sleep 3
    for name in "${targets[@]}"; do
      [ -n "${inited_at[$name]:-}" ] && continue
      line=$(grep -a -m1 'INITED' "$out/logs/$name.log" 2>/dev/null || true)
      [ -z "$line" ] && continue
      inited_at[$name]=$((SECONDS - began))
      inited_runs[$name]=$(sed 's/^#\([0-9]*\).*/\1/' <<<"$line")
    done
  done
  elapsed=$((SECONDS - began))
  # NAME RATE RSS per target (its worker's resident kilobytes): executions
  # per second since INITED when that is 10 s or more ago, else since the
  # start; a target with none counts as one per second (the slowest there is).
  rates=$(for i in "${!owners[@]}"; do
    name="${owners[$i]}"
    [ -n "${fixed[$name]:-}" ] && continue
    runs=$(runs_of "$name")
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/${pids[$i]}/status" 2>/dev/null)
    from=0 base=0
    if [ -n "${inited_at[$name]:-}" ] && [ $((elapsed - inited_at[$name])) -ge 10 ]; then
      from=${inited_at[$name]} base=${inited_runs[$name]}
    fi
    echo "$name $(awk -v r="${runs:-0}" -v b="$base" -v s=$((elapsed - from)) \
      'BEGIN { v = (r - b) / s; print (v < 1 ? 1 : v) }') ${rss:-0}"
  done)
  free=$cores
  for name in "${!fixed[@]}"; do [ -n "${program[$name]:-}" ] && free=$((free - fixed[$name])); done
  # Memory bounds the extra workers too: each costs its target's resident
  # size and a quarter more for the corpus it grows; together they take at
  # most half the memory still available (the running workers grow as well).
  budget=$(awk '/^MemAvailable:/ { print int($2 / 2) }' /proc/meminfo)
  plan=$(awk -v cores="$free" -v cap=$((cores / 2)) -v budget="${budget:-0}" '
    BEGIN {
      # The scheduler weight of each nice value: a worker gets the cores in
      # proportion to it once there are more workers than cores.
      split("1024 820 655 526 423 335 272 215 172 137 110 87 70 56 45 36 29 23 18 15", weight)
    }
    { name[NR] = $1; inverse[NR] = 1 / $2; rss[NR] = $3; sum += inverse[NR] }
    END {
      for (i = 1; i <= NR; i++) {
        share[i] = cores * inverse[i] / sum
        # Half as many workers again as whole cores: the rate of a target
        # changes as its corpus grows (the host state target slows as it finds
        # states that are accepted), and the nice values below take from the
        # targets ahead what their spare workers would take beyond their share.
        n = share[i] < 1 ? int(share[i] + 0.5) : int(1.5 * share[i] + 0.999)
        count[i] = n > cap ? cap : n
        if (count[i] > 1) cost += (count[i] - 1) * rss[i] * 1.25
      }
      for (i = 1; i <= NR; i++) {
        if (cost > budget && count[i] > 1) count[i] = 1 + int((count[i] - 1) * budget / cost)
        # Less than a core: one worker, at the nice value whose weight is
        # nearest to its share.
        priority = 0
        if (count[i] < 1) {
          count[i] = 1
          priority = 19
          for (p = 2; p <= 20; p++)
            if (weight[p] / 1024 <= share[i]) {
              priority = weight[p - 1] / 1024 - share[i] < share[i] - weight[p] / 1024 ? p - 2 : p - 1
              break
            }
        }
        print name[i], count[i], priority, share[i]
      }
    }' <<<"$rates")
  while read -r name count priority _; do
    [ -z "$name" ] && continue
    [ "$priority" -gt 0 ] && renice_target "$name" "$priority"
    left=$((seconds - (SECONDS - began)))
    [ "$left" -lt 1 ] && left=1
    for ((w = 1; w < count; w++)); do start_worker "$name" "$left"; done
  done <<<"$plan"
  echo "fuzz.sh: after ${elapsed} s, ${#pids[@]} processes; workers:$(for name in "${targets[@]}"; do
    printf ' %s=%s' "$name" "${workers[$name]}"; done)"
fi

# Then every 30 s the targets ahead yield to those behind: all workers of a
# target run at nice 4 for each doubling of its executions over the fewest of
# any target still running (ten times the fewest is nice 13), and the target
# with the fewest gets a worker more.
if [ "$seconds" -ge 60 ]; then
  while [ $((seconds - (SECONDS - began))) -gt 30 ]; do
    sleep 30
    declare -A done_runs=() running=()
    for i in "${!owners[@]}"; do
      kill -0 "${pids[$i]}" 2>/dev/null && running[${owners[$i]}]=1
    done
    [ "${#running[@]}" = 0 ] && break
    for name in "${!running[@]}"; do
      done_runs[$name]=$(runs_of "$name")
    done
    fewest=$(for name in "${!running[@]}"; do echo "${done_runs[$name]}"; done | sort -n | head -1)
    [ "${fewest:-0}" -lt 1 ] && continue
    # The target furthest behind also gets one more worker, while it has fewer
    # than half the cores, two minutes are left (a new worker first runs the
    # corpus) and the memory holds three more of it.
    for name in "${!running[@]}"; do
      [ "${done_runs[$name]}" = "$fewest" ] || continue
      left=$((seconds - (SECONDS - began)))
      [ "${workers[$name]}" -lt $((cores / 2)) ] && [ "$left" -gt 120 ] || break
      rss=0
      for i in "${!owners[@]}"; do
        [ "${owners[$i]}" = "$name" ] || continue
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/${pids[$i]}/status" 2>/dev/null || true)
        [ -n "$rss" ] && break
      done
      available=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
      [ "$available" -gt $((3 * ${rss:-0})) ] && start_worker "$name" "$left"
      break
    done
    for name in "${!running[@]}"; do
      priority=$(awk -v e="${done_runs[$name]}" -v f="$fewest" \
        'BEGIN { p = int(4 * log(e / f) / log(2) + 0.5); print (p < 0 ? 0 : (p > 19 ? 19 : p)) }')
      [ "$priority" = "${niced[$name]:-0}" ] || renice_target "$name" "$priority"
    done
  done
fi
declare -A codes merges
for i in "${!pids[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  [ "$rc" != 0 ] && codes[${owners[$i]}]="$rc"
done

# A corpus only grows from run to run, and every worker of the next run starts
# by running all of it (thousands of host states, a minute before the first
# mutation): each is merged down to the inputs that give its coverage
# (libFuzzer's -merge), all targets at once. A merge that fails keeps the
# corpus as it was.
for name in "${targets[@]}"; do
  rm -rf "$out/corpus/$name.merged"
  mkdir -p "$out/corpus/$name.merged" "$scratch/$name.merge"
  KYV_FUZZ_TMP="$scratch/$name.merge" TMPDIR="$scratch/$name.merge" "${program[$name]}" -merge=1 \
    "${common[@]}" -max_len="${maxlen[$name]}" "$out/corpus/$name.merged" "$out/corpus/$name" \
    >"$out/logs/$name.merge.log" 2>&1 &
  merges[$name]=$!
done
for name in "${targets[@]}"; do
  if wait "${merges[$name]}"; then
    rm -rf "$out/corpus/$name"
    mv "$out/corpus/$name.merged" "$out/corpus/$name"
  else
    rm -rf "$out/corpus/$name.merged"
  fi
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
  count="${workers[$name]}${niced[$name]:+ n${niced[$name]}}"
  printf '%-24s %7s %12s %10s %8s  %s\n' "$name" "$count" "$runs" "$rate" "$found" "$result"
done
# Executions depend on what else ran: the load says how shared the cores were.
echo "fuzz.sh: load average at the end $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
exit $failed
