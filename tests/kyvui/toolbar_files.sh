#!/bin/sh
# The preset toolbar's menus, export and import over a real database:
# toolbar_files.sh KYVUI KYV_PRESETDB FIXTURES RESOURCES OUT. The GUI file is
# copied into OUT/resources, so that the opening preset goes to OUT/tmp; the
# user data folder (marker files, presets root) is OUT/programdata. Each case
# runs kyvui with its own answers to the menus and file dialogs and checks
# what it printed and the files it left.
set -e
kyvui="$1"; presetdb="$2"; fixtures="$3"; resources="$4"; out="$5"
rm -rf "$out"
mkdir -p "$out/resources" "$out/KYV V/User/My Bank" "$out/KYV V/Factory/Factory" "$out/docs"
db="$out/db.db3"
for name in "Brass 1" "Brass 2"; do
  "$presetdb" write-preset "$out/KYV V/User/My Bank/$name" "My Bank" "$name" Brass Me >/dev/null
  "$presetdb" add-preset "$db" "$out/KYV V/User/My Bank/$name" >/dev/null 2>&1
done
for name in "Crystal Bells" "Default"; do
  cp "$resources/preset/KYV V/Factory/Factory/$name" "$out/KYV V/Factory/Factory/$name"
  "$presetdb" add-preset "$db" "$out/KYV V/Factory/Factory/$name" >/dev/null 2>&1
done
export KYV_PROGRAMDATA_DIR="$out/programdata"
mkdir -p "$KYV_PROGRAMDATA_DIR/Vorlake"
status=0
fail() { echo "$*"; status=1; }
gui() { sed "s/TAG/$1/g" "$fixtures/toolbar.xml.in" >"$out/resources/$1.xml"; }
gui browser_toolbar_preset
gui simple_browser_toolbar_preset
# run NAME TAG SCRIPT [kyvui options]: the script's lines are in OUT/NAME.txt.
run() {
  name="$1"; tag="$2"; shift 2
  printf '%s\n' "$1" | tr ';' '\n' >"$out/$name.txt"; shift
  "$kyvui" build "$out/resources/$tag.xml" --browser-db "$db" --attach-browser --script "$out/$name.txt" \
    --png "$out/$name.png" "$@" >"$out/$name.out" 2>&1 || fail "$name: kyvui failed"
}
has() { grep -Fq -- "$2" "$out/$1.out" || fail "$1: missing: $2"; }
hasnot() { ! grep -Fq -- "$2" "$out/$1.out" || fail "$1: unexpected: $2"; }
# Classic FM voice files: a 32-voice bank, one voice, a malformed one.
python3 - "$out" <<'PY'
import os, sys
out = sys.argv[1]
def dump(fmt, data):
    size = len(data)
    check = (-sum(data)) & 0x7F
    return bytes([0xF0, 0x43, 0x00, fmt, size >> 7, size & 0x7F]) + bytes(data) + bytes([check, 0xF7])
def name(text):
    return list(text.ljust(10).encode("ascii"))
bank = []
for voice in range(32):
    packed = [0] * 128
    packed[118:128] = name("Voice %d" % (voice + 1))
    bank += packed
single = [0] * 155
single[145:155] = name("Lone Bell")
for folder in ("Voices", "Single", "Bad", "Other"):
    os.makedirs(os.path.join(out, folder), exist_ok=True)
open(os.path.join(out, "Voices", "bank.syx"), "wb").write(dump(0x09, bank))
open(os.path.join(out, "Single", "one.SYX"), "wb").write(dump(0x00, single))
open(os.path.join(out, "Bad", "bad.syx"), "wb").write(b"\xF0\x43\x00\x09\x20\x00" + bytes(40) + b"\xF7")
open(os.path.join(out, "Other", "voices.syxx"), "wb").write(dump(0x09, bank))
PY

# A preset load finishes on the message loop: each case that steps to the next
# preset runs the loop for half a second (a build with sanitizers, on a loaded
# machine, took more than the 40 ms that once did).
# -- The settings menu of a user preset, and the export of it with an unsaved edit.
run export browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;presetedit Toolbar EditProbe 0.625;call Toolbar.OpenSettingsMenu();toolbarpopup Toolbar" \
  --menu-answer 6 --file-answer "$out/docs/preset.zip"
