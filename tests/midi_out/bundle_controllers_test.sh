#!/bin/sh
# The bundle at start-up reads the authored controller definitions: a render
# logs their names and no assertion, with no MIDI device (an empty recording
# folder) and without a sound card.
set -u
host="$1"
bundle="$2"
work="$3/bundle_controllers"
rm -rf "$work"
mkdir -p "$work/devices"
cp -r "$bundle" "$work/KYV V.vst3"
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
# KEEP=1 keeps the work folder for a look.
[ -n "${KEEP:-}" ] || rm -rf "$work"
exit $failed
