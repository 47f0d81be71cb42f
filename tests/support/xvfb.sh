#!/bin/sh
# The shared X server of the UI tests (a ctest fixture).
#   xvfb.sh start DIR   starts one "Xvfb :N -noreset" on a display it picks (screen
#                       $KYV_XVFB_SCREEN, by default 1280x1024x24), interns
#                       the window-manager atoms (a library under a bare X server
#                       otherwise dies on BadAtom) and writes N to DIR/display
#   xvfb.sh stop DIR    stops the server that start recorded in DIR/pid
#   xvfb.sh run DIR CMD runs CMD with DISPLAY set to that server
#   xvfb.sh private CMD runs CMD on an X server of its own, started for it and
#                       stopped after it, so that tests that move the pointer and
#                       type can run side by side; a --gtest_list_tests run (test
#                       discovery) needs no display and gets none; CMD finds
#                       the server's log in KYV_XVFB_LOG and its process in
#                       KYV_XVFB_PID
# KYV_XVFB_ARGS adds arguments to the server's command line (say "-audit 2",
# which logs every client that connects).
set -e
action=$1
shift
if [ "$action" != private ]; then
  dir=$1
  shift
fi

intern_atoms() {
  for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_STATE WM_CHANGE_STATE; do
    xprop -display "$1" -root -f KYV_ATOMS 32a -set KYV_ATOMS $atom
  done
}

case "$action" in
start)
  mkdir -p "$dir"
  # Xvfb picks a free display itself and writes its number once it listens:
  # servers started side by side (a test's own large screen beside another's)
  # never end up on one display.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${KYV_XVFB_SCREEN:-1280x1024x24}" 3>"$dir/displayfd" \
    >"$dir/xvfb.log" 2>&1 </dev/null &
  pid=$!
  echo $pid >"$dir/pid"
  tries=0
  until [ -s "$dir/displayfd" ] && xprop -display ":$(head -n 1 "$dir/displayfd")" -root >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 $pid 2>/dev/null; then
      echo "Xvfb did not start" >&2
      cat "$dir/xvfb.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  n=$(head -n 1 "$dir/displayfd")
  intern_atoms :$n
  echo $n >"$dir/display"
  ;;
stop)
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid" "$dir/display"
  fi
  ;;
run)
  DISPLAY=:$(cat "$dir/display")
  export DISPLAY
  exec "$@"
  ;;
private)
  for arg in "$@"; do
    case "$arg" in
    --gtest_list_tests) exec "$@" ;;
    # Tests of one program that run side by side each get a test home of
    # their own (cmake/TestHome.cpp.in): a size or preference one saves must
    # not reach the editor another opens meanwhile.
    --gtest_filter=*)
      # (One given already stays: copies of one test run side by side.)
      KYV_TEST_HOME_SUFFIX=${KYV_TEST_HOME_SUFFIX:-$(printf '%s' "${arg#--gtest_filter=}" | tr -c 'A-Za-z0-9._-' '_')}
      export KYV_TEST_HOME_SUFFIX
      ;;
    esac
  done
  # Xvfb picks a free display itself and writes its number once it listens:
  # servers started side by side never race for one.
  fdfile=$(mktemp "${TMPDIR:-/tmp}/kyv-xvfb.XXXXXX")
  # shellcheck disable=SC2086 # KYV_XVFB_ARGS is a list of words
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${KYV_XVFB_SCREEN:-1280x1024x24}" ${KYV_XVFB_ARGS:-} \
    3>"$fdfile" >"$fdfile.log" 2>&1 </dev/null &
  pid=$!
  trap 'kill $pid 2>/dev/null || true; rm -f "$fdfile" "$fdfile.log"' EXIT
  tries=0
  until [ -s "$fdfile" ] && xprop -display ":$(head -n 1 "$fdfile")" -root >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 $pid 2>/dev/null; then
      echo "Xvfb did not start" >&2
      cat "$fdfile.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$fdfile")"
  KYV_XVFB_LOG="$fdfile.log"
  KYV_XVFB_PID=$pid
  export DISPLAY KYV_XVFB_LOG KYV_XVFB_PID
  intern_atoms "$DISPLAY"
  rc=0
  "$@" || rc=$?
  exit $rc
  ;;
*)
  echo "usage: xvfb.sh start|stop|run DIR [CMD...] | private CMD..." >&2
  exit 2
  ;;
esac