has export "menu | New Preset | Save Preset | Save Preset As... | Save as Opening Preset | Import... | Export > 6:Export Preset... > 0:Export Bank > 7:My Bank | Resize Window > 8:Zoom Out (Ctrl -) > 9:Zoom In (Ctrl +) > 10:100% | Tutorials | Help > 12:User Manual > 13:FAQ | About"
grep -Eq '^filedialog save "Export Preset User\\My Bank\\Brass 1" start=KYV_Preset_Brass 1_[0-9]{8}_[0-9]{2}h[0-9]{2}\.kyvbank patterns=\*$' "$out/export.out" ||
  fail "export: dialog title or default name: $(grep filedialog "$out/export.out")"
# The end is said, with where the archive went and what it does not carry.
has export "popup shown=1 title=Exported message=The preset \"Brass 1\" from the user bank \"My Bank\" was exported to $out/docs/preset.zip."
has export "Tags and playlists stay in this library; the likes go with the presets."
entries=$(unzip -Z1 "$out/docs/preset.zip" 2>/dev/null || true)
[ "$(printf '%s\n' "$entries" | grep -c .)" = 1 ] && printf '%s\n' "$entries" | grep -q 'My Bank/Brass 1$' ||
  fail "export: archive entries: $entries"
unzip -p "$out/docs/preset.zip" "$entries" | grep -q ' 9 EditProbe 0.625' ||
  fail "export: the edited value is not in the exported preset"

# -- A bank whose preset is tagged: the message names the tag the archive
# does not carry.
"$presetdb" tag "$db" Red "$out/KYV V/User/My Bank/Brass 1" >/dev/null 2>&1
run tagged browser_toolbar_preset "call Toolbar.OpenSettingsMenu();toolbarpopup Toolbar" \
  --menu-answer 7 --file-answer "$out/docs/bank.kyvbank"
has tagged "title=Exported message=The bank \"My Bank\" (2 presets) was exported to $out/docs/bank.kyvbank."
has tagged "Not in the archive: the tag Red (tags and playlists stay in this library; the likes go with the presets)."
[ -f "$out/docs/bank.kyvbank" ] || fail "tagged: no archive written"

# -- A bank without a readable preset onto an existing file: refused, the old file kept.
"$presetdb" write-preset "$out/KYV V/User/Empty Bank/Ghost" "Empty Bank" Ghost Brass Me >/dev/null
"$presetdb" add-preset "$db" "$out/KYV V/User/Empty Bank/Ghost" >/dev/null 2>&1
rm "$out/KYV V/User/Empty Bank/Ghost"
printf 'the old archive' >"$out/docs/old.zip"
cp "$out/docs/old.zip" "$out/old.zip.copy"
run empty browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.OpenSettingsMenu();toolbarpopup Toolbar" \
  --menu-answer 7 --file-answer "$out/docs/old.zip"
grep -q '^filedialog save "Export Bank User\\Empty Bank" start=KYV V_Bank_Empty Bank_[0-9]\{8\}_[0-9]\{2\}h[0-9]\{2\}\.kyvbank ' "$out/empty.out" ||
  fail "empty: dialog: $(grep filedialog "$out/empty.out")"
has empty "popup shown=1 title=Error message=Cannot export an empty preset list button0=Ok"
cmp -s "$out/docs/old.zip" "$out/old.zip.copy" || fail "empty: the old file changed"

# -- An export into a folder that is not there: the export's own error.
run nowhere browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.OpenSettingsMenu();toolbarpopup Toolbar" \
  --menu-answer 6 --file-answer "$out/nowhere/preset.zip"
has nowhere "popup shown=1 title=Error message=Cannot write the file $out/nowhere/preset.zip button0=Ok"
[ ! -e "$out/nowhere" ] || fail "nowhere: the folder was made"
"$presetdb" sql "$db" "DELETE FROM Preset_Id WHERE name = 'Ghost'" >/dev/null 2>&1 || true

