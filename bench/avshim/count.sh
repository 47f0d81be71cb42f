#!/usr/bin/env bash
# Instructions per output sample of KYV V played through the AAX shell against
# the same notes through kyv-host, under callgrind: the shell's render callback
# (MIDI conversion, buffers, the plug-in's process) against kyv-host's process
# call, 8 voices for 2 s at 48 kHz in blocks of 256. The bundle is linked into a
# scratch program files folder, where the shell finds it.
#   bash bench/avshim/count.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
out="$build/out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/programfiles/Common Files" "$scratch/programdata"
ln -s "$(cd "$out" && pwd)/KYV V.vst3" "$scratch/programfiles/Common Files/KYV V.vst3"
notes=()
for pitch in 48 52 55 59 60 64 67 71; do notes+=(--note "$pitch:0:2:100"); done
common=(--rate 48000 --seconds 2 --block 256 "${notes[@]}")
KYV_PROGRAMFILES_DIR="$scratch/programfiles" KYV_PROGRAMDATA_DIR="$scratch/programdata" \
  valgrind --tool=callgrind --callgrind-out-file="$scratch/shell.out" "--toggle-collect=Avshim_RenderCallback*" \
  "$out/bin/aax-probe" render "$out/lib/avshim.so" --out "$scratch/shell.wav" "${common[@]}" >/dev/null 2>&1
valgrind --tool=callgrind --callgrind-out-file="$scratch/host.out" "--toggle-collect=*PluginInstance::process*" \
  "$out/bin/kyv-host" render "$out/KYV V.vst3" --out "$scratch/host.wav" "${common[@]}" >/dev/null 2>&1
shell=$(awk '/^totals:/{print $2}' "$scratch/shell.out")
host=$(awk '/^totals:/{print $2}' "$scratch/host.out")
awk -v s="$shell" -v h="$host" 'BEGIN {
  printf "through avshim:   %d instructions, %.1f per output sample\n", s, s / 96000
  printf "through kyv-host: %d instructions, %.1f per output sample\n", h, h / 96000
  printf "overhead of the shell: %+.2f %%\n", (s - h) * 100 / h }'
