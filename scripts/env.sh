# Sourced by the build scripts: shared settings for ccache and build folders.
KYV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KYV_ROOT
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$KYV_ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
KYV_JOBS="${KYV_JOBS:-$(nproc)}"

# kyv_build DIR [cmake options...]: configure (once) and build into DIR.
kyv_build() {
  local dir="$1"; shift
  cmake -S "$KYV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$KYV_JOBS"
}
