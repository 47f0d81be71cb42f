#!/bin/sh
# The browser's side views through kyvui over a real database folder:
# side_views.sh KYVUI KYV_PRESETDB FIXTURES OUT SCRIPT... The seven colour
# tags get their rows and files first. Each SCRIPT.txt is played on side.xml
# (signals traced); the lines of SCRIPT_out.txt must all be in the output and
# the picture is probed against SCRIPT_probes.txt.
set -e
kyvui="$1"; presetdb="$2"; fixtures="$3"; out="$4"
shift 4
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out"
db="$out/db.db3"
for tag in Red Orange Yellow Green Blue Purple Gray; do
  "$presetdb" tag "$db" "$tag" >/dev/null
done
status=0
for script in "$@"; do
  "$kyvui" build "$fixtures/side.xml" --browser-db "$db" --attach-browser --trace-signals \
    --script "$fixtures/$script.txt" --dump-tree "$out/$script.json" --png "$out/$script.png" \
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
done
exit $status
