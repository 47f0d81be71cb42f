#!/bin/sh
# The shared X server of the UI tests (a ctest fixture).
#   xvfb.sh start DIR   starts one "Xvfb :N -noreset" on a free display (screen
#                       $KYV_XVFB_SCREEN, by default 1280x1024x24), interns
#                       the window-manager atoms (a library under a bare X server
#                       otherwise dies on BadAtom) and writes N to DIR/display
#   xvfb.sh stop DIR    stops the server that start recorded in DIR/pid
#   xvfb.sh run DIR CMD runs CMD with DISPLAY set to that server
set -e
action=$1
dir=$2
shift 2
case "$action" in
start)
  mkdir -p "$dir"
  n=90
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb :$n -noreset -nolisten tcp -screen 0 "${KYV_XVFB_SCREEN:-1280x1024x24}" >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/pid"
  tries=0
  until xprop -display :$n -root >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
      echo "Xvfb :$n did not start" >&2
      cat "$dir/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_STATE WM_CHANGE_STATE; do
    xprop -display :$n -root -f KYV_ATOMS 32a -set KYV_ATOMS $atom
  done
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
*)
  echo "usage: xvfb.sh start|stop|run DIR [CMD...]" >&2
  exit 2
  ;;
esac