# -- Voice files: by the chooser, then each route by its extension.
run voices browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.OpenSettingsMenu();toolbarpopup Toolbar;toolbarimport Toolbar $out/Single/one.SYX;toolbarimport Toolbar $out/Bad/bad.syx;toolbarpopup Toolbar;toolbarimport Toolbar $out/Other/voices.syxx;toolbarpopup Toolbar" \
  --menu-answer 5 --file-answer "$out/Voices/bank.syx"
# The dialog opens in the remembered folder or the nearest one above it that
# exists (the home's name depends on who runs the test). It lists every kind
# the import takes: the archives the export writes, zip archives and voice files.
grep -Eq '^filedialog open "Import" start=[^ ]* patterns=\*\.kyvbank;\*\.kyvpreset;\*\.zip;\*\.syx$' "$out/voices.out" ||
  fail "voices: import dialog: $(grep filedialog "$out/voices.out")"
# The message says where the 32 voices went (it spans two lines).
has voices "popup shown=1 title=Info message=Presets imported successfully."
has voices '32 presets imported into the bank "Voices_Sysex". button0=Ok'
has voices "popup shown=1 title=Error message=The Sysex file could not be converted."
has voices "$out/Bad/bad.syx: "
has voices "popup shown=1 title=Error message=An error occured while importing $out/Other/voices.syxx"
count=$(sqlite3 "$db" "SELECT count(*) FROM Preset_Id pi JOIN Packs p ON p.key_id=pi.pack WHERE p.name='Voices_Sysex'")
[ "$count" = 32 ] || fail "voices: $count presets in Voices_Sysex"
names=$(sqlite3 "$db" "SELECT pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id=pi.pack WHERE p.name='Voices_Sysex' ORDER BY pi.name")
[ "$(printf '%s\n' "$names" | head -n 1)" = "01 Voice 1" ] && [ "$(printf '%s\n' "$names" | tail -n 1)" = "32 Voice 32" ] ||
  fail "voices: names $(printf '%s' "$names" | tr '\n' ',')"
single=$(sqlite3 "$db" "SELECT pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id=pi.pack WHERE p.name='Single_Sysex'")
[ "$single" = "Lone Bell" ] || fail "voices: the one voice is '$single'"
[ "$(sqlite3 "$db" "SELECT count(*) FROM Packs WHERE name LIKE 'Bad%' OR name LIKE 'Other%'")" = 0 ] ||
  fail "voices: a refused file made a bank"

# -- An archive that clashes with the bank it came from lands in "<bank>_1",
# which the Banks filter then selects; its one preset is loaded at once.
run clash browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;toolbarimport Toolbar $out/docs/preset.zip;toolbarresults Toolbar" \
  --file-answer -
has clash "import 1"
has clash "banks filter | My Bank_1"
[ "$(grep -c '^probe load Brass 1$' "$out/clash.out")" = 1 ] || fail "clash: the imported preset was not loaded"
[ "$(sqlite3 "$db" "SELECT count(*) FROM Preset_Id pi JOIN Packs p ON p.key_id=pi.pack WHERE p.name='My Bank_1' AND pi.name='Brass 1'")" = 1 ] ||
  fail "clash: no Brass 1 in My Bank_1"

# -- Crafted archives: entries and names that lead out of the presets root.
mkdir -p "$out/craft"
"$presetdb" write-preset "$out/craft/good" Crafted "Good One" Brass Me >/dev/null
"$presetdb" write-preset "$out/craft/evil" "../x" "Evil" Brass Me >/dev/null
"$presetdb" write-preset "$out/craft/evilname" Crafted "../../Evil Name" Brass Me >/dev/null
python3 - "$out/craft" <<'PY'
import sys, zipfile
craft = sys.argv[1]
read = lambda name: open(craft + "/" + name, "rb").read()
with zipfile.ZipFile(craft + "/escape.zip", "w") as archive:
    archive.writestr("KYV/User/Crafted/Good One", read("good"))
    archive.writestr("KYV/User/../../../../escape/evil", read("good"))
with zipfile.ZipFile(craft + "/names.zip", "w") as archive:
    archive.writestr("KYV/User/Crafted/Good One", read("good"))
    archive.writestr("KYV/User/x/Evil", read("evil"))
    archive.writestr("KYV/User/Crafted/Evil Name", read("evilname"))
