#!/bin/sh
# The types, image and icon filters of a GUI linked to the preset browser's
# filters over a real database: browser_widgets.sh KYVUI KYV_PRESETDB
# PRESETS_DIR FIXTURES OUT GUI:SCRIPT... The database holds the types Bass
# and Keys with their subtypes, in three banks: "Alpha" (the two basses),
# "../x" (one keys preset) and "Factory" (two more). A shared folder of the
# output holds the picture of Alpha (red, 200 x 200), a decoy "x.png" just
# outside the packs image folder (green), and a blue 200 x 100 icon. Each
# GUI.xml is built with SCRIPT.txt played on it (signals traced, the slot
# calls of GUI.calls made first, OUT standing for the output folder); no
# placeholder may stand in for a widget; the lines of
# SCRIPT_out.txt must all be in the output, and the tree and the picture are
# probed against SCRIPT_tree.txt and SCRIPT_probes.txt (when present).
set -e
kyvui="$1"; presetdb="$2"; presets="$3"; fixtures="$4"; out="$5"
shift 5
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out"
db="$out/db.db3"
add() { "$presetdb" add-preset "$db" "$presets/$1" >/dev/null 2>&1; }
add "Round Sub Bass"; add "Snappy FM Bass"
"$presetdb" catalogue "$db" rename-pack Factory Alpha >/dev/null 2>&1
add "Crystal Bells"
"$presetdb" catalogue "$db" rename-pack Factory "../x" >/dev/null 2>&1
add "Thumb Piano Pluck"; add "Warm Marimba"
images="$out/programdata/Vorlake/Shared/images/brovia8_images"
mkdir -p "$images/packs"
python3 "$here/make_png.py" "$images/packs/Alpha.png" 200 200 FF0000
python3 "$here/make_png.py" "$images/x.png" 200 200 00FF00
python3 "$here/make_png.py" "$out/wide.png" 200 100 0000FF
export KYV_PROGRAMDATA_DIR="$out/programdata"
status=0
for case in "$@"; do
  gui="${case%%:*}"; script="${case#*:}"
  set -- --script "$fixtures/$script.txt"
  if [ -f "$fixtures/$gui.calls" ]; then
    while IFS= read -r call; do
      set -- "$@" --call "$(printf '%s' "$call" | sed "s|OUT|$out|g")"
    done <"$fixtures/$gui.calls"
  fi
  "$kyvui" build "$fixtures/$gui.xml" --browser-db "$db" --trace-signals "$@" \
    --dump-tree "$out/$script.json" --png "$out/$script.png" >"$out/$script.out" 2>&1 || status=1
  # Every tag builds its widget: no placeholder stands in for one.
  if grep -q '"tag":' "$out/$script.json"; then
    echo "$script: a placeholder stands in for a widget"; status=1
  fi
  if [ -f "$fixtures/${script}_out.txt" ]; then
    while IFS= read -r line; do
      case "$line" in ''|'#'*) continue ;; esac
      grep -Fqx -- "$line" "$out/$script.out" || { echo "$script: missing line: $line"; status=1; }
    done <"$fixtures/${script}_out.txt"
  fi
  if [ -f "$fixtures/${script}_tree.txt" ]; then
    python3 "$here/probe_tree.py" "$out/$script.json" "$fixtures/${script}_tree.txt" || status=1
  fi
  if [ -f "$fixtures/${script}_probes.txt" ]; then
    sh "$here/probe_png.sh" "$out/$script.png" "$fixtures/${script}_probes.txt" || status=1
  fi
done
[ $status -eq 0 ] || cat "$out"/*.out | head -60
exit $status
