#!/usr/bin/env bash
# Share of one core that 32 voices of the classic full FM patch (alg1)
# through chorus, digital delay, reverb and compressor take at 48 kHz:
# engine_bench's BM_Alg1FourEffects pinned to one core, repeated with the runs interleaved in random order
# against the plain-kernel run and the eight-frame vector run (the vector run
# takes sixteen frames at a time where the CPU has AVX-512), and the median of the repetitions reported as
# wall time (real) and CPU time per second of audio, with the fastest run (the
# one other load on the machine disturbed least: the steadier figure on a busy
# machine). Other load shows in the gap between median and fastest and
# between wall and CPU time; run it on a quiet machine for the figure that
# counts, and count.sh's alg1-fx4 case for a figure no load moves.
#   bench/engine/walltime.sh [build dir] [core] [repetitions]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
CORE="${2:-2}"
REPS="${3:-15}"
BIN="$BUILD/out/bin/engine_bench"
[ -x "$BIN" ] || { echo "walltime.sh: $BIN was not built" >&2; exit 1; }
command -v taskset >/dev/null || { echo "walltime.sh: taskset is not installed" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
taskset -c "$CORE" "$BIN" --benchmark_filter='BM_Alg1FourEffects' \
  --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.3 --benchmark_format=json --benchmark_out="$WORK/run.json" \
  --benchmark_out_format=json >/dev/null
python3 - "$WORK/run.json" <<'PY'
import json, os, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
block = 32 / 48000.0  # seconds of audio per rendered block
print("load average %s" % " ".join(f"{x:.2f}" for x in os.getloadavg()))
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
for name in sorted({b["run_name"] for b in runs}):
    mine = [b for b in runs if b["run_name"] == name]
    unit = scale[mine[0]["time_unit"]]
    real = statistics.median(b["real_time"] * unit / block for b in mine)
    cpu = statistics.median(b["cpu_time"] * unit / block for b in mine)
    fastest = min(b["real_time"] * unit / block for b in mine)
    slowest = max(b["real_time"] * unit / block for b in mine)
    kind = {"0": "plain", "1": "vector", "2": "eight-frame vector"}[name.rsplit("/", 1)[1]]
    print(f"{name} ({kind}): median of {len(mine)} runs: {100 * real:.2f} % of a core wall time, {100 * cpu:.2f} % CPU time;"
          f" fastest run {100 * fastest:.2f} %, slowest {100 * slowest:.2f} %")
PY