PY
touch "$out/craft/marker"
sleep 1
find "$out" -name '*vil*' | sort >"$out/craft/before.txt"
run crafted browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;toolbarimport Toolbar $out/craft/escape.zip;toolbarpopup Toolbar;toolbarimport Toolbar $out/craft/names.zip;toolbarpopup Toolbar;toolbarresults Toolbar" \
  --file-answer -
find "$out" -name '*vil*' | sort >"$out/craft/after.txt"
cmp -s "$out/craft/before.txt" "$out/craft/after.txt" || fail "crafted: files appeared: $(diff "$out/craft/before.txt" "$out/craft/after.txt" | grep '^>')"
# Only the presets' folders, the database and the case's own outputs changed.
find "$out" -newer "$out/craft/marker" -type f | grep -v -e "^$out/KYV V/User/" -e "^$out/programdata/Vorlake/" \
  -e "^$out/db.db3" -e "^$out/crafted\." -e "^$out/craft/" -e "^$out/written.txt" >"$out/written.txt" || true
[ ! -s "$out/written.txt" ] || fail "crafted: written outside: $(cat "$out/written.txt")"
has crafted "popup shown=1 title=Error message=An error occured while importing $out/craft/escape.zip button0=Ok"
has crafted "popup shown=1 title=Error message=An error occured while importing $out/craft/names.zip. List of preset in error : button0=Ok"
has crafted 'popup details="Evil Name"'
details=$(grep -A2 '^popup details=' "$out/crafted.out" | tr '\n' '|')
case "$details" in
'popup details="Evil Name": the preset name "../../Evil Name" is not a valid file name (separator, "." or "..")|"Evil": the pack name "../x" is not a valid file name (separator, "." or "..")|'*) ;;
*) fail "crafted: the details do not list the presets that were not imported: $details" ;;
esac
case "$details" in *"Good One"*) fail "crafted: the details list an imported preset: $details" ;; esac
has crafted "banks filter | Crafted"
# The one preset imported beside the refused ones is loaded as a lone import is.
grep -q '^probe load Good One$' "$out/crafted.out" || fail "crafted: the imported preset was not loaded"
[ "$(sqlite3 "$db" "SELECT count(*) FROM Preset_Id WHERE name LIKE '%Evil%'")" = 0 ] || fail "crafted: a refused preset has a row"

# -- Presets the import leaves out are listed with why, their names readable
# even when made of control characters (refused_bank.png and refused.png show the popups).
python3 - "$out/craft" <<'PY'
import sys, zipfile
craft = sys.argv[1]
good = open(craft + "/good", "rb").read()
def preset(bank, name):
    bank, name = bank.encode(), name.encode()
    return good.replace(b" 8 Good One 7 Crafted ", b" %d %s %d %s " % (len(name), name, len(bank), bank))
with zipfile.ZipFile(craft + "/refused.zip", "w") as archive:
    archive.writestr("KYV/User/Refused/one", preset("Refused", "Fine Keys"))
    archive.writestr("KYV/User/Refused/two", preset("Refused", "\x01Bell"))
    archive.writestr("KYV/User/Refused/three", preset("Refused", "x" * 300))
with zipfile.ZipFile(craft + "/badbank.zip", "w") as archive:
    archive.writestr("KYV/User/Bad/one", preset("Bad\x02Bank", "Warm"))
PY
# The path as a dialog may hand it (a doubled separator) is named in its
# generic form, as every other import message names it.
run refused_bank browser_toolbar_preset "toolbarimport Toolbar $out/craft//badbank.zip;toolbarpopup Toolbar"
has refused_bank "popup shown=1 title=Error message=An error occured while importing $out/craft/badbank.zip. List of preset in error : button0=Ok"
has refused_bank 'popup details="Warm" in bank "Bad\x02Bank": This bank name is not allowed.'
run refused browser_toolbar_preset "toolbarimport Toolbar $out/craft/refused.zip;toolbarpopup Toolbar"
has refused "popup shown=1 title=Error message=An error occured while importing $out/craft/refused.zip. List of preset in error : button0=Ok"
has refused 'popup details="\x01Bell" in bank "Refused": This preset name is not allowed.'
has refused "in bank \"Refused\": This preset name is too long (at most 255 bytes)."
[ "$(sqlite3 "$db" "SELECT count(*) FROM Preset_Id WHERE name = 'Fine Keys'")" = 1 ] || fail "refused: Fine Keys was not imported"
[ ! -e "$out/KYV V/User/Bad"* ] || fail "refused: a folder was left for the refused bank"

