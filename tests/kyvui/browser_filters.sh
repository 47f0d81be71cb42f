#!/bin/sh
# The filter lists of a GUI linked to the preset browser's filter controllers
# over a real database: browser_filters.sh KYVUI KYV_PRESETDB PRESETS_DIR
# FIXTURES OUT GUI:SCRIPT... The database gets two banks, "Alpha" and
# "Factory" (a factory preset, its bank renamed, then a second one); each
# GUI.xml is built with SCRIPT.txt played on it, and the tree and the picture
# are probed against SCRIPT_tree.txt and SCRIPT_probes.txt (when present).
set -e
kyvui="$1"; presetdb="$2"; presets="$3"; fixtures="$4"; out="$5"
shift 5
rm -rf "$out"
mkdir -p "$out"
db="$out/db.db3"
first=$(find "$presets" -type f ! -name '.*' ! -name '*.*' | sort | head -n 1)
second=$(find "$presets" -type f ! -name '.*' ! -name '*.*' | sort | sed -n 2p)
"$presetdb" add-preset "$db" "$first" >/dev/null
"$presetdb" catalogue "$db" rename-pack Factory Alpha >/dev/null
"$presetdb" add-preset "$db" "$second" >/dev/null
status=0
for case in "$@"; do
  gui="${case%%:*}"; script="${case#*:}"
  "$kyvui" build "$fixtures/$gui.xml" --browser-db "$db" --script "$fixtures/$script.txt" \
    --dump-tree "$out/$script.json" --png "$out/$script.png"
  python3 "$(dirname "$0")/probe_tree.py" "$out/$script.json" "$fixtures/${script}_tree.txt" || status=1
  if [ -f "$fixtures/${script}_probes.txt" ]; then
    sh "$(dirname "$0")/probe_png.sh" "$out/$script.png" "$fixtures/${script}_probes.txt" || status=1
  fi
done
exit $status
