#!/bin/sh
# A user bank renamed while two stand-alone instances save into it, as a user
# meets it: two held instances of the bundle on one home (each with a console
# of its own), a bank made by both, then at once its rename (the browser's,
# through kyv-presetdb) and saves into its old name from each instance until
# the rename is over. Right after every trial the banks' rows name exactly
# the files in their folders, every preset answered "saved" loads, and no
# temporary file is left in either folder.
#   bank_rename_race_test.sh HOST BUNDLE TMPDIR PRESETDB CONSOLE [TRIALS]
set -eu
TRIALS=${6:-50}
. "$(dirname "$0")/held_instances.sh"
held_instances_init bank_rename_race
for side in A B; do
    start_instance "$side"
done
for side in A B; do
    await_console "$side"
    # The first load waits for the start-up pass over the preset folders,
    # also one the other instance runs: the factory bank is there.
    reply=$(console "$side" "load Default Factory")
    [ -z "$reply" ] || fail "instance $side does not load the factory preset Default: $reply"
done
USER_BANKS="$T/data/Vorlake/Presets/KYV V/User"
[ -f "$DB" ] || fail "no database at $DB"

# The rows of one bank as "bank/file" lines, sorted; and the same of its folder.
rows() {
    sqlite3 "$DB" "SELECT p.name, pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack
                   WHERE p.factory = 0 AND p.name = '$1'" |
        while IFS='|' read -r bank path; do
            # A row whose file lies outside its bank's folder reads as such.
            case "$path" in
            "$USER_BANKS/$bank/"*) echo "$bank/${path#"$USER_BANKS/$bank/"}" ;;
            *) echo "$bank: $path" ;;
            esac
        done | sort
}
files() {
    [ -d "$USER_BANKS/$1" ] || return 0
    find "$USER_BANKS/$1" -mindepth 1 -maxdepth 1 -printf "$1/%f\n" | sort
}

trial=1
while [ "$trial" -le "$TRIALS" ]; do
    old="CB$trial"
    new="R$trial"
    : > "$T/saved"
    for side in A B; do
        for n in 1 2 3; do
            reply=$(console "$side" "saveas $old $side$trial-$n")
            [ "$reply" = saved ] || fail "trial $trial: saveas $old $side$trial-$n answered: $reply"
            echo "$side $side$trial-$n" >> "$T/saved"
        done
    done

    "$TOOL" rename-pack "$DB" "$old" "$new" > "$T/rename.out" 2> "$T/rename.err" &
    rename=$!
    for side in A B; do
        (
            n=4
            # Saves until the rename is over, and one after it.
            while :; do
                over=0
                kill -0 "$rename" 2> /dev/null || over=1
                name="$side$trial-$n"
                reply=$(console "$side" "saveas $old $name")
                if [ "$reply" = saved ]; then
                    echo "$side $name" >> "$T/saved.$side"
                else
                    echo "$side $name $reply" >> "$T/refused.$side"
                fi
                n=$((n + 1))
                [ "$over" = 0 ] || break
            done
        ) &
        eval "saver$side=\$!"
    done
    wait "$saverA" "$saverB"
    wait "$rename" || true
    grep -q '^renamed [01]$' "$T/rename.out" || fail "trial $trial: rename-pack: $(cat "$T/rename.out" "$T/rename.err")"
    cat "$T/saved.A" "$T/saved.B" >> "$T/saved" 2> /dev/null || true
    rm -f "$T/saved.A" "$T/saved.B"

    { rows "$old" && rows "$new"; } > "$T/rows"
    { files "$old" && files "$new"; } > "$T/files"
    if ! cmp -s "$T/rows" "$T/files"; then
        echo "rows (<) against files (>) after trial $trial:"
        diff "$T/rows" "$T/files" || true
        fail "trial $trial: the rows of $old and $new are not their files"
    fi
    if grep -q '\.tmp[0-9]*-[0-9]*$' "$T/files"; then
        fail "trial $trial: temporary files in the banks: $(grep '\.tmp' "$T/files")"
    fi
    # Every preset answered "saved" loads (by its name, which no other preset has).
    for side in A B; do
        lines=$(awk -v side="$side" '$1 == side { printf "load %s\n", $2 }' "$T/saved")
        replies=$(printf '%s\n' "$lines" | console "$side" 2>&1) || fail "trial $trial: console $side: $replies"
        if [ -n "$(printf '%s' "$replies" | tr -d '\n')" ]; then
            echo "lines to instance $side:"
            printf '%s\n' "$lines"
            echo "its replies:"
            printf '%s\n' "$replies"
            fail "trial $trial: presets answered \"saved\" do not load"
        fi
    done
    trial=$((trial + 1))
done
echo "$TRIALS trials: rows equal files, every saved preset loads, no temporary file"
if [ -f "$T/refused.A" ] || [ -f "$T/refused.B" ]; then
    echo "saves refused with a reason:"
    cat "$T/refused.A" "$T/refused.B" 2> /dev/null || true
fi