# The result popup of a successful import (its picture: imported.png).
run imported browser_toolbar_preset "call Toolbar.OpenSettingsMenu();toolbarpopup Toolbar" --menu-answer 5 \
  --file-answer "$out/Single/one.SYX"
has imported "popup shown=1 title=Info message=Presets imported successfully."
# "Voices" imported the same file before: the bank named is the one written.
has imported '1 preset imported into the bank "Single_Sysex_1". button0=Ok'

# With update-filters-after-import off, an import leaves the Banks filter alone.
sed 's/<browser_toolbar_preset title="Toolbar"/<browser_toolbar_preset title="Toolbar" update-filters-after-import="0"/' \
  "$out/resources/browser_toolbar_preset.xml" >"$out/resources/nofilters.xml"
run nofilters nofilters "toolbarimport Toolbar $out/craft/names.zip;toolbarresults Toolbar"
grep -qx 'banks filter' "$out/nofilters.out" || fail "nofilters: $(grep '^banks filter' "$out/nofilters.out")"

# -- The opening preset: "Overwrite" writes the current state beside the
# resources, "Cancel" leaves it, and a folder that cannot be written says so.
pref="$out/tmp/defaultpreset.pref"
run opening browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.OpenSettingsMenu();toolbarpopup Toolbar;press MessagePopup 0;toolbarpopup Toolbar" \
  --menu-answer 4
has opening "popup shown=1 title=Default Preset message=Are you sure you want to change the opening preset? button0=Overwrite button1=Cancel"
has opening "popup shown=0"
"$presetdb" add-preset "$out/pref.db3" "$pref" >/dev/null 2>&1 || fail "opening: $pref is not a preset"
[ "$(sqlite3 "$out/pref.db3" "SELECT name FROM Preset_Id")" = "01 Voice 1" ] || fail "opening: the opening preset is not the current one"
cp "$pref" "$out/pref.copy"
run opening_cancel browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.OpenSettingsMenu();press MessagePopup 1;toolbarpopup Toolbar" \
  --menu-answer 4
has opening_cancel "popup shown=0"
cmp -s "$pref" "$out/pref.copy" || fail "opening_cancel: the opening preset changed"
# Where the folder cannot be written (a file stands in its place: the tests run as root).
rm -rf "$out/tmp"
printf 'not a folder' >"$out/tmp"
run opening_blocked browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.OpenSettingsMenu();press MessagePopup 0;toolbarpopup Toolbar" \
  --menu-answer 4
has opening_blocked "popup shown=1 title=Error message=The opening preset could not be written to $pref button0=Ok"
rm -f "$out/tmp"

# -- A user preset's context menu offers "Delete Preset"; once the preset was
# turned into a multi (its file is still the single preset's) it does not.
run user_delete browser_toolbar_preset "call Toolbar.LoadPreviousOrNextPreset(1);run 500;call Toolbar.PresetInfoMenuClicked();presetmulti Toolbar;call Toolbar.PresetInfoMenuClicked()" \
  --menu-answer 0 --menu-answer 0
grep '^menu ' "$out/user_delete.out" | sed -n 1p | grep -Fq '| Delete Preset' || fail "user_delete: no Delete Preset: $(grep '^menu ' "$out/user_delete.out")"
grep '^menu ' "$out/user_delete.out" | sed -n 2p | grep -Fq 'Delete Preset' && fail "user_delete: Delete Preset offered after the conversion"
[ "$(grep -c '^menu ' "$out/user_delete.out")" = 2 ] || fail "user_delete: menus: $(grep '^menu ' "$out/user_delete.out")"

