#!/bin/sh
# The legacy projects of a bundle's resources folder as a user meets them: the
# first start of a bundle copy whose resources hold a "projects" folder (its
# marker, project A and the demo project) makes playlist A, keeps the folder
# in ProjectsBackup.zip and removes it; the next start migrates nothing.
#   legacy_projects_bundle_test.sh HOST BUNDLE TMPDIR PRESETDB
set -eu
HOST=$1
BUNDLE=$2
TMP=$3
TOOL=$4
mkdir -p "$TMP"
T="$(cd "$TMP" && pwd)/legacy_projects_bundle.$$"
rm -rf "$T"
mkdir -p "$T"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v zip > /dev/null || { echo "zip not found: skipped"; exit 77; }
command -v unzip > /dev/null || { echo "unzip not found: skipped"; exit 77; }

. "$(dirname "$0")/../copy_bundle.sh"
kyv_copy_bundle "$BUNDLE" "$T/KYV V.vst3"
RES="$T/KYV V.vst3/Contents/Resources"
[ -d "$RES" ] || fail "no resources folder in the bundle copy"
mkdir -p "$RES/projects" "$T/src/A.aplst/Playlist/Pads"
"$TOOL" write-preset "$T/src/A.aplst/Playlist/Pads/Lead" Mine Lead > /dev/null 2>&1 || fail "write-preset"
printf '%s' '<rootnode><playlist name="Pads"><preset path="Lead"/><preset path="../../x"/></playlist></rootnode>' \
    > "$T/src/A.aplst/Playlist/plugin.concert.xml"
(cd "$T/src" && zip -qr "$RES/projects/A.aplst" A.aplst) || fail "zip A"
(cd "$T/src" && zip -qr "$RES/projects/Demo Playlist.aplst" A.aplst) || fail "zip demo"
: > "$RES/projects/project_info.xml"

start() {
    (cd "$T" && HOME="$T" KYV_USERDATA_DIR="$T" KYV_PROGRAMDATA_DIR="$T/programdata" \
        "$HOST" state "$T/KYV V.vst3" --out s.bin --settle 3000 > "host$1.log" 2>&1) || fail "the host did not run ($1)"
}
start 1
DB=$(find "$T/programdata" -name db.db3 | head -n 1)
[ -n "$DB" ] || fail "no db.db3 after the first start"
D=$(dirname "$DB")
[ "$(sqlite3 "$DB" 'SELECT name FROM Playlists_V2')" = A ] || fail "playlists: $(sqlite3 "$DB" 'SELECT name FROM Playlists_V2')"
[ "$(sqlite3 "$DB" 'SELECT count(*) FROM Playlist_Presets')" = 1 ] || fail "Playlist_Presets has not 1 row"
[ -f "$D/KYV V/Playlists/A/A.json" ] || fail "no A.json"
[ ! -e "$RES/projects" ] || fail "the projects folder is still there"
unzip -Z1 "$RES/ProjectsBackup.zip" > "$T/backup.txt" || fail "no readable ProjectsBackup.zip"
for name in projects/ projects/project_info.xml projects/A.aplst "projects/Demo Playlist.aplst"; do
    grep -qxF "$name" "$T/backup.txt" || fail "the backup lacks $name"
done
[ ! -e "$T/x" ] && [ ! -e "$RES/x" ] || fail "a concert path left its folder"

start 2
[ "$(sqlite3 "$DB" 'SELECT name FROM Playlists_V2')" = A ] || fail "the second start migrated again"
[ ! -e "$D/KYV V/Playlists/A (1)" ] || fail "A (1) after the second start"
echo "legacy projects: all checks passed"
