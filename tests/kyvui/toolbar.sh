#!/bin/sh
# The preset toolbar in a fixture header over a real database:
# toolbar.sh KYVUI KYV_PRESETDB FIXTURES RESOURCES OUT SCRIPT... The database
# holds the user presets "Brass 1" to "Brass 3" in the bank "Mine" and the factory preset "Crystal Bells", their files where the preset
# manager keeps them (beside the database); the information panel's
# backgrounds are three numbered ones for "Brass & Winds" and a default one. Each
# SCRIPT.txt is played on toolbar.xml (signals traced); the lines of
# SCRIPT_out.txt must all be in the output, the tree is probed against
# SCRIPT_tree.txt and the picture against SCRIPT_probes.txt (when present).
# Last the checks that look at the files: the mandatory children, the save
# time and the like in the database, the UTF-8 of a shortened name, and the
# same background for the same name on every run.
set -e
kyvui="$1"; presetdb="$2"; fixtures="$3"; resources="$4"; out="$5"
shift 5
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out/KYV V/User/Mine" "$out/KYV V/Factory/Factory"
db="$out/db.db3"
for name in "Brass 1" "Brass 2" "Brass 3"; do
  "$presetdb" write-preset "$out/KYV V/User/Mine/$name" Mine "$name" Brass Me >/dev/null
  "$presetdb" add-preset "$db" "$out/KYV V/User/Mine/$name" >/dev/null 2>&1
done
# A file where the bank "Blocked" would have its folder: a save there fails.
printf 'not a folder' >"$out/KYV V/User/Blocked"
cp "$resources/preset/KYV V/Factory/Factory/Crystal Bells" "$out/KYV V/Factory/Factory/Crystal Bells"
"$presetdb" add-preset "$db" "$out/KYV V/Factory/Factory/Crystal Bells" >/dev/null 2>&1
# Backgrounds (the type as the preset reads it): 1 red, 2 green, 3 blue, Default grey.
export KYV_PROGRAMDATA_DIR="$out/programdata"
bg="$KYV_PROGRAMDATA_DIR/Vorlake/Shared/images/brovia8_images/bmp/100%/preset_bg"
for entry in "Brass & Winds/1:#C00000" "Brass & Winds/2:#00C000" "Brass & Winds/3:#0000C0" "Default:#808080"; do
  mkdir -p "$bg/${entry%%:*}"
  convert -size 60x40 "xc:${entry#*:}" "$bg/${entry%%:*}/PRESET-INFO.png"
done
status=0
run() {
  script="$1"; shift
  "$kyvui" build "$fixtures/toolbar.xml" --browser-db "$db" --attach-browser --trace-signals \
    --script "$fixtures/$script.txt" --dump-tree "$out/$script.json" --png "$out/$script.png" \
    "$@" >"$out/$script.out" 2>&1 || status=1
}
for script in "$@"; do
  run "$script"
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

# A header without a mandatory child does not build.
"$kyvui" build "$fixtures/nofavorite.xml" --browser-db "$db" --attach-browser >"$out/nofavorite.out" 2>&1 && status=1
grep -q "Missing at least one mandatory button" "$out/nofavorite.out" ||
  { echo "no favourite button: not refused as expected"; cat "$out/nofavorite.out"; status=1; }
"$kyvui" build "$fixtures/nosavepopup.xml" --browser-db "$db" --attach-browser >"$out/nosavepopup.out" 2>&1 && status=1
grep -q "Mandatory component PresetSavePopup not found. (in BrowserToolbarPreset)" "$out/nosavepopup.out" ||
  { echo "no save popup: not refused as expected"; cat "$out/nosavepopup.out"; status=1; }

# Three steps within the load delay load once.
if [ -f "$out/steps.out" ]; then
  loads=$(grep -c '^probe load [^r]' "$out/steps.out" || true)
  [ "$loads" = 2 ] || { echo "steps: $loads loads, expected 2 (the first row, then the third step)"; status=1; }
fi
# A plain save stamps the database row with the time of the save.
if [ -f "$out/save.out" ]; then
  saved=$(sqlite3 "$db" "SELECT time_last_save FROM Preset_Id WHERE name='Brass 2'")
  now=$(date +%s)
  if [ -z "$saved" ] || [ $((now - saved)) -gt 2 ] || [ $((now - saved)) -lt 0 ]; then
    echo "save: time_last_save $saved is not within 2 s of $now"; status=1
  fi
  liked=$(sqlite3 "$db" "SELECT favorite FROM Preset_Id WHERE name='Brass 2'")
  [ "$liked" = 1 ] || { echo "save: Ctrl+Shift+L left favorite $liked"; status=1; }
fi
# A failed save is not reported done.
if [ -f "$out/failedsave.out" ]; then
  ! grep -q '^signal Toolbar.SaveDone' "$out/failedsave.out" || { echo "failedsave: SaveDone emitted"; status=1; }
  [ "$(cat "$out/KYV V/User/Blocked")" = "not a folder" ] || { echo "failedsave: the blocking file changed"; status=1; }
fi
# The shortened long name is whole UTF-8 text and keeps the marker.
if [ -f "$out/names.out" ]; then
  grep '^toolbar name=Long' "$out/names.out" >"$out/names_shown.txt" || true
  [ -s "$out/names_shown.txt" ] || { echo "names: the long name was not shown"; status=1; }
  iconv -f UTF-8 -t UTF-8 "$out/names_shown.txt" >/dev/null || { echo "names: the shown text is not UTF-8"; status=1; }
  grep -q '^toolbar name=Long.*[.][.][.][*] current=' "$out/names_shown.txt" ||
    { echo "names: the long name does not end in ...*"; cat "$out/names_shown.txt"; status=1; }
fi
# A load refused for its version tells the user why.
if [ -f "$out/factory.json" ]; then
  python3 - "$out/factory.json" <<'PY' || status=1
import json, sys
def find(node):
    if node.get("name") == "MessagePopup":
        return node
    for child in node.get("children", []):
        found = find(child)
        if found:
            return found
popup = find(json.load(open(sys.argv[1], encoding="utf-8")))
expected = "This preset can't be opened in this version of KYV V.\nPlease update to the latest version."
if popup is None or popup.get("message") != expected:
    print("factory: the message popup says %r" % (popup or {}).get("message"))
    sys.exit(1)
PY
fi
# The same name gets the same background on every run.
if [ -f "$out/picture.png" ]; then
  first=$(convert "$out/picture.png" -format "%[hex:p{460,30}]" info:)
  run picture
  second=$(convert "$out/picture.png" -format "%[hex:p{460,30}]" info:)
  case "$first" in C00000FF|00C000FF|0000C0FF) ;; *) echo "picture: background $first is not a Brass one"; status=1 ;; esac
  [ "$first" = "$second" ] || { echo "picture: background $first, then $second"; status=1; }
fi
exit $status
