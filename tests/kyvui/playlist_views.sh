#!/bin/sh
# The playlist editor and the stage view through kyvui over a real database
# folder: playlist_views.sh KYVUI KYV_PRESETDB FIXTURES OUT SCRIPT... The
# playlist "Live" gets song A (A1, A2), song B (empty) and song C (C1). Each
# SCRIPT.txt is played on playlist.xml (signals traced);
# the lines of SCRIPT_out.txt must all be in the output and the tree is
# probed against SCRIPT_tree.txt, the picture against SCRIPT_probes.txt.
set -e
kyvui="$1"; presetdb="$2"; fixtures="$3"; out="$4"
shift 4
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out/KYV V/User/Mine"
db="$out/db.db3"
for name in A1 A2 C1; do
  "$presetdb" write-preset "$out/KYV V/User/Mine/$name" Mine "$name" Pad Me >/dev/null
  "$presetdb" add-preset "$db" "$out/KYV V/User/Mine/$name" >/dev/null 2>&1
done
for song in A B C; do
  "$presetdb" playlist "$db" Live add-song "$song" >/dev/null
done
"$presetdb" playlist "$db" Live add-to A -1 "$out/KYV V/User/Mine/A1" >/dev/null
"$presetdb" playlist "$db" Live add-to A -1 "$out/KYV V/User/Mine/A2" >/dev/null
"$presetdb" playlist "$db" Live add-to C -1 "$out/KYV V/User/Mine/C1" >/dev/null
status=0
for script in "$@"; do
  "$kyvui" build "$fixtures/playlist.xml" --browser-db "$db" --attach-browser --open-playlist Live \
    --trace-signals --script "$fixtures/$script.txt" --dump-tree "$out/$script.json" --png "$out/$script.png" \
    >"$out/$script.out" 2>&1 || status=1
  if grep -q '"tag":' "$out/$script.json"; then
    echo "$script: a placeholder stands in for a widget"; status=1
  fi
  if [ -f "$fixtures/${script}_out.txt" ]; then
    while IFS= read -r line; do
      case "$line" in ''|'#'*) continue ;; esac
      grep -Fqx -- "$line" "$out/$script.out" || { echo "$script: missing line: $line"; status=1; }
    done <"$fixtures/${script}_out.txt"
  fi
  if [ -f "$fixtures/${script}_probes.txt" ]; then
    sh "$here/probe_png.sh" "$out/$script.png" "$fixtures/${script}_probes.txt" || status=1
  fi
  if [ -f "$fixtures/${script}_tree.txt" ]; then
    python3 "$here/probe_tree.py" "$out/$script.json" "$fixtures/${script}_tree.txt" || status=1
  fi
done
exit $status
