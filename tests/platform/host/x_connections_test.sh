#!/bin/sh
# X connections of the bundle through kyv-host, each case on X servers of the
# test's own, whose "-audit 2" log names every client that connects:
#   display   DISPLAY names the test's server (tests/support/xvfb.sh private):
#             a render, and a stand-alone instance serving its console without
#             its editor, connect to nothing; the same instance with its editor
#             does (the log sees it, so the count is no blind one).
#   unset     DISPLAY unset: the toolkit would try ":0". The case runs in a
#             network and mount namespace of its own (root), with a decoy
#             server on ":0" of that namespace (its sockets and lock file on a
#             private /tmp): the machine's own ":0", if any, is out of reach.
#             A render and the console connect to nothing; a client that does
#             ask for ":0" (xprop) is logged.
#   loss      the editor open on the test's server, the server killed: the
#             editor closes, the console still answers, the next note is
#             played and the session exits 0 (before, Xlib's default handler
#             ended the process, or it crashed in its exit).
# usage: x_connections_test.sh CASE KYV_HOST BUNDLE KYV_CONSOLE XVFB_SH TMP
set -u
case_name="$1" host="$2" bundle="$3" console="$4" xvfb="$5" work="$6/x_connections/$1"
# Lines, not time: the waits below end on what the programs print.
tries=600

# A home of the case's own (and the console's socket folder).
fresh_home() {
  rm -rf "$work"
  mkdir -p "$work/home/data" "$work/home/programdata" "$work/home/local" "$work/pipe"
  chmod 700 "$work/pipe"
  export HOME="$work/home" KYV_USERDATA_DIR="$work/home/data" KYV_PROGRAMDATA_DIR="$work/home/programdata" \
    KYV_LOCALDATA_DIR="$work/home/local" KYV_DESKTOP_DIR="$work/home/desktop" KYV_PIPE_DIR="$work/pipe"
}

# The clients the server logged so far.
connections() {
  grep -c 'client [0-9]* connected' "$1" || true
}

# Polls CMD... until it succeeds; once process PID has ended or the tries
# are used up, CMD gets one last try (what PID printed before it ended counts).
wait_for() {
  pid=$1
  shift
  n=0
  until "$@"; do
    n=$((n + 1))
    if [ $n -ge $tries ] || ! kill -0 "$pid" 2>/dev/null; then
      "$@"
      return
    fi
    sleep 0.1
  done
}

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The render and the console without an editor; $1 is the server's log.
run_without_editor() {
  before=$(connections "$1")
  "$host" render "$bundle" --out "$work/o.wav" --seconds 1 --note 60:0:0.5:100 >"$work/render.txt" 2>&1 ||
    fail "render failed: $(tail -n 3 "$work/render.txt")"
  "$host" standalone "$bundle" --send 2 --console get_preset --console "note on 0 60 100" --play 0.2 \
    --console noteplayed >"$work/console.txt" 2>&1 || fail "stand-alone session failed: $(tail -n 3 "$work/console.txt")"
  grep -Eq '^\[([0-9]+,)*60\]' "$work/console.txt" || fail "the console did not answer: $(tail -n 3 "$work/console.txt")"
  after=$(connections "$1")
  [ "$after" = "$before" ] || {
    fail "$((after - before)) X connection(s) without an editor (DISPLAY '${DISPLAY:-}'):"
    tail -n 4 "$1"
  }
}

case "$case_name" in
display)
  # Started by hand in place of ctest's command line: a server of our own.
  if [ -z "${KYV_XVFB_LOG:-}" ]; then
    KYV_XVFB_ARGS="-audit 2" exec "$xvfb" private "$0" "$@"
  fi
  fresh_home
  run_without_editor "$KYV_XVFB_LOG"
  before=$(connections "$KYV_XVFB_LOG")
  "$host" standalone "$bundle" --editor --send 2 --console get_preset >"$work/editor.txt" 2>&1 ||
    fail "the session with its editor failed: $(tail -n 3 "$work/editor.txt")"
  [ "$(connections "$KYV_XVFB_LOG")" -gt "$before" ] || fail "the editor's connections were not logged"
  ;;
unset)
  if [ "${KYV_X_NAMESPACE:-}" != 1 ]; then
    if ! unshare --mount --net true 2>/dev/null; then
      echo "SKIPPED: no network and mount namespace of our own here (needs root)"
      exit 77
    fi
    KYV_X_NAMESPACE=1 exec unshare --mount --net sh "$0" "$@"
  fi
  # Inside the namespace: a /tmp of our own holds the decoy's socket and lock.
  mount -t tmpfs tmpfs /tmp || { echo "cannot mount a private /tmp"; exit 1; }
  unset DISPLAY
  fresh_home
  log="$work/decoy.log"
  Xvfb :0 -noreset -nolisten tcp -audit 2 -screen 0 640x480x24 >"$log" 2>&1 </dev/null &
  decoy=$!
  trap 'kill $decoy 2>/dev/null' EXIT
  wait_for $decoy sh -c 'xprop -display :0 -root >/dev/null 2>&1' || {
    echo "the decoy server did not start"
    cat "$log"
    exit 1
  }
  [ "$(connections "$log")" -ge 1 ] || { echo "the decoy logs no clients"; cat "$log"; exit 1; }
  run_without_editor "$log"
  ;;
loss)
  if [ -z "${KYV_XVFB_LOG:-}" ]; then
    exec "$xvfb" private "$0" "$@"
  fi
  fresh_home
  # The display of a server that went away is left open on purpose (closing
  # it would talk to a dead connection): its memory stays until the process
  # ends, which the leak checker of a sanitized build would count.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # The note at the end is played once the hold ends (a TERM signal).
  "$host" standalone "$bundle" --editor --send 2 --console "note on 0 60 100" --hold 600 \
    --console "note on 0 64 100" --play 0.2 --console noteplayed --console get_preset >"$work/session.txt" 2>&1 &
  session=$!
  wait_for $session sh -c '"$1" get_preset >/dev/null 2>&1' - "$console" || {
    echo "the session's console never answered"
    cat "$work/session.txt"
    kill $session 2>/dev/null
    exit 1
  }
  # The console answers from the instance's start; the hold begins once the
  # editor is open and the steps before it are done.
  wait_for $session grep -q 'Holding the instance open' "$work/session.txt" ||
    fail "the editor was not open before the loss"
  kill "$KYV_XVFB_PID"
  wait_for $session grep -q 'The X server of the editor went away' "$work/session.txt" ||
    fail "the editor was not closed"
  "$console" get_preset >"$work/answer.txt" 2>&1 || fail "the console no longer answers: $(cat "$work/answer.txt")"
  kill -TERM $session 2>/dev/null
  wait $session
  rc=$?
  [ $rc -eq 0 ] || fail "the session ended with $rc"
  grep -Eq '^\[([0-9]+,)*64\]' "$work/session.txt" || fail "the note after the loss was not played"
  grep -q '^Played [1-9][0-9]* frames' "$work/session.txt" || fail "no blocks after the loss"
  if grep -q 'XIO\|Segmentation\|X connection to' "$work/session.txt"; then fail "Xlib's fatal error was printed"; fi
  [ $failed -eq 0 ] || cat "$work/session.txt"
  ;;
*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
[ $failed -eq 0 ] && echo "x_connections $case_name: passed"
exit $failed
