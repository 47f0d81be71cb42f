#!/bin/sh
# The header's logo in a kyvui picture of the product editor at one resolution:
# check_product_logo.sh KYVUI RESOURCES RESOLUTION PNG PROBES. Exits 77 (a
# skipped test) when the GUI file offers no such resolution.
kyvui="$1" resources="$2" resolution="$3" png="$4" probes="$5"
gui="$resources/KYV V_gui.xml"
if ! grep -q "<resolution name=\"$resolution\"" "$gui"; then
  echo "the product GUI has no $resolution resolution"
  exit 77
fi
"$kyvui" build "$gui" --desc "$resources/KYV V.xml" --resolution "$resolution" --png "$png" || exit 1
sh "$(dirname "$0")/probe_png.sh" "$png" "$probes"
