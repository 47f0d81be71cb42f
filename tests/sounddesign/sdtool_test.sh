#!/bin/sh
# The sound-design window on a small Factory and User tree, driven by
# kyv-sdtool: validation, fixes, the results file, tasks and their cancel,
# closing mid-task, and the window's picture.
#   sdtool_test.sh KYV_SDTOOL SCRATCH PNG_DIR
tool="$1"
scratch="$2"
pngdir="$3"
dictionary=/usr/share/hunspell
. "$(dirname "$0")/check_lib.sh"
fresh() { # name -> a root with the fixture
  root="$scratch/$1"
  rm -rf "$root"
  "$tool" --root "$root" --no-dictionary make-fixture >/dev/null || fail "$1: fixture"
}
rows() {
  sqlite3 "$root/db.db3" "select file_path from Preset_Id order by file_path"
}

mkdir -p "$scratch"
out="$scratch/out.txt"

# Validation of a pack with a damaged file and a name without capitals.
fresh validate
"$tool" --root "$root" --dictionary "$dictionary" validate Pads >"$out" 2>&1 || fail "validate Pads ran"
expect "$out" "finding: error 43 KYV V/Factory/Pads/Broken" "unreadable file"
expect "$out" "status: Error Can't read KYV V/Factory/Pads/Broken" "status on the way"
expect "$out" "finding: error 5 KYV V/Factory/Pads/DEEP pad" "name without capitals"
expect "$out" "status: Warning Pads is not valid" "end status"
expect "$out" "progress: 1.000000" "progress at the end"
expect "$out" "finding: warning 45 My_Pad: My_Pad" "name spelling"
# A clean pack, and no pack at all (the validate button alone).
"$tool" --root "$root" --dictionary "$dictionary" validate Clean press-validate >"$out" 2>&1 || fail "clean ran"
expect "$out" "status: Success Clean is valid !" "clean pack"
"$tool" --root "$root" press-validate >"$out" 2>&1 || fail "no pack ran"
expect "$out" "status: Error Please select a pack" "no pack"
expect_no "$out" "^finding" "no pack gives no finding"
# The browser's whole result list, and its selection without a shown browser.
"$tool" --root "$root" --no-dictionary refresh-results validate "Full Result List" validate "From Selection" \
  >"$out" 2>&1 || fail "result list ran"
expect "$out" "status: Warning Full Result List is not valid" "whole result list"
expect "$out" "status: Error Unable to get presets from the result list selection" "selection without a browser"
expect "$out" "status: Error No Preset in bank From Selection" "empty selection"
# Without a dictionary there are no spell findings.
"$tool" --root "$root" --no-dictionary validate Pads >"$out" 2>&1 || fail "no dictionary ran"
expect_no "$out" "^finding: warning 4[45] " "no dictionary"

# Fixes: a title-cased name renames the file and its row; an underscore goes.
fresh fixes
"$tool" --root "$root" --no-dictionary validate Pads fix 5 --name "the big pad of mine" fix 4 >"$out" 2>&1 ||
  fail "fix ran"
expect "$out" "status: Success Fixed the Big Pad of Mine" "fix 5"
expect "$out" "status: Success Fixed My Pad" "fix 4"
[ -f "$root/KYV V/Factory/Pads/the Big Pad of Mine" ] || fail "fix 5: no renamed file"
[ ! -e "$root/KYV V/Factory/Pads/the big pad of mine" ] || fail "fix 5: the old file is still there"
[ ! -e "$root/KYV V/Factory/Pads/My_Pad" ] || fail "fix 4: the old file is still there"
rows | grep -qxF "$root/KYV V/Factory/Pads/the Big Pad of Mine" || fail "fix 5: the row does not follow"
rows | grep -qxF "$root/KYV V/Factory/Pads/the big pad of mine" && fail "fix 5: the old row stays"
rows | grep -qxF "$root/KYV V/Factory/Pads/My Pad" || fail "fix 4: the row does not follow"
# Hovering "Fix All" shows the type's help on goldenrod, leaving brings the
# status back; collapsing a group leaves its title row, expanding restores it.
"$tool" --root "$root" --no-dictionary validate Pads hover-fix-all 11 collapse 5 >"$out" 2>&1 || fail "hover ran"
expect "$out" "bar hovered: [HELP] Force the type according to the subtype. | FFDAA520" "help text"
before=$(grep "^bar before: " "$out" | sed 's/^bar before: //')
grep -qxF "bar left: $before" "$out" || fail "leaving Fix All does not restore \"$before\""
grep -q "^collapse: [0-9]* 20 [0-9]*$" "$out" || fail "collapse: $(grep '^collapse' "$out")"
[ "$(grep '^collapse' "$out" | cut -d' ' -f2)" = "$(grep '^collapse' "$out" | cut -d' ' -f4)" ] ||
  fail "expanding does not restore the height"
