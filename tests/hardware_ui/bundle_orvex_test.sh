#!/bin/sh
# The full-screen controller with a broken hardware UI description: in a copy
# of the bundle whose "Orvex-generated.xml" names one component twice, a
# render with the device "Orvex 49 MIDI" present logs the builder's error and
# goes on with the generic screens, without an assertion or a crash.
set -u
host="$1"
bundle="$2"
work="$3/bundle_orvex_ui"
rm -rf "$work"
mkdir -p "$work/devices"
. "$(dirname "$0")/../copy_bundle.sh"
kyv_copy_bundle "$bundle" "$work/KYV V.vst3"
resources="$work/KYV V.vst3/Contents/Resources"
printf 'LogInRelease 1\ncontrollers error\ninternal error\n' > "$resources/log.conf"
mkdir -p "$resources/controllers/browser"
cat > "$resources/controllers/browser/Orvex-generated.xml" <<'XML'
<rootnode><syxcomponents>
  <syxcomponent title="Twice"/><syxcomponent title="Twice"/>
</syxcomponents></rootnode>
XML
export KYV_MIDI_OUT_DIR="$work/devices"
export HOME="$work/home" KYV_USERDATA_DIR="$work/home/data" KYV_PROGRAMDATA_DIR="$work/home/programdata" \
    KYV_LOCALDATA_DIR="$work/home/local" KYV_DESKTOP_DIR="$work/home/desktop"
device="$work/devices/Orvex 49 MIDI.midiout"
: > "$device"
"$host" render "$work/KYV V.vst3" --out "$work/o.wav" --seconds 1 > "$work/out.txt" 2>&1
rc=$?
failed=0
[ $rc -eq 0 ] || { echo "render failed ($rc)"; failed=1; }
grep ': \[SYXML\] File error: ' "$work/out.txt" | grep -q 'already found' ||
    { echo "the builder's error was not logged"; failed=1; }
if grep -q 'assert fail' "$work/out.txt"; then echo "assertion logged"; failed=1; fi
[ -s "$device" ] || { echo "the controller got nothing"; failed=1; }
[ $failed -eq 0 ] || cat "$work/out.txt"
[ -n "${KEEP:-}" ] || rm -rf "$work"
exit $failed
