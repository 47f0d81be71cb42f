#!/usr/bin/env bash
# Runs the headless Ardour session (a MIDI track with the plug-in, notes, a WAV
# export, parameters set, the session saved, a second export) N times over a
# bundle and counts how many ended cleanly ("closed"), how many aborted and
# with what message. Each run has a home, a plug-in folder and a session of
# its own under OUT.
#   scripts/ardour-sessions.sh BUNDLE [N] [OUT]
# KYV_ARDOUR_PRELOAD: libraries preloaded into Ardour before the scan shim
#   (e.g. the sanitizer runtimes of a sanitizer tree's bundle, then followed by
#   scripts/ardour-sanitizer-shim.c);
# KYV_ARDOUR_ENV: more VAR=value words for Ardour's environment;
# KYV_ARDOUR_GDB=1: each session under gdb, every thread's stack printed if it
#   stops on a signal (in OUT/runI/out.txt);
# KYV_ARDOUR_PLUGIN: the plug-in's name as Ardour lists it (default "KYV V");
# KYV_ARDOUR_PLUGIN_TYPE: its kind, VST3 (the default) or LV2 (e.g. Ardour's own
#   "ACE Reasonable Synth", with an empty folder as BUNDLE and KYV_ARDOUR_EDITS="");
# KYV_ARDOUR_EDITS: the parameter edits (default "Transpose=36;Master Volume=-12");
# KYV_ARDOUR_SESSION_DIR: the folder of session.lua and refresh_shim.cpp
#   (default: scripts/ardour/ of this repository).
# Needs Ardour (scripts/setup-ardour.sh); says so and exits 77 without it.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bundle="${1:?usage: ardour-sessions.sh BUNDLE [N] [OUT]}"
runs="${2:-13}"
out="${3:-$(mktemp -d /tmp/kyv-ardour.XXXXXX)}"
hostdir="${KYV_ARDOUR_SESSION_DIR:-$root/scripts/ardour}"
plugin="${KYV_ARDOUR_PLUGIN:-KYV V}"
ardour="$(command -v ardour7-lua || true)"
if [ -z "$ardour" ]; then
  echo "ardour-sessions: ardour7-lua is not installed (bash scripts/setup-ardour.sh): skipped"
  exit 77
fi
if [ -z "$hostdir" ] || [ ! -f "$hostdir/session.lua" ] || [ ! -f "$hostdir/refresh_shim.cpp" ]; then
  echo "ardour-sessions: no session.lua and refresh_shim.cpp in $hostdir: skipped"
  exit 77
fi
if [ ! -d "$bundle" ]; then
  echo "ardour-sessions: no bundle at $bundle" >&2
  exit 2
fi
mkdir -p "$out"
# Ardour's Lua host never scans for plug-ins: the shim runs the scan.
g++ -O1 -shared -fPIC -o "$out/refresh_shim.so" "$hostdir/refresh_shim.cpp" -ldl || exit 2
preload="$out/refresh_shim.so"
# The Lua host's own launcher only sets these folders before it runs the program.
launch=("$ardour")
if [ "${KYV_ARDOUR_GDB:-0}" = 1 ]; then
  export LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  export ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7
  launch=(gdb -q -batch -ex "handle SIGPIPE SIGUSR1 SIGUSR2 nostop noprint"
    -ex run -ex "thread apply all bt 40" --args /usr/lib/ardour7/luasession)
fi
if [ -n "${KYV_ARDOUR_PRELOAD:-}" ]; then
  # A sanitizer runtime first hangs Ardour in gettext's and the locale's locks.
  if [[ "$KYV_ARDOUR_PRELOAD" == *san.so* ]]; then
    gcc -O1 -shared -fPIC -o "$out/sanitizer_shim.so" "$root/scripts/ardour-sanitizer-shim.c" || exit 2
    preload="$out/sanitizer_shim.so:$preload"
  fi
  preload="$KYV_ARDOUR_PRELOAD:$preload"
fi
session="$hostdir/session.lua"
if [ "${KYV_ARDOUR_PLUGIN_TYPE:-VST3}" != VST3 ]; then
  # Another kind of instrument in the same session (LV2: Ardour's own "ACE
  # Reasonable Synth", which needs no VST 3 module in the process at all).
  sed "s/ARDOUR.PluginType.VST3/ARDOUR.PluginType.$KYV_ARDOUR_PLUGIN_TYPE/" "$hostdir/session.lua" >"$out/session.lua"
  session="$out/session.lua"
fi

clean=0 aborted=0 failed=0
for i in $(seq 1 "$runs"); do
  run="$out/run$i"
  rm -rf "$run"
  mkdir -p "$run/vst3" "$run/home"
  cp -a "$bundle" "$run/vst3/"
  # shellcheck disable=SC2086
  env HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" XDG_DATA_HOME="$run/home/.local/share" \
    XDG_CACHE_HOME="$run/home/.cache" VST3_PATH="$run/vst3" LD_PRELOAD="$preload" ${KYV_ARDOUR_ENV:-} \
    timeout 600 "${launch[@]}" -- "$session" "$run/session" kyv "$plugin" "69 76 81" \
    "${KYV_ARDOUR_EDITS-Transpose=36;Master Volume=-12}" >"$run/out.txt" 2>&1 </dev/null
  rc=$?
  reason=""
  if grep -q "^closed" "$run/out.txt" && { [ "$rc" = 0 ] || [ "${KYV_ARDOUR_GDB:-0}" = 1 ]; } &&
    ! grep -qE "received signal|ERROR: .*Sanitizer|WARNING: ThreadSanitizer" "$run/out.txt"; then
    clean=$((clean + 1))
    verdict="clean"
  elif [ "$rc" = 124 ]; then
    failed=$((failed + 1))
    verdict="hung (stopped after 600 s)"
    reason="$(tail -n 1 "$run/out.txt")"
  elif [ "$rc" -ge 128 ] || grep -qE "free\(\)|corrupted|double free|invalid pointer|received signal|Sanitizer" "$run/out.txt"; then
    aborted=$((aborted + 1))
    verdict="aborted (exit $rc)"
    reason="$(grep -m1 -E "free\(\)|corrupted|double free|invalid pointer|received signal|ERROR: .*Sanitizer|WARNING: ThreadSanitizer" "$run/out.txt")"
  else
    failed=$((failed + 1))
    verdict="failed (exit $rc)"
    reason="$(tail -n 1 "$run/out.txt")"
  fi
  echo "run $i: $verdict${reason:+: $reason}"
done
echo "ardour-sessions: $clean clean, $aborted aborted, $failed failed of $runs (logs in $out)"
[ "$aborted" = 0 ] && [ "$failed" = 0 ]
