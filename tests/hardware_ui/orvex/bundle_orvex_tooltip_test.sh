#!/bin/sh
# A knob of the full-screen keyboard through the bundle: a user MIDI
# configuration assigns controller 20 to "Op 1 Peak" (0-100 %, one decimal)
# over 0 to 32/127 of its range; controller 20 at 25 sets it to 4.96 %, which
# the keyboard's parameter popup (id 29) must show as "5.0 %", with the value
# byte 6 (the value times 127, truncated).
set -u
host="$1"
bundle="$2"
work="$3/bundle_orvex_tooltip"
tool="$4"
. "$(dirname "$0")/../../support/bundle_device_home.sh"
bundle_device_home "$work"
config="$KYV_PROGRAMDATA_DIR/Vorlake/KYV V/tmp"
mkdir -p "$config"
peak=$("$host" params "$bundle" 2>/dev/null | awk -F'\t' '$2 == "Op 1 Peak" { print $1; exit }')
[ -n "$peak" ] || { echo "no parameter \"Op 1 Peak\""; exit 1; }
cat > "$config/plugin.prefmidi.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<rootnode version="2">
  <defaultmidiconfig name="Knobs" factory="0"/>
  <midiconfig name="Knobs" factory="0">
    <assignment controller="20" channel="0" paramid="$peak" max="0.252"/>
  </midiconfig>
</rootnode>
XML
device="$work/devices/Orvex.midiout"
: > "$device"
failed=0
"$host" render "$bundle" --out "$work/o.wav" --seconds 3 --realtime --cc 1:20:25@1.5 > "$work/out.txt" 2>&1 ||
    { echo "render failed"; cat "$work/out.txt"; failed=1; }
"$tool" decode "$device" > "$work/decoded.txt" 2> "$work/decode-errors.txt" ||
    { echo "decode failed:"; cat "$work/decode-errors.txt"; failed=1; }
grep -q "^id 29: 0 '5.0 %\*\{0,1\}' 1 'Op 1 Peak' 2 6 " "$work/decoded.txt" ||
    { echo "no popup reading 5.0 % for Op 1 Peak with the value byte 6"; failed=1; }
if grep -q 'assert fail' "$work/out.txt"; then echo "assertion logged"; failed=1; fi
[ $failed -eq 0 ] || { echo "--- decoded"; cat "$work/decoded.txt"; }
[ -n "${KEEP:-}" ] || rm -rf "$work"
exit $failed
