#!/bin/sh
# The filter lists of a GUI linked to the preset browser's filter controllers
# over a real database: browser_filters.sh KYVUI KYV_PRESETDB PRESETS_DIR
# FIXTURES OUT. The database gets two banks, "Alpha" and "Factory" (a factory
# preset, its bank renamed, then a second one); the fixture's list and grid of
# the bank filter are clicked as its script says, and the tree and the picture
# are probed.
set -e
kyvui="$1"; presetdb="$2"; presets="$3"; fixtures="$4"; out="$5"
rm -rf "$out"
mkdir -p "$out"
db="$out/db.db3"
first=$(find "$presets" -type f ! -name '.*' ! -name '*.*' | sort | head -n 1)
second=$(find "$presets" -type f ! -name '.*' ! -name '*.*' | sort | sed -n 2p)
"$presetdb" add-preset "$db" "$first" >/dev/null
"$presetdb" catalogue "$db" rename-pack Factory Alpha >/dev/null
"$presetdb" add-preset "$db" "$second" >/dev/null
"$kyvui" build "$fixtures/linked.xml" --browser-db "$db" --script "$fixtures/linked.txt" \
  --dump-tree "$out/linked.json" --png "$out/linked.png"
status=0
python3 "$(dirname "$0")/probe_tree.py" "$out/linked.json" "$fixtures/linked_tree.txt" || status=1
sh "$(dirname "$0")/probe_png.sh" "$out/linked.png" "$fixtures/linked_probes.txt" || status=1
exit $status
