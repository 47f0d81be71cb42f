#!/bin/sh
# The toolbar browser and its dispatcher over a real preset database:
# toolbar_browser.sh KYVUI KYV_PRESETDB FIXTURES OUT GUI:SCRIPT... The eight
# presets of FIXTURES/presets.txt are written as user presets of the bank
# "Toolbar" and scanned into OUT/db.db3; each GUI.xml (in FIXTURES unless the
# path is absolute; desc.xml beside it) is built with FIXTURES/SCRIPT.txt
# played on it and the options of $KYVUI_ARGS, its output compared with
# SCRIPT.expected, and its picture probed against SCRIPT_probes.txt when
# present.
set -e
kyvui="$1"; presetdb="$2"; fixtures="$3"; out="$4"
shift 4
rm -rf "$out"
mkdir -p "$out"
grep -v '^#' "$fixtures/presets.txt" | while IFS=';' read -r name type subtype; do
  "$presetdb" write-preset "$out/KYV V/User/Toolbar/$name" Toolbar "$name" "$type" Ann "$subtype"
done
"$presetdb" populate "$out" --foreground >/dev/null
status=0
for case in "$@"; do
  gui="${case%%:*}"; script="${case#*:}"
  case "$gui" in /*) ;; *) gui="$fixtures/$gui" ;; esac
  # shellcheck disable=SC2086
  "$kyvui" build "$gui.xml" --desc "$(dirname "$gui")/desc.xml" --browser-db "$out/db.db3" --trace-signals \
    --script "$fixtures/$script.txt" --png "$out/$script.png" ${KYVUI_ARGS:-} >"$out/$script.out"
  if [ -f "$fixtures/$script.expected" ]; then
    diff "$fixtures/$script.expected" "$out/$script.out" || status=1
  fi
  if [ -f "$fixtures/${script}_probes.txt" ]; then
    sh "$(dirname "$0")/probe_png.sh" "$out/$script.png" "$fixtures/${script}_probes.txt" || status=1
  fi
done
exit $status
