#!/usr/bin/env bash
# Sets up the machine, builds the product and runs the main job: the demo
# phrase (resources/demo/phrase.mid) played by the factory preset
# "Glass Tine Piano" through the plug-in, written to a WAV file.
# Exits non-zero when the plug-in does not load, the render fails or the
# result is silent.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$KYV_ROOT/scripts/setup.sh"
kyv_build "$KYV_ROOT/build"

OUT="$KYV_ROOT/build/out"
HOST="$OUT/bin/kyv-host"
BUNDLE="$OUT/KYV V.vst3"
PRESET_NAME="Glass Tine Piano"
PRESET="$BUNDLE/Contents/preset/KYV V/Factory/Factory/$PRESET_NAME"
PHRASE="$KYV_ROOT/resources/demo/phrase.mid"
WAV="${1:-$KYV_ROOT/build/kyv-phrase.wav}"

fail() {
  echo "run.sh: $*" >&2
  exit 1
}

[ -x "$HOST" ] || fail "the host $HOST was not built"
[ -f "$PRESET" ] || fail "the factory preset \"$PRESET_NAME\" is not installed in $BUNDLE"
"$HOST" info "$BUNDLE" >/dev/null || fail "the plug-in $BUNDLE does not load"
"$HOST" render "$BUNDLE" --out "$WAV" --midi "$PHRASE" --seconds 13 --state-in "$PRESET" --settle 50 \
  || fail "rendering the phrase failed"

# Measure the result, so a silent render is never mistaken for a working one.
python3 - "$WAV" "$PRESET_NAME" <<'PY'
import math, struct, sys
path, preset = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
pos, samples = 12, ()
while pos + 8 <= len(data):
    cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if cid == b"data":
        samples = struct.unpack("<%df" % (size // 4), data[pos + 8:pos + 8 + size - size % 4])
        break
    pos += 8 + size + (size & 1)
peak = max((abs(x) for x in samples), default=0.0)
rms = math.sqrt(sum(x * x for x in samples) / len(samples)) if samples else 0.0
if not all(math.isfinite(x) for x in samples) or peak < 1e-4:
    sys.exit("run.sh: the render in %s is silent or broken (peak %.6f)" % (path, peak))
print("Rendered the demo phrase with the factory preset \"%s\" to %s" % (preset, path))
print("Peak %.1f dBFS, RMS %.1f dBFS" % (20 * math.log10(peak), 20 * math.log10(max(rms, 1e-12))))
PY