# A pack renamed by its fix: the emptied folder goes, its parent stays.
"$tool" --root "$root" --no-dictionary validate Dark_Pads fix 6 >"$out" 2>&1 || fail "fix 6 ran"
[ -f "$root/KYV V/Factory/Dark Pads/Night" ] || fail "fix 6: no preset in the new pack folder"
[ ! -e "$root/KYV V/Factory/Dark_Pads" ] || fail "fix 6: the emptied pack folder stays"
[ -d "$root/KYV V/Factory" ] || fail "fix 6: the Factory folder went"

# A fix whose target cannot be written keeps the old file and row.
fresh blocked
mkdir -p "$root/KYV V/Factory/Pads/My Pad" && touch "$root/KYV V/Factory/Pads/My Pad/in the way"
chmod a-w "$root/KYV V/Factory/Pads/My Pad"
"$tool" --root "$root" --no-dictionary validate Pads fix 4 >"$out" 2>&1 || fail "blocked fix ran"
chmod u+w "$root/KYV V/Factory/Pads/My Pad"
expect "$out" "status: Error Error when trying to fix My Pad" "blocked fix"
[ -f "$root/KYV V/Factory/Pads/My_Pad" ] || fail "blocked fix: the old file is lost"
rows | grep -qxF "$root/KYV V/Factory/Pads/My_Pad" || fail "blocked fix: the old row is lost"
expect "$out" "finding: error 4 KYV V/Factory/Pads/My_Pad" "blocked fix: the finding stays"

# Fix All on the three names of the pack.
fresh fixall
"$tool" --root "$root" --no-dictionary validate Pads fix 5 --all >"$out" 2>&1 || fail "fix all ran"
expect "$out" "status: Success Fixed 3 Presets" "fix all"
sed -n '/Fixed 3 Presets/,$p' "$out" >"$scratch/after.txt"
expect_no "$scratch/after.txt" "^finding: error 5 " "fix all leaves no type 5 finding"
for name in "DEEP Pad" "Soft Pad" "the Big Pad of Mine"; do
  [ -f "$root/KYV V/Factory/Pads/$name" ] || fail "fix all: no \"$name\""
done

# Closing during "Fix All" only cancels it; the window goes once it returned.
fresh fixallclose
"$tool" --root "$root" --no-dictionary validate Pads close-during-fix-all 5 >"$out" 2>&1 || fail "close during fix all ran"
expect "$out" "status: Warning Fixing cancelled" "close during fix all cancels"
expect "$out" "window after fix all: open" "the window waits for fix all"
expect "$out" "window then: closed" "the window closes after fix all"

# The results file: title, header, a comment without its commas, and the
# result list's name after "From Selection".
fresh export
"$tool" --root "$root" --no-dictionary validate Pads export-results "$scratch/results.csv" >"$out" 2>&1 ||
  fail "export ran"
sed -n 1p "$scratch/results.csv" | grep -q "^Validation of bank Pads on " || fail "export: title line"
[ "$(sed -n 3p "$scratch/results.csv")" = "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles" ] ||
  fail "export: header line"
grep -q "^My_Pad,Anna Lindqvist,Pads,KYV,Pad,warm bright pad,\[Preset\] name should not contain _," \
  "$scratch/results.csv" || fail "export: the comment keeps its commas"
"$tool" --root "$root" --no-dictionary validate "From Selection" export-results "$scratch/selection.csv" \
  >"$out" 2>&1 || fail "export from selection ran"
sed -n 1p "$scratch/selection.csv" | grep -q "^Validation of bank Full Result List on " ||
  fail "export: From Selection names the result list"
# An unwritable results file is reported.
"$tool" --root "$root" --no-dictionary validate Pads export-results "$scratch/no/such/folder/r.csv" >"$out" 2>&1 ||
  fail "unwritable export ran"
