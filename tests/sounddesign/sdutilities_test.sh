#!/bin/sh
# The Utilities tab of the sound-design window, driven by kyv-sdtool through
# its controls: batch renames and their failures, cancel, the same-instrument
# check, the preset-list exports, the filters, the parameter setter, the
# type-ahead popup and the tab's picture.
#   sdutilities_test.sh KYV_SDTOOL SCRATCH PNG_DIR
tool="$1"
scratch="$2"
pngdir="$3"
. "$(dirname "$0")/check_lib.sh"
fresh() { # name -> a root with the fixture
  root="$scratch/$1"
  rm -rf "$root"
  "$tool" --root "$root" --no-dictionary make-utilities-fixture >/dev/null || fail "$1: fixture"
}
sd() { "$tool" --root "$root" --no-dictionary "$@" >"$out" 2>&1 || { r=$?; echo "exit status $r:"; tail -8 "$out"; return $r; }; }
rows() { # pack
  sqlite3 "$root/db.db3" "select file_path from Preset_Id where file_path like '%/Factory/$1/%' order by file_path"
}
factory() { echo "$root/KYV V/Factory/$1"; }

mkdir -p "$scratch"
out="$scratch/out.txt"

# A prefix on the three presets of Pads: files and rows follow, the end status.
fresh affix
sd affix --prefix --add "X " Pads || fail "affix ran"
expect "$out" "status: Success Affix Changed" "affix end status"
[ "$(ls "$(factory Pads)" | tr '\n' '|')" = "X Alpha|X Bravo|X Charlie|" ] ||
  fail "affix files: $(ls "$(factory Pads)" | tr '\n' '|')"
[ "$(rows Pads | tr '\n' '|')" = "$(factory Pads)/X Alpha|$(factory Pads)/X Bravo|$(factory Pads)/X Charlie|" ] ||
  fail "affix rows: $(rows Pads | tr '\n' '|')"
# Removing an affix takes its first occurrence; "AAA -> Aaa" re-cases the words.
sd select Names affix --prefix --remove X format-names || fail "names ran"
expect "$out" "status: Success Conversion Done" "format end status"
[ -f "$(factory Names)/masX" ] || fail "XmasX without X is not masX"
[ -f "$(factory Names)/All_In One" ] || fail "ALL_IN ONE is not All_In One"
[ ! -e "$(factory Names)/ALL_IN ONE" ] || fail "the old name stays"
# A name that would leave its folder is refused; nothing moves.
sd select Pads affix --prefix --add "../" || fail "escape ran"
expect "$out" "status: Error Error when saving preset X Alpha" "escaping affix"
[ -f "$(factory Pads)/X Alpha" ] || fail "escaping affix: the preset is lost"
[ ! -e "$root/KYV V/Factory/../X Alpha" ] && [ ! -e "$(factory Pads)/../X Alpha" ] || fail "a file left the pack"

# The second save fails: its file and row stay, the third is untouched.
fresh blocked
mkdir -p "$(factory Pads)/X Bravo" && touch "$(factory Pads)/X Bravo/in the way"
chmod a-w "$(factory Pads)/X Bravo"
sd select Pads affix --prefix --add "X " || fail "blocked affix ran"
chmod u+w "$(factory Pads)/X Bravo"
expect "$out" "status: Error Error when saving preset Bravo" "blocked affix names the preset"
expect_no "$out" "Affix Changed" "no success after a failed save"
[ -f "$(factory Pads)/Bravo" ] || fail "blocked affix: the old file is lost"
[ -f "$(factory Pads)/Charlie" ] && [ ! -e "$(factory Pads)/X Charlie" ] || fail "the third preset was edited"
[ -f "$(factory Pads)/X Alpha" ] || fail "the first preset was not renamed"
rows Pads | grep -qxF "$(factory Pads)/Bravo" || fail "blocked affix: the old row is lost"
rows Pads | grep -qxF "$(factory Pads)/Charlie" || fail "blocked affix: the third row changed"

