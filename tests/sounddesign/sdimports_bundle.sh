#!/bin/sh
# A factory import seen by the real bundle: kyv-sdtool imports a bank of ten
# presets as the pack "Imported Pads" into a fresh user home's presets root;
# kyv-host then opens the editor there, its database lists the ten presets of
# the pack, and a click on the header's preset loader opens its bank menu (the
# picture of the editor is kept in the work folder).
#   sdimports_bundle.sh KYV_SDTOOL KYV_HOST BUNDLE XVFB.SH WORKDIR
set -e
tool="$1"; host="$2"; bundle="$3"; xvfb="$4"; work="$5"
rm -rf "$work"; mkdir -p "$work/home"
export XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" KYV_PIPE_DIR="$work/home/pipes"
root="$XDG_DATA_HOME/Vorlake/Presets"
sh "$(dirname "$0")/../support/answered_welcome.sh" "$XDG_CONFIG_HOME"
"$xvfb" private "$tool" --root "$root" --no-dictionary make-bank "$work/ten.bank" 10 \
  import-factory "$work/ten.bank" "Imported Pads" >"$work/import.txt" 2>&1
grep -qxF "status: Success Successfully imported as Factory" "$work/import.txt" ||
  { echo "import failed: $(grep status "$work/import.txt" | tail -1)"; exit 1; }
"$xvfb" private "$host" snapshot "$bundle" --out "$work/editor.png" --settle 500 \
  --script "click 380,23; sync" >"$work/host.txt" 2>&1
grep -q 'Closed a popup menu left open by "click 380,23"' "$work/host.txt" ||
  { echo "the preset loader opened no menu"; cat "$work/host.txt"; exit 1; }
listed=$(sqlite3 "$root/db.db3" "select count(*) from Preset_Id where file_path like '%/KYV V/Factory/Imported Pads/Bank Preset %'")
[ "$listed" = 10 ] || { echo "the plug-in's database lists $listed of the ten imported presets"; exit 1; }
[ -s "$work/editor.png" ] || { echo "no picture"; exit 1; }
echo "factory import seen by the bundle"
