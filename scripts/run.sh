#!/usr/bin/env bash
# Sets up the machine, builds the product and runs the main job.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$KYV_ROOT/scripts/setup.sh"
kyv_build "$KYV_ROOT/build"

OUT="$KYV_ROOT/build/out"
HOST="$OUT/bin/kyv-host"
PLUGIN="$OUT/KYV V.vst3/Contents/x86_64-linux/KYV V.so"
if [ -x "$HOST" ] && [ -f "$PLUGIN" ] && "$HOST" info "$PLUGIN" >/dev/null 2>&1; then
  WAV="${1:-$KYV_ROOT/build/kyv-phrase.wav}"
  "$HOST" render "$PLUGIN" --out "$WAV" --seconds 4 \
    --note 60:0:0.9:100 --note 64:0.5:0.9:90 --note 67:1:0.9:90 --note 72:1.5:2:110
  # Report the level, so a silent render is never mistaken for a working one.
  python3 - "$WAV" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, peak = 12, 0.0
while pos + 8 <= len(data):
    cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if cid == b"data":
        samples = struct.unpack("<%df" % (size // 4), data[pos + 8:pos + 8 + size - size % 4])
        peak = max((abs(x) for x in samples), default=0.0)
        break
    pos += 8 + size + (size & 1)
print("Rendered %s, peak level %.4f%s" % (sys.argv[1], peak,
      " (silent: the plug-in does not connect its engine yet)" if peak == 0.0 else ""))
PY
else
  echo "The plug-in does not make sound yet; built:"
  find "$OUT" -type f \( -name '*.so' -o -perm -u+x \) | sed "s|$OUT/|  |" | sort
fi