# CANCEL after the third of ten leaves seven untouched; the start status stays.
fresh cancel
sd select Many cancel-after 3 affix --suffix --add " Z" || fail "cancel ran"
[ "$(ls "$(factory Many)" | grep -c ' Z$')" = 3 ] || fail "cancel: $(ls "$(factory Many)" | tr '\n' '|')"
[ "$(ls "$(factory Many)" | grep -vc ' Z$')" = 7 ] || fail "cancel: seven untouched"
expect "$out" "status: Warning Setting Affix" "cancel start status"
expect_no "$out" "Affix Changed" "no end status after a cancel"
# Instruments 0 (an unreadable file), 25, 25: the same instrument, not a multi.
sd select Mixed check || fail "check ran"
expect "$out" "same instrument: true multi: false" "same instrument check"
expect "$out" "status: Success All presets shared the same instrument" "check status"

# Exports into the chosen folder.
fresh exports
folder="$scratch/export-folder"
rm -rf "$folder" && mkdir -p "$folder"
sd export-folder "$folder" select Keys export csv export comments export artists export spell all-presets ||
  fail "exports ran"
expect "$out" "status: Success New path : $folder" "export folder"
expect "$out" "status: Success Successfully exported to CSV" "csv status"
expect "$out" "status: Success Successfully exported spell issues to text" "spell status without findings"
[ "$(sed -n 1p "$folder/Keys.csv")" = "Preset;Designer;Bank;Instrument;Type;Subtype;Artist;Comment" ] ||
  fail "csv header: $(sed -n 1p "$folder/Keys.csv")"
expect "$folder/Keys.csv" "Bell;Bo Ek;Keys;KYV;Pad;Evolving Pad;Tribute. Band;Bright. glassy bell, with a long tail." \
  "a ; in a comment is a ."
expect "$folder/Keys.csv" "Two Lines;Anna Lindqvist;Keys;KYV;Pad;Evolving Pad;;A warm and slowly evolving pad for quiet scenes." \
  "a name with a line break stays on one line"
[ "$(wc -l <"$folder/Keys.csv")" = 3 ] || fail "csv: header and two lines"
expect "$folder/Keys_COMMENTS.csv" "KYV V/Factory/Keys/Bell;Bright. glassy bell, with a long tail." "comments file"
expect "$folder/Keys_ARTISTS.csv" "Bell;Tribute. Band" "artists file"
[ -f "$folder/preset_spell_issues.txt" ] && [ ! -s "$folder/preset_spell_issues.txt" ] || fail "spell: an empty file"
expect_no "$out" "^all: .* user$" "all presets holds no user preset"
expect "$out" "all: Pads/Alpha factory" "all presets"
ls -a "$folder" | grep -q "tmp" && fail "a temporary file stays: $(ls -a "$folder")"
# An export folder that does not exist is an error.
sd export-folder "$scratch/no/such" select Keys export csv || fail "unwritable export ran"
expect "$out" "status: Error Error when trying to open file" "unwritable export"

# Filters: matches only, the file of the matches, no match in another case.
fresh filters
sd export-folder "$folder" filter-param Cutoff "<" 0.5 Filter results || fail "filter ran"
expect "$out" "status: Success 3 presets match. See the result list" "filter status"
expect "$out" "results: 3" "filter result list"
for name in F1 F2 F3; do expect "$out" "result: $name | $(factory Filter)/$name" "filter row $name"; done
[ "$(cat "$folder/Cutoff.csv" | tr '\n' '|')" = \
  "Preset,Value|$(factory Filter)/F1,0.1|$(factory Filter)/F2,0.2|$(factory Filter)/F3,0.3|" ] ||
  fail "Cutoff.csv: $(cat "$folder/Cutoff.csv")"
