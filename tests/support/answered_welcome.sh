#!/bin/sh
# A test home is a user who already answered the editor's welcome prompt: the
# editor opens on the product, not under the prompt.
#   answered_welcome.sh USERDATA [PRODUCT]
# makes USERDATA/Vorlake/PRODUCT/plugin.pref.xml (PRODUCT "KYV V" by default,
# USERDATA the folder of KYV_USERDATA_DIR or XDG_CONFIG_HOME) hold the editor
# value StartTutoOnLaunch 0: written when the file is missing, added when it
# lacks the value; a value already there (a test's own first start) stays.
set -e
folder="$1/Vorlake/${2:-KYV V}"
file="$folder/plugin.pref.xml"
if [ -f "$file" ] && grep -q 'name="StartTutoOnLaunch"' "$file"; then
  exit 0
fi
mkdir -p "$folder"
entry='	<gui name="StartTutoOnLaunch" value="0.000000"/>'
if [ -f "$file" ] && grep -q '</rootnode>' "$file"; then
  awk -v entry="$entry" '/<\/rootnode>/ && !done { sub(/<\/rootnode>/, entry "\n</rootnode>"); done = 1 } { print }' \
    "$file" >"$file.seed$$"
else
  printf '<?xml version="1.0" encoding="utf-8"?>\n<rootnode>\n%s\n</rootnode>\n' "$entry" >"$file.seed$$"
fi
mv "$file.seed$$" "$file"
