#!/bin/sh
# The parameter table of the result list's selection and the imports, driven
# by kyv-sdtool: the diff of two presets, the selection and read errors, the
# Default and factory imports of banks our own export wrote, and the comments
# import with a line that tries to leave the presets root.
#   sdimports_test.sh KYV_SDTOOL SCRATCH
tool="$1"
scratch="$2"
. "$(dirname "$0")/check_lib.sh"
fresh() { # name -> an empty root
  root="$scratch/$1/root"
  rm -rf "$scratch/$1"
  mkdir -p "$root"
}
sdtool() {
  "$tool" --root "$root" --no-dictionary "$@" >"$out" 2>&1 || { fail "kyv-sdtool $*: exit status $?"; tail -20 "$out"; }
}
# The lines of a section of a CSV file, title excluded, up to the next blank line.
section() { # file title
  awk -v title="$2" '$0 == title { on = 1; next } on && $0 == "" { exit } on { print }' "$1"
}

rm -rf "$scratch"
mkdir -p "$scratch"
out="$scratch/out.txt"

# Two presets that differ in Cutoff, in their Blob data and their save time.
fresh params
csv="$scratch/params/d.csv"
sdtool make-params-fixture export-params "$csv" --diff --select 0,1
expect "$out" "status: Success Export done" "diff export"
[ "$(sed -n 1p "$csv")" = 'Preset,"Alpha","Beta"' ] || fail "diff: header line $(sed -n 1p "$csv")"
for title in Info Metadata "Modified Parameters" "Added Parameters" "Modified Data Parameters" "Added Data Parameters"; do
  expect "$csv" "$title" "diff: section title"
done
[ "$(section "$csv" "Modified Parameters")" = 'Cutoff,"0.500000","0.750000"' ] ||
  fail "diff: Modified Parameters holds $(section "$csv" "Modified Parameters")"
[ -z "$(section "$csv" "Added Parameters")" ] || fail "diff: Added Parameters not empty"
[ "$(section "$csv" "Info")" = 'Timestamp,"1000","2000"' ] || fail "diff: Info holds $(section "$csv" "Info")"
expect "$csv" 'Blob,"(hexdump) 0141","(hexdump) 0142"' "diff: binary data"
expect_no "$csv" "^Label," "diff: equal data rows go"
# Without the comparison every row is there, the text data with its NULs as one space.
sdtool export-params "$scratch/params/all.csv" --select 1
expect "$scratch/params/all.csv" 'Label,"A B"' "export: text data"
expect "$scratch/params/all.csv" 'Bank,"Compare"' "export: Info rows"
expect "$scratch/params/all.csv" "Parameters" "export: plain titles"
# One preset compared, and files that cannot be read: an error and no file.
sdtool export-params "$scratch/params/one.csv" --diff --select 0
expect "$out" "status: Error Need to select at least 2 presets in the result list." "one preset compared"
[ ! -e "$scratch/params/one.csv" ] || fail "one preset compared: a file was written"
sdtool damage Alpha damage Beta export-params "$scratch/params/bad.csv" --select 0,1
expect "$out" "status: Error Failed to read $root/KYV V/Factory/Compare/Alpha, $root/KYV V/Factory/Compare/Beta" \
  "unreadable presets"
[ ! -e "$scratch/params/bad.csv" ] || fail "unreadable presets: a file was written"

# Import As Default: one preset becomes the Default template, two are refused.
fresh default
bank="$scratch/default"
sdtool make-bank "$bank/one.bank" 1 make-bank "$bank/two.bank" 2 import-default "$bank/one.bank"
expect "$out" "status: Success Successfully imported as Default preset" "default import"
default="$root/KYV V/Factory/Factory/Default"
[ -f "$default" ] || fail "default import: no $default"
grep -q " 8 Template " "$default" || fail "default import: the type is not Template"
sdtool import-default "$bank/two.bank"
expect "$out" "status: Error Should have only one preset" "default import of two presets"
sdtool import-default "$bank/missing.bank"
expect "$out" "status: Error Error when trying to open file" "default import of no file"

# Import As Factory: cancelled at the fourth of ten, a name leading out, a
# preset that cannot be written, a multi preset without a second slot.
fresh factory
bank="$scratch/factory"
sdtool make-bank "$bank/ten.bank" 10 import-factory "$bank/ten.bank" Imported --cancel-at 3
expect "$out" "status: Warning Import cancelled" "cancelled import"
expect "$out" "progress: 1.000000" "cancelled import: progress"
[ "$(ls "$root/KYV V/Factory/Imported" | wc -l)" = 4 ] || fail "cancelled import: $(ls "$root/KYV V/Factory/Imported" | wc -l) written"
sdtool import-factory "$bank/ten.bank" Whole
expect "$out" "status: Success Successfully imported as Factory" "factory import"
[ "$(ls "$root/KYV V/Factory/Whole" | wc -l)" = 10 ] || fail "factory import: not all ten written"
sdtool make-bank "$bank/evil.bank" 2 --name ../evil import-factory "$bank/evil.bank" Evil
grep -q "^status: Error Could not import the presets .*evil" "$out" || fail "evil name: $(grep status "$out" | tail -1)"
[ ! -e "$root/KYV V/Factory/evil" ] && [ ! -e "$root/KYV V/evil" ] && [ ! -e "$root/evil" ] ||
  fail "evil name: a file was written outside its pack"
