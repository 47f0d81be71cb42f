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
# Compiler jobs: at most one per 1.5 GB of memory unless KYV_JOBS is given. The
# sanitizer build of the toolkit and of the composed sliders takes well over a
# gigabyte per unit, and one job per core ran a 24 GB machine out of memory.
if [ -z "${KYV_BUILD_JOBS:-}" ]; then
  KYV_BUILD_JOBS="$KYV_JOBS"
  if [ -z "${KYV_JOBS_GIVEN:-}" ] && [ -r /proc/meminfo ]; then
    _kyv_mem_jobs=$(( $(awk '/^MemTotal:/{print $2}' /proc/meminfo) / 1572864 ))
    [ "$_kyv_mem_jobs" -lt 1 ] && _kyv_mem_jobs=1
    [ "$_kyv_mem_jobs" -lt "$KYV_BUILD_JOBS" ] && KYV_BUILD_JOBS="$_kyv_mem_jobs"
  fi
fi

# Links: one per 6 GB of memory unless KYV_LINK_JOBS is given. A sanitizer link
# of the toolkit's test program with its debug info peaks at several gigabytes,
# and a dozen of them together had the linker killed on a 24 GB machine.
if [ -z "${KYV_LINK_JOBS:-}" ]; then
  KYV_LINK_JOBS=4
  if [ -r /proc/meminfo ]; then
    KYV_LINK_JOBS=$(( $(awk '/^MemTotal:/{print $2}' /proc/meminfo) / 6291456 ))
    [ "$KYV_LINK_JOBS" -lt 1 ] && KYV_LINK_JOBS=1
  fi
fi

# kyv_build DIR [cmake options...]: configure (once) and build into DIR.
kyv_build() {
  local dir="$1"; shift
  cmake -S "$KYV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYV_LINK_JOBS="$KYV_LINK_JOBS" "$@"
  cmake --build "$dir" -j "$KYV_BUILD_JOBS"
}
