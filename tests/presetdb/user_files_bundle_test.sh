#!/bin/sh
# The user's tag and playlist files as a user meets them: the bundle's first
# start on an empty user-data folder writes the seven tag files; kyv-presetdb
# then tags presets, makes a playlist, and meets a broken file, a failing
# write, names that would leave the playlist folder and a rename that cannot
# move the folder.
#   user_files_bundle_test.sh HOST BUNDLE TMPDIR PRESETDB
set -eu
HOST=$1
BUNDLE=$2
TMP=$3
TOOL=$4
T="$TMP/user_files_bundle.$$"
rm -rf "$T"
mkdir -p "$T"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$T" && HOME="$T" KYV_USERDATA_DIR="$T" KYV_PROGRAMDATA_DIR="$T/programdata" \
    "$HOST" state "$BUNDLE" --out s.bin --settle 2000 > host.log 2>&1) || fail "the host did not run"
DB=$(find "$T" -name db.db3 | head -n 1)
[ -n "$DB" ] || fail "no db.db3 after the first start"
D=$(dirname "$DB")
TAGS="$D/Shared/Tags"

printf '%s' '{"color":"E41D1D","display_name":"Red","idx":0,"name":"Red","presets":[],"show_in_menu":true,"version":1}' > "$T/red.expected"
printf '%s' '{"color":"FFB628","display_name":"Yellow","idx":2,"name":"Yellow","presets":[],"show_in_menu":true,"version":1}' > "$T/yellow.expected"
cmp "$TAGS/Red.json" "$T/red.expected" || fail "Red.json: $(cat "$TAGS/Red.json")"
cmp "$TAGS/Yellow.json" "$T/yellow.expected" || fail "Yellow.json: $(cat "$TAGS/Yellow.json")"
[ "$(sqlite3 "$DB" 'SELECT count(*) FROM Tags_V2')" = 7 ] || fail "Tags_V2 has not 7 rows"

# Two user presets, entered by a population.
"$TOOL" write-preset "$D/KYV V/User/Mine/Pad A" Mine "Pad A" || fail "write-preset"
"$TOOL" write-preset "$D/KYV V/User/Mine/Pad B" Mine "Pad B" || fail "write-preset"
"$TOOL" populate "$D" --foreground > /dev/null 2>&1 || fail "populate"

for run in 1 2; do
    "$TOOL" tag "$DB" Red "$D/KYV V/User/Mine/Pad A" "$D/KYV V/User/Mine/Pad B" > /dev/null 2>&1 || fail "tag run $run"
