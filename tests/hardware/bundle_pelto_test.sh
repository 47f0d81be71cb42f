#!/bin/sh
# The compact controller through the bundle: with the device "Pelto" present
# (a recording device file), the plug-in takes its definition at start and
# shows the loaded preset (screen code 28); the device pressing the first
# screen button at 0.5 s (its controller 102, assigned to the button by a
# user MIDI configuration) enters filter browsing, whose four button LEDs go
# out, the pressed one highlighted until its release at 0.6 s.
set -u
host="$1"
bundle="$2"
work="$3/bundle_pelto"
tool="$4"
. "$(dirname "$0")/../support/bundle_device_home.sh"
bundle_device_home "$work"
definitions="$bundle/Contents/Resources/controllers/controllers.prefmidi.xml"
device="$work/devices/Pelto.midiout"
failed=0
. "$(dirname "$0")/../support/screen_button_config.sh"
assign_screen_button "$host" "$bundle" 102 Pelto || exit 1
led() { "$tool" send "$definitions" Pelto "HardwareDisplayLEDControl$1" "$2" 2>/dev/null; }
on1=$(led 1 0.25); on2=$(led 2 0.25); on3=$(led 3 0.25); on4=$(led 4 0.25); held1=$(led 1 0.5)
[ -n "$on1" ] && [ -n "$held1" ] || { echo "kyv-controllers printed nothing"; exit 1; }
# The screen's records: header F0 00 20 6B 7F 42 00, patch 20, sub-command 1A.
screen='f0 00 20 6b 7f 42 00 20 1a'

attempt() {
    # $1: the render's extra options, $2: the least time (ms) of the press lines.
    : > "$device"
    "$host" render "$bundle" --out "$work/o.wav" --seconds 2 --cc 1:102:0@0.4 --cc 1:102:127@0.5 --cc 1:102:0@0.6 $1 > "$work/out.txt" 2>&1 ||
        { echo "render $1 failed"; cat "$work/out.txt"; return 1; }
    first=$(cut -f2 "$device" | grep -m1 "^$screen")
    code=$(printf '%s\n' "$first" | cut -d' ' -f10)
    [ "$code" = "1c" ] || { echo "first screen line ($1): \"$first\", expected screen code 1c"; return 1; }
    # After the last line of the first screen (its button block, record 03):
    # the four filter LEDs, then the held first button, then it again released.
    start=$(grep -n "	$screen 03" "$device" | head -n 1 | cut -d: -f1)
    [ -n "$start" ] || { echo "no button block ($1)"; return 1; }
    after=$(tail -n +"$((start + 1))" "$device")
    # (Lines before the press, like the LED refresh after a preset is shown, do not count.)
    printf '%s\n' "$after" | awk -F'\t' -v min="$2" -v a="$on1" -v b="$on2" -v c="$on3" -v d="$on4" -v h="$held1" '
        $2 == h && $1 < min { early++ }
        $1 < min { next }
        $2 == a { n1++ } $2 == b { n2++ } $2 == c { n3++ } $2 == d { n4++ }
        $2 == h { held = NR } $2 == a && held && NR > held { released = 1 }
        END { exit !(n1 >= 1 && n2 >= 1 && n3 >= 1 && n4 >= 1 && held && released && early == 0) }' ||
        { echo "filter LED lines missing or early ($1):"; printf '%s\n' "$after"; return 1; }
}

# A press waits for the preset catalogue. The first instance of a fresh
# profile builds it, which on a busy disk can outlast a render whose host
# runs its run loop only between blocks (or not at all, offline): the press
# then never runs before the host quits. The catalogue is kept, so a second
# attempt shows whether the press itself is handled.
check() {
    attempt "$1" "$2" > "$work/attempt.txt" 2>&1 && return
    echo "(first attempt of \"$1\" failed, trying again:)"; cat "$work/attempt.txt"
    attempt "$1" "$2" || failed=1
}
check "" 0
# Paced like a live host: the press lines come at about 500 ms.
check "--realtime" 400
if grep -q 'assert fail' "$work/out.txt"; then echo "assertion logged"; failed=1; fi
[ $failed -eq 0 ] || { echo "--- $device"; cat "$device"; }
[ -n "${KEEP:-}" ] || rm -rf "$work"
exit $failed
