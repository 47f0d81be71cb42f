#!/usr/bin/env bash
# Plays the demo phrase (resources/demo/phrase.mid) with the factory preset
# "Glass Tine Piano" through the built plug-in and writes the WAV file given
# (default build/kyv-phrase.wav). Exits non-zero when the plug-in does not
# load, the render fails or the result is silent.
# KYV_BUNDLE, KYV_HOST and KYV_DEMO_PRESET point it at another bundle, host
# or preset file.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build/out"
HOST="${KYV_HOST:-$OUT/bin/kyv-host}"
BUNDLE="${KYV_BUNDLE:-$OUT/KYV V.vst3}"
PRESET="${KYV_DEMO_PRESET:-$BUNDLE/Contents/preset/KYV V/Factory/Factory/Glass Tine Piano}"
PHRASE="$ROOT/resources/demo/phrase.mid"
WAV="${1:-$ROOT/build/kyv-phrase.wav}"

fail() {
  echo "render_demo.sh: $*" >&2
  exit 1
}

[ -x "$HOST" ] || fail "the host $HOST was not built"
"$HOST" info "$BUNDLE" >/dev/null || fail "the plug-in $BUNDLE does not load"
[ -f "$PRESET" ] || fail "the preset $PRESET is not there"
"$HOST" render "$BUNDLE" --out "$WAV" --midi "$PHRASE" --seconds 13 --state-in "$PRESET" --settle 50 >/dev/null \
  || fail "rendering the phrase failed"

# Measure the result, so a silent render is never mistaken for a working one.
python3 - "$WAV" "$(basename "$PRESET")" <<'PY'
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
if not samples or not all(math.isfinite(x) for x in samples):
    sys.exit("render_demo.sh: the render in %s is empty or broken" % path)
peak = max(abs(x) for x in samples)
rms = math.sqrt(sum(x * x for x in samples) / len(samples))
# The engine's own noise floor is about -90 dBFS: below -60 dBFS nothing plays.
if rms < 1e-3:
    sys.exit("render_demo.sh: the render in %s is silent (RMS %.1f dBFS)" % (path, 20 * math.log10(max(rms, 1e-12))))
print("Rendered the demo phrase with the preset \"%s\" to %s" % (preset, path))
print("Peak %.1f dBFS, RMS %.1f dBFS" % (20 * math.log10(peak), 20 * math.log10(max(rms, 1e-12))))
PY
