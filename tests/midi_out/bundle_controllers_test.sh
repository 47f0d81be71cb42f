#!/bin/sh
# The bundle at start-up reads the authored controller definitions: a render
# logs their names and no assertion, with no MIDI device (an empty recording
# folder) and without a sound card. Then, with the device "Orvex 49 MIDI"
# present and a render paced like a live host, the controller's port gets its
# init lines first and, after 500 ms, the one line of a parameter the host
# changed at 0.5 s: the bytes kyv-controllers prints for that action.
set -u
host="$1"
bundle="$2"
work="$3/bundle_controllers"
tool="$4"
rm -rf "$work"
mkdir -p "$work/devices"
. "$(dirname "$0")/../copy_bundle.sh"
kyv_copy_bundle "$bundle" "$work/KYV V.vst3"
printf 'LogInRelease 1\nmidi notice\ninternal error\n' > "$work/KYV V.vst3/Contents/Resources/log.conf"
export KYV_MIDI_OUT_DIR="$work/devices"
export HOME="$work/home" KYV_USERDATA_DIR="$work/home/data" KYV_PROGRAMDATA_DIR="$work/home/programdata" \
    KYV_LOCALDATA_DIR="$work/home/local" KYV_DESKTOP_DIR="$work/home/desktop"
"$host" render "$work/KYV V.vst3" --out "$work/o.wav" --seconds 1 > "$work/out.txt" 2>&1
rc=$?
failed=0
[ $rc -eq 0 ] || { echo "render failed ($rc)"; failed=1; }
grep -q 'Hardware controllers: "Orvex", "Pelto", "Tessik", "Generic Keyboard"' "$work/out.txt" ||
    { echo "controller names not logged"; failed=1; }
if grep -q 'assert fail' "$work/out.txt"; then echo "assertion logged"; failed=1; fi
if grep -q 'ALSA lib' "$work/out.txt"; then echo "the sound library complained"; failed=1; fi
[ $failed -eq 0 ] || cat "$work/out.txt"

# The keyboard plugged in.
definitions="$work/KYV V.vst3/Contents/Resources/controllers/controllers.prefmidi.xml"
device="$work/devices/Orvex 49 MIDI.midiout"
: > "$device"
"$host" render "$work/KYV V.vst3" --out "$work/o.wav" --seconds 2 --set "LFO 1 Rate=0.5@0.5" --realtime \
    > "$work/out2.txt" 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "realtime render failed ($rc)"; cat "$work/out2.txt"; failed=1; }
init=$("$tool" send "$definitions" Orvex init 1 2>/dev/null)
change=$("$tool" send "$definitions" Orvex "LFO 1 Rate" 0.5 2>/dev/null)
[ -n "$init" ] && [ -n "$change" ] || { echo "kyv-controllers printed nothing"; failed=1; }
# The screen tree's messages (the lcd action, command 1a) are the hardware UI
# tests' business: the lines here are the definition's values.
values="$work/values.txt"
grep -v -F ' 7f 42 00 11 1a ' "$device" > "$values"
first=$(head -n 1 "$values" | cut -f2)
[ "$first" = "$init" ] || { printf 'first line: %s, expected the init line %s\n' "$first" "$init"; failed=1; }
# At once: the init line and the current values it asks for (three values
# and one LED); at about 500 ms (the times count from the port's opening,
# a moment after the render began): the change alone.
early=$(awk -F'\t' '$1 < 250' "$values" | wc -l)
late=$(awk -F'\t' '$1 >= 250 { print $2 }' "$values")
late_ms=$(awk -F'\t' '$1 >= 250 { print $1 }' "$values")
[ "$early" -eq 5 ] || { echo "$early lines before 250 ms, expected 5"; failed=1; }
[ "$late" = "$change" ] || { printf 'after 250 ms: "%s", expected "%s"\n' "$late" "$change"; failed=1; }
[ -z "$late_ms" ] || [ "$late_ms" -ge 450 ] || { echo "the change came at $late_ms ms, expected about 500"; failed=1; }
if grep -q 'assert fail' "$work/out2.txt"; then echo "assertion logged (device present)"; failed=1; fi
[ $failed -eq 0 ] || { echo "--- $device"; cat "$device"; }

# A second keyboard arrives in a stand-alone session: its definition is
# selected, so the first one gets its close line, once, after its init line.
: > "$device"
: > "$work/devices/Pelto MIDI.midiout"
"$host" standalone "$work/KYV V.vst3" --send "0:Pelto MIDI" --send "1:Pelto MIDI" > "$work/out3.txt" 2>&1 ||
    { echo "stand-alone session failed"; cat "$work/out3.txt"; failed=1; }
close=$("$tool" send "$definitions" Orvex on_close 0 2>/dev/null)
[ "$(head -n 1 "$device" | cut -f2)" = "$init" ] || { echo "no init line before the switch"; failed=1; }
closes=$(cut -f2 "$device" | grep -c -x -F "$close")
[ "$closes" -eq 1 ] && [ "$(head -n 1 "$device" | cut -f2)" != "$close" ] ||
    { echo "$closes close lines, expected one after the init line"; cat "$device"; failed=1; }
# KEEP=1 keeps the work folder for a look.
[ -n "${KEEP:-}" ] || rm -rf "$work"
exit $failed
