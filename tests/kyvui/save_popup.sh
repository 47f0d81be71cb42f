#!/bin/sh
# The Save As popup and the preset drop zones over a real database:
# save_popup.sh KYVUI KYV_PRESETDB FIXTURES OUT SCRIPT... The database holds
# one user preset, "Brass 1" in the bank "Mine", its file in the bank's
# folder beside the database. Each SCRIPT.txt is played on
# save.xml (signals traced, the browser controller reachable through the
# preset manager); the lines of SCRIPT_out.txt must all be in the output, the
# tree is probed against SCRIPT_tree.txt and the picture against
# SCRIPT_probes.txt (when present).
set -e
kyvui="$1"; presetdb="$2"; fixtures="$3"; out="$4"
shift 4
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out/user"
db="$out/db.db3"
"$presetdb" write-preset "$out/user/Brass 1" Mine "Brass 1" Brass Me >/dev/null
"$presetdb" add-preset "$db" "$out/user/Brass 1" >/dev/null 2>&1
# Its file where the preset manager keeps the bank's files, beside the database.
mkdir -p "$out/KYV V/User/Mine"
cp "$out/user/Brass 1" "$out/KYV V/User/Mine/Brass 1"
export KYV_PROGRAMDATA_DIR="$out/programdata"
status=0
for script in "$@"; do
  set --
  if [ -f "$fixtures/$script.answers" ]; then
    while IFS= read -r answer; do set -- "$@" --menu-answer "$answer"; done <"$fixtures/$script.answers"
  fi
  "$kyvui" build "$fixtures/save.xml" --browser-db "$db" --attach-browser --trace-signals \
    --script "$fixtures/$script.txt" --dump-tree "$out/$script.json" --png "$out/$script.png" \
    "$@" >"$out/$script.out" 2>&1 || status=1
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
exit $status