done
[ "$(grep -o '"path":"/' "$TAGS/Red.json" | wc -l)" = 2 ] || fail "Red.json: $(cat "$TAGS/Red.json")"
[ "$(sqlite3 "$DB" 'SELECT count(*) FROM Preset_Tags_V2')" = 2 ] || fail "Preset_Tags_V2 has not 2 rows"
"$TOOL" tag "$DB" Green "$D/KYV V/User/Mine/Pad A" > /dev/null 2>&1 || fail "tag Green"
grep -q '"show_in_menu":true' "$TAGS/Green.json" || fail "Green.json: $(cat "$TAGS/Green.json")"
[ "$(sqlite3 "$DB" "SELECT show_in_menu FROM Tags_V2 WHERE name = 'Green'")" = 1 ] || fail "Green not shown"

# A broken file is logged and made again at the next population.
printf '%s' '{"color":"E41D1D","name":' > "$TAGS/Red.json"
"$TOOL" populate "$D" --foreground > /dev/null 2> "$T/populate.err" || fail "populate"
grep -qF "[INVALID JSON] The json file is not valid $TAGS/Red.json" "$T/populate.err" || fail "no log of the broken file"
cmp "$TAGS/Red.json" "$T/red.expected" || fail "Red.json not rewritten: $(cat "$TAGS/Red.json")"

# Links at a file's own place are never followed by a write: a link planted
# at the old fixed temporary name and a tag file that is a link leave their
# targets (decoys in this test's folder) as they were; the tag file is then a
# file of its own.
printf 'decoy' > "$T/decoy.tmp"
printf 'decoy' > "$T/decoy.json"
ln -s "$T/decoy.tmp" "$TAGS/Red.json.tmp"
"$TOOL" tag "$DB" Red "$D/KYV V/User/Mine/Pad A" > /dev/null 2>&1 || fail "tag Red beside a planted link"
[ "$(cat "$T/decoy.tmp")" = decoy ] || fail "the planted link's target was written"
[ -L "$TAGS/Red.json.tmp" ] || fail "the planted link was removed"
rm -f "$TAGS/Red.json.tmp"
cp "$TAGS/Red.json" "$T/red.before"
rm -f "$TAGS/Red.json"
ln -s "$T/decoy.json" "$TAGS/Red.json"
"$TOOL" tag "$DB" Red "$D/KYV V/User/Mine/Pad B" > /dev/null 2>&1 || fail "tag Red through a linked tag file"
[ "$(cat "$T/decoy.json")" = decoy ] || fail "the linked tag file's target was written"
[ ! -L "$TAGS/Red.json" ] && grep -q 'Pad B' "$TAGS/Red.json" || fail "Red.json: $(ls -l "$TAGS/Red.json")"
cp "$T/red.before" "$TAGS/Red.json"

# A playlist of a factory preset and a user preset.
FACTORY=$(sqlite3 "$DB" "SELECT pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.factory = 1 ORDER BY pi.key_id LIMIT 1")
[ -f "$FACTORY" ] || fail "no factory preset after the first start"
SUM=$(md5sum < "$FACTORY")
"$TOOL" playlist "$DB" Live add "$FACTORY" "$D/KYV V/User/Mine/Pad A" > /dev/null 2>&1 || fail "playlist add"
LIVE="$D/KYV V/Playlists/Live"
grep -q '^{"idx":0,"instrument":"KYV V","name":"Live","songs":\[.*\],"version":2}$' "$LIVE/Live.json" \
    || fail "Live.json: $(cat "$LIVE/Live.json")"
[ "$(find "$LIVE/Song 1" -mindepth 1 -maxdepth 1 -type d | wc -l)" = 2 ] || fail "not two entry folders"
for entry in "$LIVE/Song 1"/*; do
    basename "$entry" | grep -Eq '^[0-9a-f]{4}(-[0-9a-f]{4}){3}$' || fail "entry folder $entry"
done
[ "$(sqlite3 "$DB" 'SELECT count(*) FROM Playlist_Presets')" = 2 ] || fail "Playlist_Presets has not 2 rows"
[ "$(sqlite3 "$DB" "SELECT p.name || p.factory FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.file_path LIKE '%/Playlists/Live/%' GROUP BY p.name")" = User0 ] \
    || fail "the copies are not user presets"
[ "$(md5sum < "$FACTORY")" = "$SUM" ] || fail "the library's factory preset changed"

# Names that would leave the playlist folder change nothing outside it.
outside() { find "$D" -type f ! -path "$LIVE/*" ! -name 'db.db3*' -exec md5sum {} + | sort; }
outside > "$T/outside.before"
if "$TOOL" playlist "$DB" ../../Escape save > /dev/null 2>&1; then fail "a playlist name with .. was taken"; fi
if "$TOOL" playlist "$DB" Live add-song ../../../Escape > /dev/null 2>&1; then fail "a song name with .. was taken"; fi
"$TOOL" playlist "$DB" Live rename-entry "$(basename "$(ls -d "$LIVE/Song 1"/* | head -n 1)")" ../../../../Stolen \
    > /dev/null 2>&1 || true
outside > "$T/outside.after"
cmp "$T/outside.before" "$T/outside.after" || fail "files outside the playlist folder changed"

# A rename whose folder cannot move is reported and keeps Live/Live.json.
cp "$LIVE/Live.json" "$T/live.before"
mkdir -p "$D/KYV V/Playlists/Gig/taken"
if "$TOOL" playlist "$DB" Live rename Gig > "$T/rename.out" 2>&1; then fail "a failed rename was reported as done"; fi
grep -q '^error ' "$T/rename.out" || fail "the failed rename reports no error"
cmp "$LIVE/Live.json" "$T/live.before" || fail "the failed rename changed Live.json"
[ "$(sqlite3 "$DB" 'SELECT name FROM Playlists_V2')" = Live ] || fail "the failed rename changed the row"
# A catalogue that is a link to a file elsewhere: opened through the link, its
# data files stay beside the link (in the folder the user sees) and its first
# start catalogues the factory bank. (A second start when the first, on a busy
# machine, ended before the catalogue was built: it is kept and carried on.)
L="$T/linked"
mkdir -p "$L/programdata/Vorlake/Presets" "$L/elsewhere"
ln -s "$L/elsewhere/catalogue.db3" "$L/programdata/Vorlake/Presets/db.db3"
for run in 1 2; do
    (cd "$L" && HOME="$L" KYV_USERDATA_DIR="$L" KYV_PROGRAMDATA_DIR="$L/programdata" \
        "$HOST" state "$BUNDLE" --out s.bin --settle 3000 > host.log 2>&1) || fail "the host did not run (linked catalogue)"
    [ -f "$L/programdata/Vorlake/Presets/Shared/Tags/Red.json" ] && break
done
[ -L "$L/programdata/Vorlake/Presets/db.db3" ] || fail "the linked catalogue is no longer a link"
[ -f "$L/programdata/Vorlake/Presets/Shared/Tags/Red.json" ] || fail "no tag files beside the linked catalogue"
[ ! -e "$L/elsewhere/Shared" ] || fail "the tag folder went beside the link's target"
[ "$(sqlite3 "$L/elsewhere/catalogue.db3" 'SELECT count(*) FROM Preset_Id')" -gt 0 ] ||
    fail "the linked catalogue has no presets after its first start"
echo "user files: all checks passed"
