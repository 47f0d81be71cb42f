#!/bin/sh
# A console load by bank name sent to an instance while another instance's
# first pass over the presets runs on the shared catalogue: the other
# instance (stood in for here: a claim in the file and the lock on it) has
# not listed the factory bank yet. The load waits for that pass instead of
# answering "unknown bank Factory" (and says that the library is still being
# built when the pass outlasts the wait); when the pass's instance ends
# without finishing, this instance fills the catalogue itself and the load is
# done.
#   load_during_other_pass_test.sh HOST BUNDLE TMPDIR PRESETDB CONSOLE
set -eu
. "$(dirname "$0")/held_instances.sh"
held_instances_init load_during_other_pass

# The other instance has made the catalogue and claimed it (now), and holds
# the population lock while its pass runs: no bank is listed yet.
mkdir -p "$(dirname "$DB")"
"$TOOL" status "$DB" set DBUpdate 1 > "$T/claim.out" 2>&1 || fail "the claim was not written: $(cat "$T/claim.out")"
[ "$(sqlite3 "$DB" "SELECT COUNT(*) FROM Packs WHERE name = 'Factory'")" = 0 ] || fail "the factory bank is listed"
exec 9> "$DB-populate.lock"
flock -n 9 || fail "the population lock was not taken"

start_instance A
await_console A
# While that pass runs past the load's wait (10 s), the load says so: "unknown
# bank" would tell the user that the factory bank is gone.
reply=$(console A "load Default Factory")
[ "$reply" = "Error: the preset library is still being built: try again when it is done." ] ||
    fail "a load during a pass that outlasts its wait answered: $reply"
console A "load Default Factory" > "$T/load.out" 2>&1 &
load=$!
# The load waits on the instance's message thread: a line meanwhile is
# answered as busy with it. (Before, the load answered at once.)
tries=0
while kill -0 "$load" 2> /dev/null; do
    probe=$(console A get_preset 2>&1) || true
    case "$probe" in
    *"busy"*"load Default Factory"*) break ;;
    esac
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the load neither answered nor waited: $probe"
    sleep 0.1
done
# The other instance ends with its pass unfinished: its lock goes with it.
flock -u 9
wait "$load" || fail "kyv-console: $(cat "$T/load.out")"
[ -z "$(cat "$T/load.out")" ] || fail "the load answered: $(cat "$T/load.out")"
[ "$(console A get_preset)" = "Default
Factory" ] || fail "the current preset is not Default of Factory: $(console A get_preset)"
[ "$(sqlite3 "$DB" "SELECT value FROM Status WHERE name = 'DBUpdate'")" = 0 ] || fail "the pass did not end"
echo "the load waited for the other instance's pass and loaded Default of Factory"