expect "$out" "status: Error Error when trying to open file" "unwritable results file"

# Tasks: a second one is refused, CANCEL keeps the findings so far, closing
# mid-task and while a save waits for the UI both end.
fresh tasks
"$tool" --root "$root" --no-dictionary slow 20 second-task validate Pads >"$out" 2>&1 || fail "second task ran"
expect "$out" "status: Warning A task is running. Wait or cancel it" "second task"
expect "$out" "status: Warning Pads is not valid" "the first task goes on"
"$tool" --root "$root" --no-dictionary cancel-after 3 validate Pads >"$out" 2>&1 || fail "cancel ran"
expect "$out" "status: Warning Validation cancelled" "cancel"
grep -q "^finding: " "$out" || fail "cancel: the findings so far are gone"
"$tool" --root "$root" --no-dictionary close-during Pads close-while-saving >"$out" 2>&1 || fail "closing ran"
expect "$out" "closed during the task" "close during a task"
expect "$out" "closed while saving: save gave up" "close while a save waits"
[ ! -e "$root/KYV V/Factory/Pads/Late Save" ] || fail "a save after the close was written"

# The window's picture after a validation and during one.
"$tool" --root "$root" --dictionary "$dictionary" validate Pads png "$pngdir/sounddesign_window.png" \
  png-during Pads "$pngdir/sounddesign_window_task.png" >"$out" 2>&1 || fail "png ran"
grep -q "^probe validate-button .* FF..80..$" "$out" || fail "png: the validate button is not green"
grep "^probe validate-button" "$out" | head -1 | grep -q " FF\(00\|0D\)80\(00\|0D\)$" ||
  fail "png: validate button colour $(grep '^probe validate-button' "$out" | head -1)"
[ "$(grep -c '^probe tab-bar .* FF27272D$' "$out")" = 2 ] || fail "png: tab bar colour"
# During the task (the second picture): the progress at the left, black beyond it up to 3/4.
during=$(grep -n "^png: .*sounddesign_window_task.png" "$out" | cut -d: -f1)
sed -n "1,${during}p" "$out" | tail -6 >"$scratch/during.txt"
expect_line() { grep -q "$1" "$scratch/during.txt" || fail "png during the task: $2"; }
expect_line "^probe info-left .* FF03BCFA$" "the progress colour"
expect_line "^probe info-three-quarters .* FF000000$" "black before the CANCEL quarter"
[ -s "$pngdir/sounddesign_window.png" ] || fail "png: no picture"

# The other tabs hide the validate button, and a pack chosen there is not validated.
"$tool" --root "$root" --no-dictionary tab 2 validate Pads tab 0 >"$out" 2>&1 || fail "tabs ran"
expect "$out" "tab 2: validate button hidden" "Export tab"
expect "$out" "tab 0: validate button shown \"Validate/Refresh\"" "back to the Validation tab"
expect "$out" "status: Success Selected Pack Pads" "a pack chosen on the Export tab"
expect_no "$out" "Validating Pack" "no validation from the Export tab"

# The preset toolbar's menu offers the window and opens it: 3/8 x 7/8 of the
# display's user area.
"$tool" --root "$root" --no-dictionary toolbar-menu >"$out" 2>&1 || fail "toolbar menu ran"
expect "$out" "menu item: \"Sound Designer Mode \" ticked" "the mode item"
expect "$out" "menu item: \"Open Sound Design Window \"" "the window item"
grep -q "^window: Sound Design Manager [0-9]*x[0-9]*$" "$out" || fail "the menu opened no window"
"$tool" --root "$root" --no-dictionary --validator toolbar-menu >"$out" 2>&1 || fail "validator toolbar menu ran"
expect_no "$out" "Sound Designer Mode" "no mode item without the sound-design marker"
expect "$out" "menu item: \"Open Sound Design Window \"" "the window item in validator mode"

# Validator mode: only the Validation tab, no fixes offered.
"$tool" --root "$root" --no-dictionary --validator validate Pads tabs >"$out" 2>&1 || fail "validator mode ran"
expect "$out" "tabs: Validation" "validator mode tabs"
expect "$out" "fix buttons: 0" "validator mode offers no fix"

exit $status
