# Sourced by the build scripts: shared settings for ccache and build folders.
[ -n "${KYV_JOBS:-}" ] && KYV_JOBS_GIVEN=1
KYV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KYV_ROOT
export CCACHE_SLOPPINESS=time_macros
# Worktrees of one repository share compiled objects: the working directory
# stays out of the hash (debug info then names the first tree that built it).
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$KYV_ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
KYV_JOBS="${KYV_JOBS:-$(nproc)}"
# Compiler jobs: at most one per 0.85 GB of memory unless KYV_JOBS is given. A
# unit of the toolkit takes 0.6 GB of compiler memory on average and 1.1 GB at
# most; one job per core of full debug info ran a 24 GB machine out of memory
# (the heaviest units build in a pool of their own).
kyv_mem_kb() { awk '/^MemTotal:/{print $2}' /proc/meminfo 2>/dev/null || echo 0; }
# kyv_jobs_for KB_PER_JOB MAX: jobs that fit in memory, at least 1, at most MAX.
kyv_jobs_for() {
  local n=$(( $(kyv_mem_kb) / $1 ))
  [ "$n" -lt 1 ] && n=1
  [ "$n" -gt "$2" ] && n="$2"
  echo "$n"
}
if [ -z "${KYV_BUILD_JOBS:-}" ]; then
  KYV_BUILD_JOBS="$KYV_JOBS"
  [ -z "${KYV_JOBS_GIVEN:-}" ] && KYV_BUILD_JOBS=$(kyv_jobs_for 891289 "$KYV_JOBS")
fi

# Links: one per 3 GB of memory unless KYV_LINK_JOBS is given. mold links a
# test program in seconds with well under that; the default linker took
# several gigabytes per sanitizer link of the toolkit's test program.
if [ -z "${KYV_LINK_JOBS:-}" ]; then
  KYV_LINK_JOBS=$(kyv_jobs_for 3145728 "$KYV_JOBS")
fi

# Seconds since the epoch, for the timing summary of the scripts.
kyv_now() { date +%s; }
KYV_TIMINGS=()
# kyv_timed LABEL CMD...: runs CMD and records how long it took under LABEL.
kyv_timed() {
  local label="$1"; shift
  local start rc=0
  start=$(kyv_now)
  "$@" || rc=$?
  KYV_TIMINGS+=("$label|$(( $(kyv_now) - start ))|$rc")
  return $rc
}
# kyv_print_timings: the recorded steps, one line each, and their total.
kyv_print_timings() {
  local entry label secs rc total=0
  echo "Timing summary (seconds; load average $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null), $(nproc) cores):"
  for entry in "${KYV_TIMINGS[@]}"; do
    IFS='|' read -r label secs rc <<<"$entry"
    total=$(( total + secs ))
    if [ "$rc" = 0 ]; then printf '  %-34s %6d\n' "$label" "$secs"
    else printf '  %-34s %6d  (failed: %s)\n' "$label" "$secs" "$rc"; fi
  done
  printf '  %-34s %6d\n' "total" "$total"
}

# kyv_build DIR [cmake options...] [-- targets...]: configure (once) and build
# into DIR, everything or only the targets after "--".
kyv_build() {
  local dir="$1"; shift
  local opts=() targets=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
    opts+=("$1"); shift
  done
  cmake -S "$KYV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYV_LINK_JOBS="$KYV_LINK_JOBS" "${opts[@]}"
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$KYV_BUILD_JOBS" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$KYV_BUILD_JOBS"
  fi
}