sd select Filter filter-param Cutoff "!=" 0.5 results || fail "filter != ran"
expect "$out" "results: 4" "a preset without the parameter is never listed"
expect_no "$out" "result: F5 " "F5 has no Cutoff"
sd select Filter filter-param Cutoff ">" 0.9 results || fail "no match ran"
expect "$out" "status: Warning No preset match" "no match"
# A key that is a plain file name names the file as it is.
sd export-folder "$folder" select Filter filter-param "Drive+" "==" 0.5 || fail "plain key ran"
[ -f "$folder/Drive+.csv" ] || fail "the filter file of Drive+: $(ls "$folder")"
# A parameter key that names a path stays a file of the export folder.
sd export-folder "$folder" select Filter filter-param "../../Cutoff" "<" 0.5 || fail "path key ran"
[ ! -e "$scratch/Cutoff.csv" ] && [ ! -e "$folder/../../Cutoff.csv" ] || fail "the filter file left the folder"
sd filter-designer "anna lindqvist" || fail "designer case ran"
expect "$out" "status: Warning No preset match" "designer letter case"
expect "$out" "designers: ALL|Anna Lindqvist|Bo Ek" "designer box"
sd filter-designer ALL || fail "designer ALL ran"
expect "$out" "status: Success 25 presets match. See the result list" "ALL lists every factory preset"
sd filter-designer "Bo Ek" results || fail "designer ran"
expect "$out" "status: Success 1 presets match. See the result list" "designer filter"
expect "$out" "result: Bell | $(factory Keys)/Bell" "designer filter row"

# The parameter setter: out of range writes nothing; in range writes all.
before=$(md5sum "$(factory Filter)/F1" | cut -d' ' -f1)
sd set-param Volume 1.5 Filter || fail "set 1.5 ran"
[ "$(grep -c '^status: Error The value must be between 0 and 1$' "$out")" = 5 ] || fail "1.5: one error per preset"
[ "$(md5sum "$(factory Filter)/F1" | cut -d' ' -f1)" = "$before" ] || fail "1.5 wrote a preset"
sd select Filter set-param Volume 0.25 filter-param Volume "==" 0.25 || fail "set 0.25 ran"
expect "$out" "status: Success Volume  changed to 0.25 for 5 presets" "set end status"
expect "$out" "status: Success 5 presets match. See the result list" "the values were written"

# A macro reset while a task runs is refused and changes nothing.
before=$(md5sum "$(factory Pads)/Alpha" | cut -d' ' -f1)
sd reset-while-busy Pads || fail "busy reset ran"
expect "$out" "status: Warning A task is running. Wait or cancel it" "reset while busy"
expect_no "$out" "Reseting Macros" "no reset while busy"
[ "$(md5sum "$(factory Pads)/Alpha" | cut -d' ' -f1)" = "$before" ] || fail "a busy reset wrote a preset"

# The tab: "=" gives SET and any text, "==" GET and digits; a wrong value.
sd op "=" op "==" select Filter filter-param Cutoff "<" "" || fail "operators ran"
expect "$out" "button: SET value field takes \"abc0.5123456789x\"" "= switches to SET"
expect "$out" "button: GET value field takes \"0.51234567\"" "== switches back to GET"
expect "$out" "status: Error Wrong value" "empty value"
# The type-ahead field before and after Check; 40 matches in a 15-row popup.
sd select Pads typeahead press "$pngdir/sounddesign_typeahead_message.png" check params 40 \
  typeahead PARAM "$pngdir/sounddesign_typeahead.png" || fail "typeahead ran"
expect "$out" "status: Error Press Check ! The instrument must be the same for all presets" "before Check"
expect "$out" "popup row: Press Check ! The instrument must be the same for all presets" "message offered"
expect "$out" "after a click on row 0: field \"press\" popup shown" "the message cannot be chosen"
grep -q "^popup: [0-9]*x330 rows 40 visible 15 " "$out" || fail "40 matches: $(grep '^popup: ' "$out" | tail -1)"
expect "$out" "after a click on row 0: field \"Param 01\" popup gone" "a click chooses the row"
sd select Pads png-utilities "$pngdir/sounddesign_utilities.png" || fail "utilities png ran"
grep -q "^probe ok-button FF..80..$" "$out" || fail "OK is not green: $(grep 'ok-button' "$out")"
grep -q "^probe reset-rl FFFF....$" "$out" || fail "Reset RL is not orange: $(grep 'reset-rl' "$out")"
expect "$out" "probe background FF27272D" "tab background"
[ -s "$pngdir/sounddesign_utilities.png" ] || fail "no Utilities picture"

exit $status