# -- A factory preset outside the sound-design mode: "Save Preset" off and no
# "Delete Preset"; the debug marker file adds the developer entry.
touch "$KYV_PROGRAMDATA_DIR/Vorlake/debugmode.txt"
run factory browser_toolbar_preset "call Toolbar.OpenSettingsMenu();run 40;toolbar Toolbar;call Toolbar.OpenSettingsMenu();call Toolbar.PresetInfoMenuClicked()" \
  --menu-answer 1 --menu-answer 0
has factory "toolbar name=Default current=Default"
grep '^menu ' "$out/factory.out" | sed -n 2p | grep -Fq '| Save Preset(off) | Save Preset As...' || fail "factory: Save Preset is not disabled"
grep '^menu ' "$out/factory.out" | sed -n 2p | grep -Fq '| About | Open Debug Window ' || fail "factory: no developer entry"
grep '^menu ' "$out/factory.out" | sed -n 3p | grep -Fq 'Delete Preset' && fail "factory: Delete Preset offered"
grep '^menu ' "$out/factory.out" | sed -n 3p | grep -Fq '| Save Preset(off) | Save Preset As...' || fail "factory: context menu"
rm "$KYV_PROGRAMDATA_DIR/Vorlake/debugmode.txt"

# -- The reduced toolbar: "Bank" then a bank leaves only its rows; "Delete
# current" asks with the preset's name and "Ok" removes file and row.
click="down Toolbar>Toolbar_Preset_Preset 5 5;up Toolbar>Toolbar_Preset_Preset 5 5"
run simple_menu simple_browser_toolbar_preset "$click" --menu-answer 0
bank=$(grep '^menu ' "$out/simple_menu.out" | grep -o '> [0-9]*:My Bank\( >\| |\|$\)' | grep -o '[0-9][0-9]*' | head -n 1)
[ -n "$bank" ] || fail "simple: no My Bank in $(grep '^menu ' "$out/simple_menu.out")"
has simple_menu "menu | ALL[x] | Banks > 2:Crafted"
has simple_menu "| Delete current"
# (a step names the name button after the preset it shows)
renamed='down "Toolbar>Brass 1" 5 5;up "Toolbar>Brass 1" 5 5'
run simple simple_browser_toolbar_preset "$click;toolbarresults Toolbar;call Toolbar.LoadPreviousOrNextPreset(1);run 500;toolbar Toolbar;$renamed;toolbarpopup Toolbar;press MessagePopup 0;toolbarresults Toolbar" \
  --menu-answer "${bank:-0}" --menu-answer -1
has simple "results | My Bank/Brass 1 | My Bank/Brass 2"
has simple "banks filter | My Bank"
has simple "popup shown=1 title=Delete message=Are you sure you want to delete preset Brass 1? button0=Ok button1=Cancel"
has simple "results | My Bank/Brass 2"
[ ! -e "$out/KYV V/User/My Bank/Brass 1" ] || fail "simple: the preset file is still there"
[ "$(sqlite3 "$db" "SELECT count(*) FROM Preset_Id pi JOIN Packs p ON p.key_id=pi.pack WHERE p.name='My Bank' AND pi.name='Brass 1'")" = 0 ] ||
  fail "simple: the preset's row is still there"
# A factory preset is refused outside the sound-design mode.
run simple_factory simple_browser_toolbar_preset "call Toolbar.OpenSettingsMenu();run 40;$click;toolbarpopup Toolbar" \
  --menu-answer 1 --menu-answer -1
has simple_factory "popup shown=1 title=Delete message=You are not allowed to delete the selected preset button0=Ok"
[ -e "$out/KYV V/Factory/Factory/Default" ] || fail "simple_factory: the factory preset was deleted"

# -- Without any user bank, Export Bank says why it holds none (a greyed
# submenu alone tells nothing).
factorydb="$out/factory-only.db3"
for name in "Crystal Bells" "Default"; do
  "$presetdb" add-preset "$factorydb" "$out/KYV V/Factory/Factory/$name" >/dev/null 2>&1
done
userdb="$db"; db="$factorydb"
run nobank browser_toolbar_preset "call Toolbar.OpenSettingsMenu();run 40" --menu-answer -1
db="$userdb"
has nobank "Export > 6:Export Preset... > 0:Export Bank > 7:No user bank yet(off) | Resize Window"
exit $status
