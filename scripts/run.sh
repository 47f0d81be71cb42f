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
  echo "Rendered $WAV"
else
  echo "The plug-in does not make sound yet; built:"
  find "$OUT" -type f \( -name '*.so' -o -perm -u+x \) | sed "s|$OUT/|  |" | sort
fi
