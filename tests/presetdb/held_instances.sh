# Sourced by the tests that drive held stand-alone instances of the bundle on
# one home, each with a console of its own: the caller's arguments are
# HOST BUNDLE TMPDIR PRESETDB CONSOLE, and it calls held_instances_init NAME.
HOST=$1
BUNDLE=$2
TMP=$3
TOOL=$4
CONSOLE=$5
PIDS=""
held_instances_cleanup() {
    # TERM, not INT: an instance started in the background ignores INT until
    # it installs its own handler, so an early failure would leave it held.
    for pid in $PIDS; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in $PIDS; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$T"
}
fail() {
    echo "FAIL: $*"
    exit 1
}
# held_instances_init NAME: T, an empty folder of the test's own under TMPDIR.
held_instances_init() {
    T="$TMP/$1.$$"
    rm -rf "$T"
    mkdir -p "$T"
    # The rows hold resolved paths.
    T=$(cd "$T" && pwd -P)
    trap held_instances_cleanup EXIT
    # The instances share the home and the data folders; their consoles
    # listen in folders of their own.
    export HOME="$T" KYV_USERDATA_DIR="$T/user" KYV_PROGRAMDATA_DIR="$T/data" KYV_DESKTOP_DIR="$T/desktop"
    export XDG_CONFIG_HOME="$T/config" XDG_DATA_HOME="$T/share" XDG_CACHE_HOME="$T/cache" XDG_RUNTIME_DIR="$T/run"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # A display name that names no server: nothing here needs one, and the X
    # server of another test (":0" among them) is never touched.
    export DISPLAY=:none
    DB="$T/data/Vorlake/Presets/db.db3"
}
# start_instance SIDE: an instance held open in the background (no file
# descriptor of the caller's beyond the standard ones goes with it).
start_instance() {
    mkdir -p "$T/$1"
    KYV_PIPE_DIR="$T/$1/pipes" "$HOST" standalone "$BUNDLE" --send 2 --hold 900 > "$T/host$1.log" 2>&1 9>&- &
    PIDS="$PIDS $!"
}
# console SIDE [LINE...]: kyv-console to that instance.
console() {
    side=$1
    shift
    KYV_PIPE_DIR="$T/$side/pipes" "$CONSOLE" "$@"
}
# await_console SIDE: until the instance's console answers.
await_console() {
    tries=0
    until console "$1" help > /dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || fail "the console of instance $1 never answered: $(cat "$T/host$1.log")"
        sleep 0.1
    done
}
