#!/bin/sh
# The preset browser page through kyvui over a real database of twelve
# presets: browser_page.sh KYVUI KYV_PRESETDB PRESETS_DIR FIXTURES RESOURCES OUT.
# A page without "PRL Body" and a header without its favourites button are
# refused with their messages; selecting three rows shows the header's counts.
# The page's slots: the "Liked" tag titles the tag panel "Liked Presets", and
# selecting the bank "Factory" sends its name to the bank title.
set -e
kyvui="$1"; presetdb="$2"; presets="$3"; fixtures="$4"; resources="$5"; out="$6"
rm -rf "$out"
mkdir -p "$out"
db="$out/db.db3"
find "$presets" -type f ! -name '.*' | sort | head -n 12 | while read -r preset; do
  "$presetdb" add-preset "$db" "$preset" >/dev/null
done
status=0
expect() {
  if ! grep -qF -- "$2" "$1"; then
    echo "FAIL: $1 lacks: $2"
    status=1
  fi
}
"$kyvui" build "$fixtures/no_body.xml" --browser-db "$db" >"$out/no_body.txt" 2>&1 || true
expect "$out/no_body.txt" "Failed to load mandatory component PRL Body"
"$kyvui" build "$fixtures/no_favorites.xml" --browser-db "$db" >"$out/no_favorites.txt" 2>&1 || true
expect "$out/no_favorites.txt" "PRL component is missing : PRL Header Favorites Button"
"$kyvui" build "$fixtures/page.xml" --browser-db "$db" --resources "$resources/" --trace-signals \
  --script "$fixtures/select_three.txt" --png "$out/page.png" >"$out/page.txt" 2>&1
expect "$out/page.txt" 'signal PRL Header.NumSelectedText("12 presets") -> Count.SetText'
expect "$out/page.txt" 'signal PRL Header.NumSelectedText("12 presets ( 3 selected )") -> Count.SetText'
expect "$out/page.txt" 'signal PRL Header.NumSelectedShowResultsText("Show results (12)") -> Results.SetText'
"$kyvui" build "$fixtures/page_slots.xml" --browser-db "$db" --resources "$resources/" --trace-signals \
  --call 'Browser.SetCurrentTag(`Liked`)' --call 'Browser.SelectPackInBrowser(`Factory`)' \
  --dump-tree "$out/slots.json" >"$out/slots.txt" 2>&1
expect "$out/slots.txt" 'signal Browser.SetBankName("Factory") -> Bank.SetText'
tr -d '\n' <"$out/slots.json" >"$out/slots_flat.json"
if ! grep -q '"name": "Browse Panel Title Current Tag", *"text": "Liked Presets"' "$out/slots_flat.json"; then
  echo "FAIL: the tag title is not Liked Presets"
  status=1
fi
exit $status
