#!/bin/sh
# The Export tab of the sound-design window and the pack exports behind it,
# driven by kyv-sdtool: the pack description YAML, the In-App bundle, the
# recommendation data, the bundle's zip, the tab's layout, choosers and picture.
#   sdexports_test.sh KYV_SDTOOL SCRATCH PNG_DIR
tool="$1"
scratch="$2"
pngdir="$3"
. "$(dirname "$0")/check_lib.sh"
sd() { "$tool" --root "$root" --no-dictionary --instrument 60 "$@" >"$out" 2>&1 || { r=$?; tail -5 "$out"; return $r; }; }

rm -rf "$scratch"
mkdir -p "$scratch"
out="$scratch/out.txt"
export KYV_DESKTOP_DIR="$scratch/desktop" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$KYV_DESKTOP_DIR"
root="$scratch/root"
"$tool" --root "$root" --no-dictionary --instrument 60 make-exports-fixture >/dev/null || fail "fixture"
folder="$scratch/export"
mkdir -p "$folder"

# The pack description: designers, count, types by exact text, hosts.
sd export-folder "$folder" export yaml Pads || fail "yaml ran"
yml="$folder/Pads_info.yml"
[ "$(sed -n 1p "$yml")" = "---" ] && [ "$(sed -n 2p "$yml")" = "  product_id: TBD" ] || fail "yaml head: $(head -2 "$yml")"
expect "$yml" "  sound_designer: Ann , Anna , " "designer list"
expect "$yml" "  preset_count: 3" "preset count"
expect "$yml" "  price: 500" "price"
[ "$(sed -n '/sounds_distribution:/,/^$/p' "$yml" | tr '\n' '|')" = \
  "  sounds_distribution: |    - type: bass|      nb: 2|    - type: bass|      nb: 1||" ] ||
  fail "sounds distribution: $(sed -n '/sounds_distribution:/,/^$/p' "$yml")"
[ "$(sed -n '/^  hosts:/{n;p}' "$yml")" = "    - slug: meridox-v" ] || fail "hosts begin: $(sed -n '/hosts:/,/^$/p' "$yml")"
# Charlie's instrument 22 is not every preset's: no 22 entry.
[ "$(sed -n '/^  hosts:/,/^$/p' "$yml" | grep -c 'slug:')" = 4 ] || fail "hosts: 60, two editions, keyboard"
expect "$out" "progress: 1.000000 exactly 1" "progress"
expect "$out" "status: Success Successfully exported Pads to .YAML" "yaml status"

# A pack name with a separator stays one file of the folder; no folder, an error.
sd export-folder "$folder" select "a/b" export yaml || fail "a/b ran"
[ -f "$folder/a_b_info.yml" ] || fail "a/b: $(ls "$folder")"
[ ! -e "$folder/a" ] || fail "a/b made a folder"
expect "$yml" "  name: Pads" "pack name"
# Without a pack the export fails and says so; nothing is written.
sd export-folder "$folder" export yaml || fail "pack-less yaml ran"
expect "$out" "status: Error Please select a pack" "pack-less yaml"
grep -q "Successfully exported" "$out" && fail "pack-less yaml reported success: $(cat "$out")"
[ ! -e "$folder/_info.yml" ] || fail "pack-less yaml wrote a file"
sd export-folder "$scratch/no/such" export yaml Pads || fail "unwritable yaml ran"
expect "$out" "status: Error Error when trying to open file" "unwritable yaml"
ls -a "$folder" | grep -q "tmp" && fail "a temporary file stays: $(ls -a "$folder")"

# The In-App bundle: presets by slug, the sample, the bank; the step always fails.
# Bravo's file carries archive version 8: it is rewritten in place (the library
# reads it again on its next pass), its row left as it was.
bravo="$root/KYV V/Factory/Pads/Bravo"
sed -i '1s/^22 serialization::archive 10 0 7 /22 serialization::archive 10 0 8 /' "$bravo"
sd export-folder "$folder" export inapp Pads || fail "inapp ran"
head -c 34 "$bravo" | grep -qxF "22 serialization::archive 10 0 7 0" || fail "version 8 not rewritten: $(head -c 34 "$bravo")"
[ "$(sqlite3 "$root/db.db3" "select count(*) from Preset_Id where file_path = '$bravo'")" = 1 ] ||
  fail "the rewritten preset's row"