[ -f "$root/KYV V/Factory/Evil/Bank Preset 2" ] || fail "evil name: the other preset is not imported"
sdtool import-factory "$bank/ten.bank" "../Out"
expect "$out" "status: Error Invalid pack name ../Out" "pack name leading out"
mkdir -p "$root/KYV V/Factory/Blocked/Bank Preset 1/in the way"
sdtool import-factory "$bank/ten.bank" Blocked
expect "$out" "status: Error Cannot write the presets Bank Preset 1" "a failed write"
sdtool make-bank "$bank/multi.bank" 0 --bad-slot2 import-factory "$bank/multi.bank" Multi
expect "$out" "status: Error Invalid Slot 2  for preset Lonely Part" "multi preset without slot 2"

# The sample checks of the factory import against the development tree four
# levels above the module: a second link of the tool stands in such a tree.
fresh samples
dev="$scratch/samples/dev"
mkdir -p "$dev/out/bin/tool" "$dev/jucevorlakelib/data/resources/samples" "$dev/kyv/data/sample/KYV V/Factory/Waves"
ln "$tool" "$dev/out/bin/tool/kyv-sdtool" 2>/dev/null || cp "$tool" "$dev/out/bin/tool/kyv-sdtool"
printf '<rootnode><samplesmanager value="KYV"><sample param="Preview SampleObject" preview="1"/><sample param="Osc SampleObject"/></samplesmanager></rootnode>\n' \
  >"$dev/jucevorlakelib/data/resources/samples/SamplesParameters.xml"
printf 'saw' >"$dev/kyv/data/sample/KYV V/Factory/Waves/saw.wav"
linked() {
  "$dev/out/bin/tool/kyv-sdtool" --root "$root" --no-dictionary "$@" >"$out" 2>&1 ||
    { fail "linked kyv-sdtool $*: exit status $?"; tail -20 "$out"; }
}
linked make-bank "$scratch/samples/saw.bank" 2 --sample Factory/Waves/saw.wav import-factory "$scratch/samples/saw.bank" Saws
expect "$out" "status: Success Successfully imported as Factory" "a factory sample of the tree"
linked make-bank "$scratch/samples/gone.bank" 2 --sample Factory/Waves/gone.wav import-factory "$scratch/samples/gone.bank" Gone
expect "$out" "status: Warning Samples not found in imported presets, please check the logs" "a factory sample nowhere"
linked make-bank "$scratch/samples/out.bank" 1 --sample Factory/../../../../../escaped.wav \
  import-factory "$scratch/samples/out.bank" Out
expect "$out" "status: Warning Samples not found in imported presets, please check the logs" "a sample path leading out"
[ ! -e "$scratch/samples/escaped.wav" ] && [ ! -e "$scratch/escaped.wav" ] || fail "a sample path leading out: a file was copied"
# The description broken: the task ends with its error, not in the host.
printf '' >"$dev/jucevorlakelib/data/resources/samples/SamplesParameters.xml"
linked import-factory "$scratch/samples/saw.bank" Broken
grep -q "^status: Error .*Node (rootnode) required not defined" "$out" || fail "a broken description: $(grep status "$out" | tail -1)"
rm -rf "$dev/out"

# The comments import: a quoted comment with a comma, a line leading out of
# the root (a decoy preset there keeps its bytes), an empty line.
fresh comments
sdtool make-comments-fixture
warm="$root/KYV V/User/Pads/Warm"
cp "$warm" "$scratch/x"
before=$(md5sum <"$scratch/x")
printf 'KYV V/User/Pads/Warm,"Soft, airy"\n' >"$scratch/comments/c1.txt"
sdtool import-comments "$scratch/comments/c1.txt"
expect "$out" "status: Success Successfully import comments into presets" "comments import"
grep -q " 10 Soft, airy " "$warm" || fail "comments import: the comment is not \"Soft, airy\""
printf '../../x,"y"\n' >"$scratch/comments/c2.txt"
sdtool import-comments "$scratch/comments/c2.txt"
expect "$out" 'status: Error Cannot load preset ../../x,"y"' "a path leading out"
[ "$(md5sum <"$scratch/x")" = "$before" ] || fail "a path leading out: the file outside changed"
printf 'KYV V/Factory/Pads/Cold;Calm.\n\nKYV V/User/Pads/Warm,Late.\n' >"$scratch/comments/c3.txt"
sdtool import-comments "$scratch/comments/c3.txt"
expect "$out" "status: Error Bad formatted: " "an empty line"
grep -q " 5 Calm. " "$root/KYV V/Factory/Pads/Cold" || fail "an empty line: the line before it is not imported"
grep -q "Late\." "$warm" && fail "an empty line: the line after it was imported"
# A preset that is a link to a file outside the root: the import fails or
# stays in the root; the decoy keeps its bytes.
cp "$warm" "$scratch/decoy"
decoy=$(md5sum <"$scratch/decoy")
rm "$warm"
ln -s "$scratch/decoy" "$warm"
printf 'KYV V/User/Pads/Warm,Linked.\n' >"$scratch/comments/c4.txt"
sdtool import-comments "$scratch/comments/c4.txt"
[ "$(md5sum <"$scratch/decoy")" = "$decoy" ] || fail "a preset that is a link: the file outside changed"
# A bank folder that is a link (the user keeps a bank elsewhere): followed, as
# a save into it is; the preset there takes the comment.
mkdir -p "$scratch/elsewhere"
cp "$root/KYV V/Factory/Pads/Cold" "$scratch/elsewhere/Cold"
ln -s "$scratch/elsewhere" "$root/KYV V/User/Kept"
printf 'KYV V/User/Kept/Cold,Kept elsewhere.\n' >"$scratch/comments/c5.txt"
sdtool import-comments "$scratch/comments/c5.txt"
expect "$out" "status: Success Successfully import comments into presets" "a linked bank folder"
grep -q "Kept elsewhere\." "$scratch/elsewhere/Cold" || fail "a linked bank folder: the preset there has no comment"
[ -L "$root/KYV V/User/Kept" ] || fail "a linked bank folder: the link was replaced"

exit $status
