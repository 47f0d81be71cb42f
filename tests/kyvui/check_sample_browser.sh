#!/bin/sh
# The sample browser through kyvui over a samples root made here:
#   check_sample_browser.sh KYVUI FIXTURES RESOURCES WORK
# Runs the fixture's scripts with keys, slot calls and signal traces, lists
# what the imports left on disk and what the index file holds, and probes the
# picture for the cued row's border. Everything it writes is under WORK.
set -eu
kyvui="$1"; fixtures="$2"; resources="$3"; work="$4"
rm -rf "$work"
mkdir -p "$work/samples/Factory/Keys" "$work/samples/Factory/Bass" "$work/samples/User/Zed" \
  "$work/source/Drums/sub" "$work/referenced"
for f in Factory/Keys/Piano.wav Factory/Keys/Rhodes.wav Factory/Bass/b1.wav User/Zed/z1.wav; do
  printf 'x' >"$work/samples/$f"
done
for f in kick.wav snare.WAV notes.txt sub/deep.wav; do printf 'x' >"$work/source/Drums/$f"; done
printf 'x' >"$work/referenced/loop.wav"
# 257 bytes once the bank is prefixed: "Bass/" is not part of the stored name,
# so the sample name itself is 257 bytes.
long=$(printf '%0257d' 0 | tr 0 l)
sed -e "s#@WORK@#$work#g" -e "s#@LONG@#$long#g" "$fixtures/script.txt" >"$work/script.txt"
piano=$(printf '%s' "$work/samples/Factory/Keys/Piano.wav" | od -An -tx1 | tr -d ' \n')
{
  "$kyvui" build "$fixtures/browser.xml" --desc "$fixtures/desc.xml" --resources "$resources" \
    --samples-root "$work/samples" --set-data "Path A=$piano" --trace-signals --script "$work/script.txt"
  echo "ls User/Drums: $(ls "$work/samples/User/Drums" | tr '\n' ' ')"
  echo "ls User/Drums(1): $(ls "$work/samples/User/Drums(1)" | tr '\n' ' ')"
  echo "ls User/Mine: $(ls "$work/samples/User/Mine" | tr '\n' ' ')"
  echo "index entries: $(grep -c "folderpath path=\"$work/referenced\"" "$work/samples/folder_explorer_path.xml" || true)"
  sed -e "s#@WORK@#$work#g" "$fixtures/script3.txt" >"$work/script3.txt"
  "$kyvui" build "$fixtures/browser.xml" --desc "$fixtures/desc.xml" --resources "$resources" \
    --samples-root "$work/samples" --trace-signals --script "$work/script3.txt"
  echo "ls referenced: $(ls "$work/referenced" | tr '\n' ' ')"
  echo "index entries: $(grep -c "folderpath path=\"$work/referenced\"" "$work/samples/folder_explorer_path.xml" || true)"
  echo "ls User/Zed: $(ls "$work/samples/User/Zed" | tr '\n' ' ')"
} | sed -e "s#$long#LONG#g" -e "s#$work#WORK#g" -e 's/^\(set-data [^(]*\) ([0-9]* bytes)$/\1/' >"$work/out.txt"
diff "$fixtures/expected.txt" "$work/out.txt"
# The picture: slot A's bank opened, the second row cued.
"$kyvui" build "$fixtures/browser.xml" --desc "$fixtures/desc.xml" --resources "$resources" \
  --samples-root "$work/samples" --set-data "Path A=$piano" --script "$fixtures/script2.txt" \
  --png "$work/browser.png" >"$work/out2.txt"
sed "s#$work#WORK#g" "$work/out2.txt" | diff "$fixtures/expected2.txt" -
sh "$(dirname "$0")/probe_png.sh" "$work/browser.png" "$fixtures/probes.txt"
