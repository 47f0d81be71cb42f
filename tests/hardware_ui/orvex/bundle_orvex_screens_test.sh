#!/bin/sh
# The full-screen keyboard through the bundle: with the recorded device
# "Orvex" present, a render paced like a live host records the preset screen
# first; the first screen button (TYPES, as the description's comment says)
# pressed on the device at 1.5 s (its controller 102, assigned to the button
# by a user MIDI configuration) opens the Types filter, which kyv-controllers
# decode shows as the title "TYPES" (id 40) followed by its lines.
set -u
host="$1"
bundle="$2"
work="$3/bundle_orvex_screens"
tool="$4"
. "$(dirname "$0")/../../support/bundle_device_home.sh"
bundle_device_home "$work"
device="$work/devices/Orvex.midiout"
: > "$device"
failed=0
. "$(dirname "$0")/../../support/screen_button_config.sh"
assign_screen_button "$host" "$bundle" 102 || exit 1
grep -q 'TYPES (opens the Types filter' "$bundle/Contents/Resources/controllers/browser/Orvex-generated.xml" ||
    { echo "the description's comment names no Types button"; failed=1; }
# The device receives one screen message per millisecond: the render runs at
# the pace of playback so that the queue drains.
"$host" render "$bundle" --out "$work/o.wav" --seconds 3 --realtime --cc 1:102:0@1.4 --cc 1:102:127@1.5 --cc 1:102:0@1.6 > "$work/out.txt" 2>&1 ||
    { echo "render failed"; cat "$work/out.txt"; failed=1; }
"$tool" decode "$device" > "$work/decoded.txt" 2> "$work/decode-errors.txt" ||
    { echo "decode failed:"; cat "$work/decode-errors.txt"; failed=1; }
# The first screen shown is the preset screen (two lines, ids 12, 16 or 17).
first=$(grep -m1 -E '^id (12|16|17|24|40|20|13):' "$work/decoded.txt")
case "$first" in
    "id 12:"* | "id 16:"* | "id 17:"*) ;;
    *) echo "first screen: \"$first\", expected the preset screen"; failed=1 ;;
esac
# The title as sent (28 00 54 59 50 45 53 00 ...), then its lines (id 21).
grep -q '	f0 00 20 6b 7f 42 00 11 1a 28 00 54 59 50 45 53 00 ' "$device" ||
    { echo "no TYPES title in the device file"; failed=1; }
awk '/^id 40: 0 .TYPES. 2 [0-9]+$/ { title = NR } title && NR == title + 1 && /^id 21: 0 / { ok = 1 }
     END { exit !ok }' "$work/decoded.txt" || { echo "no TYPES title followed by a line"; failed=1; }
if grep -q 'assert fail' "$work/out.txt"; then echo "assertion logged"; failed=1; fi
[ $failed -eq 0 ] || { echo "--- decoded"; cat "$work/decoded.txt"; }
[ -n "${KEEP:-}" ] || rm -rf "$work"
exit $failed