ls -a "$root/KYV V/Factory/Pads" | grep -q "tmp" && fail "a temporary preset file stays"
expect_no "$out" "^finding: error 43" "no unreadable preset"
bundle=$(ls -d "$folder"/Pads_InApp/2*_[0-9][0-9]h[0-9][0-9] | head -1)
[ -n "$bundle" ] || fail "no dated bundle: $(ls -R "$folder/Pads_InApp")"
# A sample goes to the folder of the instrument whose sample folder holds it.
for f in presets/kyv-v/Alpha presets/kyv-v/Bravo presets/ulvane-grand-v/Charlie samples/kyv-v/pad.wav \
  samples/ulvane-grand-v/bells.wav Pads.kyvbank; do
  [ -f "$bundle/$f" ] || fail "bundle lacks $f"
done
unzip -l "$bundle/Pads.kyvbank" >"$scratch/bank.txt" 2>&1 || fail "the bank is not a zip: $(cat "$scratch/bank.txt")"
grep -q "KYV/User/Pads/Alpha" "$scratch/bank.txt" || fail "bank entries: $(cat "$scratch/bank.txt")"
expect "$out" "status: Error Error - Recommendation generation failed" "inapp ends with the step's failure"
expect_no "$out" "Compressing to zip" "no zip after the step"
ls "$folder/Pads_InApp" | grep -q "\.zip$" && fail "a zip was written"
# A second run in the same minute copies nothing (same files, same inodes).
before=$(ls -i "$bundle/presets/kyv-v/Alpha" "$bundle/samples/kyv-v/pad.wav" | awk '{print $1}' | tr '\n' ' ')
sd export-folder "$folder" export inapp Pads || fail "second inapp ran"
if [ "$(ls "$folder/Pads_InApp" | wc -l)" = 1 ]; then
  after=$(ls -i "$bundle/presets/kyv-v/Alpha" "$bundle/samples/kyv-v/pad.wav" | awk '{print $1}' | tr '\n' ' ')
  [ "$before" = "$after" ] || fail "the second run copied again: $before / $after"
