#!/bin/sh
# Pixel probes of a rendered editor: probe_png.sh PNG PROBES. Each line of
# PROBES: x,y, the colour (RRGGBBAA) expected there and what it shows.
png="$1"
status=0
while read -r at colour what; do
  got=$(convert "$png" -format "%[hex:p{$at}]" info:)
  if [ "$got" != "$colour" ]; then
    echo "$what at $at: $got, expected $colour"
    status=1
  fi
done <"$2"
exit $status
