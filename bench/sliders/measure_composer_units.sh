#!/usr/bin/env bash
# Compile time and peak g++ memory of the composed-slider units.
#   bench/sliders/measure_composer_units.sh BUILD_DIR [JOBS]
# 1. clean: every composer unit compiled from scratch (no compiler cache), JOBS
#    at a time; prints each unit's wall time and peak resident memory, the
#    total wall time and the largest peak.
# 2. one touched header: a view header is touched and the library rebuilt with
#    JOBS jobs (the compiler cache is bypassed); prints the wall time and the
#    number of units rebuilt.
set -euo pipefail
build="${1:?build folder}"
jobs="${2:-4}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 - "$build/compile_commands.json" "$out" <<'PY'
import json, sys, shlex
commands, out = sys.argv[1], sys.argv[2]
with open(f"{out}/units.txt", "w") as units:
    for entry in json.load(open(commands)):
        if "/widgets/sliders/composer/" in entry["file"]:
            command = entry["command"].replace("/usr/bin/ccache ", "")
            name = entry["file"].rsplit("/", 1)[1]
            # The object goes to the scratch folder, not into the build.
            parts = shlex.split(command)
            parts[parts.index("-o") + 1] = f"{out}/{name}.o"
            units.write(name + "\t" + shlex.join(parts) + "\n")
PY
count=$(wc -l < "$out/units.txt")
echo "composer units: $count, jobs: $jobs"
start=$(date +%s.%N)
while IFS=$'\t' read -r name command; do
  printf '%s\t%s\n' "$name" "$command"
done < "$out/units.txt" | xargs -P "$jobs" -d '\n' -n 1 bash -c '
  name="${0%%	*}"; command="${0#*	}"
  /usr/bin/time -f "%e %M" -o "'"$out"'/$name.time" bash -c "cd '"$build"' && $command"
  read -r seconds kb < "'"$out"'/$name.time"
  printf "%-32s %7.1f s %7d MB\n" "$name" "$seconds" "$((kb / 1024))"'
end=$(date +%s.%N)
peak=$(cat "$out"/*.time | awk '{ if ($2 > m) m = $2 } END { print int(m / 1024) }')
printf 'clean: %.1f s wall, largest peak %d MB\n' "$(echo "$end - $start" | bc)" "$peak"

touch "$root/jucevorlakelib/src/widgets/sliders/views/SoftKnob.h"
start=$(date +%s.%N)
CCACHE_DISABLE=1 cmake --build "$build" --target jucevorlakelib -j "$jobs" > "$out/touched.log"
end=$(date +%s.%N)
rebuilt=$(grep -c "Building CXX" "$out/touched.log" || true)
printf 'touched views/SoftKnob.h: %d units rebuilt, %.1f s wall\n' "$rebuilt" "$(echo "$end - $start" | bc)"