fi
# A deleted sample ends the export before the bank.
rm -f "$root/sample-source/KYV V/pad.wav"
fresh="$scratch/export-nosample"
mkdir -p "$fresh"
sd export-folder "$fresh" export inapp Pads || fail "missing sample ran"
expect "$out" "status: Error Error ! The sample $root/sample-source/KYV V/pad.wav doesn't exist" "missing sample"
ls "$fresh"/Pads_InApp/*/Pads.kyvbank >/dev/null 2>&1 && fail "a bank after the sample error"
# An unreadable preset is a type-43 finding and stays out of the bundle.
echo "not a preset" >"$root/KYV V/Factory/Many/Many 3"
sd export-folder "$fresh" export inapp Many || fail "unreadable preset ran"
expect "$out" "finding: error 43 Factory/Many/Many 3" "unreadable preset finding"
[ "$(ls "$fresh"/Many_InApp/*/presets/kyv-v | wc -l)" = 4 ] || fail "bundle of Many: $(ls "$fresh"/Many_InApp/*/presets/kyv-v)"
# A folder that cannot be made is an Error status, not a crash.
sd export-folder "$scratch/no/such" export inapp Pads || fail "inapp without folder ended the tool"
grep -q "^status: Error Error - " "$out" || fail "inapp without folder: $(grep status "$out" | tail -1)"

# The recommendation step: files only in an existing "recommendation" folder.
target="$scratch/target"
mkdir -p "$target/recommendation"
sd recommendation "$target" Pads || fail "recommendation ran"
expect "$out" "status: Success Generated 3 / 3 files" "generated"
expect "$out" "recommendation result: false" "presets gone through: false"
[ "$(cat "$target/recommendation/dataset_mfcc.json")" = "null" ] || fail "dataset: $(cat "$target/recommendation/dataset_mfcc.json")"
[ "$(wc -l <"$target/recommendation/Pads_GENERATED.txt")" = 3 ] || fail "list: $(cat "$target/recommendation/Pads_GENERATED.txt")"
expect "$target/recommendation/Pads_GENERATED.txt" "Pads/Alpha - KYV V - Path : KYV V/Factory/Pads/Alpha" "list line"
sd cancel-after 2 recommendation "$target" Many || fail "cancelled recommendation ran"
expect "$out" "status: Warning Generation cancelled, done 2/5" "cancelled"
[ "$(wc -l <"$target/recommendation/Many_GENERATED.txt")" = 2 ] || fail "cancelled list: two lines"
sd recommendation "$target" --check Pads select "Nothing Here" recommendation "$target" --check || fail "check ran"
expect "$out" "status: Warning Failed to generate 3 files" "check mode with presets"
expect "$out" "status: Success OK" "check mode, empty pack"
expect "$out" "recommendation result: true" "empty pack: true"
sd recommendation "$target" --all || fail "all presets ran"
expect "$out" "status: Success Generated 8 / 8 files" "every factory preset"
nofolder="$scratch/target-without"
mkdir -p "$nofolder"
sd recommendation "$nofolder" Pads || fail "no folder ran"
[ -z "$(ls -A "$nofolder")" ] || fail "the step made files: $(ls -R "$nofolder")"

# The zip step on a bundle: relative names only; links are left out.
zipped="$scratch/zipme"
mkdir -p "$zipped/presets/kyv-v" "$zipped/samples"
echo one >"$zipped/presets/kyv-v/One"
echo decoy >"$scratch/decoy.txt"
ln -s "$scratch/decoy.txt" "$zipped/samples/link.wav"
sd zip-bundle "$zipped" "$scratch/zipme.zip" || fail "zip ran"
expect "$out" "zip: ok" "zip result"
unzip -Z1 "$scratch/zipme.zip" >"$scratch/zip.txt" || fail "not a zip"
[ "$(sort "$scratch/zip.txt" | tr '\n' '|')" = "presets/|presets/kyv-v/|presets/kyv-v/One|samples/|" ] ||
  fail "zip entries: $(cat "$scratch/zip.txt")"
grep -q '^/\|\.\.' "$scratch/zip.txt" && fail "an absolute or parent name"
ls -a "$scratch" | grep -q "zipme.zip.tmp" && fail "a temporary zip stays"

# The tab: layout at 600 x 480, hidden buttons, the desktop folder, a click.
sd select Pads tab --png "$pngdir/sounddesign_export.png" --click "Export to .CSV" || fail "tab ran"
expect "$out" "caption: 0,128,300,15 \"Actions on presets selected in the result list:\"" "caption bounds"
expect "$out" "params: 0,150,100,30" "params button"
expect "$out" "diff: 100,150,100,30" "diff button"
expect "$out" "button \"Export to Yaml\": hidden" "yaml hidden"
expect "$out" "button \"Export to InApp\": hidden" "inapp hidden"
expect "$out" "folder label: Export Folder: $KYV_DESKTOP_DIR" "desktop folder"
expect "$out" "probe background FF27272D" "tab background"
grep -q "^probe params-button FF4[6-9]4[5-8]4[C-E]$" "$out" || fail "button colour: $(grep params-button "$out")"
[ -f "$KYV_DESKTOP_DIR/Pads.csv" ] || fail "Export to .CSV wrote no Pads.csv on the desktop"
[ -s "$pngdir/sounddesign_export.png" ] || fail "no Export picture"
# Dismissed choosers and menus change nothing and start nothing.
sd select Pads tab --cancel --click "Import Comments" --bank 2 --click "Import As Factory" \
  --bank 0 --click "Import As Factory" --cancel --click "Select Folder" || fail "cancel ran"
expect "$out" "chooser: \"Choose the comments file...\" files open -> dismissed" "comments chooser"
expect "$out" "clicked \"Import Comments\": task none, import file \"\", bank \"\", folder \"$KYV_DESKTOP_DIR\", label \"Export Folder: $KYV_DESKTOP_DIR\"" \
  "cancelled comments import"
expect "$out" "bank menu: Factory|Vintage Factory" "bank menu"
[ "$(grep -c '^clicked "Import As Factory": task none, import file "", bank ""' "$out")" = 2 ] ||
  fail "a cancelled factory import changed something"
[ "$(grep -c 'chooser: "Choose an exported file..."' "$out")" = 1 ] || fail "a dismissed menu opened a chooser"
expect_no "$out" "New path" "a dismissed folder chooser"
# A chosen file is stored before the task starts; the factory import takes the bank.
echo "KYV V/Factory/Pads/Alpha;A new comment." >"$scratch/comments.csv"
sd select Pads tab --answer "$scratch/comments.csv" --click "Import Comments" --bank 2 --answer "$scratch/none.bank" \
  --click "Import As Factory" || fail "chosen imports ran"
expect "$out" "clicked \"Import Comments\": task started, import file \"$scratch/comments.csv\", bank \"\", folder \"$KYV_DESKTOP_DIR\", label \"Export Folder: $KYV_DESKTOP_DIR\"" \
  "comments import started"
grep -q "^clicked \"Import As Factory\": task started, import file \"$scratch/none.bank\", bank \"Vintage Factory\"" "$out" ||
  fail "factory import: $(grep 'clicked "Import As Factory"' "$out")"
# An export pressed while a task runs is refused and writes nothing.
rm -f "$KYV_DESKTOP_DIR/Pads_COMMENTS.csv"
sd select Pads tab --busy --click "Export Comments" || fail "busy export ran"
expect "$out" "status: Warning A task is running. Wait or cancel it" "busy export"
[ ! -e "$KYV_DESKTOP_DIR/Pads_COMMENTS.csv" ] || fail "a busy export wrote its file"
# "Select Folder": the label, the status and the stored preference.
sd tab --answer "$folder" --click "Select Folder" --reopen --png "$scratch/again.png" || fail "select folder ran"
expect "$out" "status: Success New path : $folder" "folder status"
grep -q "^clicked \"Select Folder\": task none, .* label \"Export path: $folder\"$" "$out" || fail "folder label after choice"
expect "$out" "folder label: Export Folder: $folder" "the folder is kept"
# The parameter table proposes its file in the export folder.
sd tab --cancel --click "Export all params\\nto .CSV" || fail "params chooser ran"
expect "$out" "chooser: \"Export params to...\" files save $KYV_DESKTOP_DIR/presets.csv -> dismissed" "params chooser"
# The toolkit's own chooser is modal: the rest of the tab is blocked while it
# is open, and its answer is in when the click returns.
sd select Pads tab --dialog "$scratch/modal.csv" --click "Export all params\\nto .CSV" || fail "modal chooser ran"
expect "$out" "dialog: \"Export params to...\" modal 1, other buttons blocked: yes" "modal chooser"
grep -qF 'clicked "Export all params\nto .CSV": task started' "$out" ||
  fail "the answer is not in when the click returns: $(grep '^clicked' "$out")"
expect "$out" "status: Progress Exporting to CSV..." "the export chosen in the dialog runs"
mkdir -p "$folder/modal"
sd select Pads tab --dialog "$folder/modal" --click "Select Folder" || fail "modal folder chooser ran"
expect "$out" "dialog: \"Choose a directory...\" modal 1, other buttons blocked: yes" "modal folder chooser"
grep -q "^clicked \"Select Folder\": task none, .* label \"Export path: $folder/modal\"$" "$out" ||
  fail "folder chosen in the dialog: $(grep 'clicked "Select Folder"' "$out")"

exit $status
