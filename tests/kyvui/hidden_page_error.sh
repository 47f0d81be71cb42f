#!/bin/sh
# One GUI file, the shipped one with a knob left without its x (and, in a
# second run, a knob whose background image is not there) in the Op 1 page
# (hidden at start; the plug-in builds it with the rest of the file at
# open), fails the same way in kyvui's build of the whole file and in the
# plug-in's editor: kyvui exits 2, the plug-in's open logs "Could not build
# the GUI file", both with the same message after the file's name, and
# kyv-host's picture of the editor shows the failed-build screen with that
# message where the editor was.
# hidden_page_error.sh KYVUI KYV-HOST BUNDLE XVFB.SH WORKDIR
set -e
kyvui="$1"; host="$2"; bundle="$3"; xvfb="$4"; work="$5"
# check WIDGET WANTED: the Op 1 page with WIDGET put first in it fails with
# a message holding WANTED.
check() {
  widget="$1"; wanted="$2"
  rm -rf "$work"; mkdir -p "$work/home"
  # The copy shares the built files (hard links); the two files changed are
  # written anew, never through a link.
  cp -al "$bundle" "$work/KYV V.vst3"
  resources="$work/KYV V.vst3/Contents/Resources"
  gui="$resources/KYV V_gui.xml"
  page='<smartcomponent title="Op 1 Page" x="16" y="244" w="1568" h="944" hide="1">'
  grep -qF "$page" "$gui" || { echo "no Op 1 page in the GUI file"; exit 1; }
  sed "s|$page|&$widget|" "$gui" >"$work/gui.xml"
  rm "$gui"; mv "$work/gui.xml" "$gui"
  rm -f "$resources/log.conf"
  printf 'ExtendedFilename 0\nOutputFile %s\n' "$work/plugin.log" >"$resources/log.conf"

  set +e
  "$xvfb" private "$kyvui" build "$gui" --desc "$resources/KYV V.xml" >"$work/kyvui.txt" 2>&1
  rc=$?
  set -e
  [ "$rc" = 2 ] || { echo "kyvui exited $rc"; cat "$work/kyvui.txt"; exit 1; }
  # The message after "Error on parse file NAME : " (kyvui names the path it
  # was given, the plug-in the file's name in its resources).
  message() { sed -n 's/.*\[XML\] Error on parse file [^:]* : //p' | head -n 1; }
  expected=$(message <"$work/kyvui.txt")
  case "$expected" in
    *"$wanted"*) ;;
    *) echo "kyvui: unexpected output"; cat "$work/kyvui.txt"; exit 1 ;;
  esac

  export XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" KYV_PIPE_DIR="$work/home/pipes" \
    KYV_USERDATA_DIR="$work/home/config" KYV_PROGRAMDATA_DIR="$work/home/data"
  "$xvfb" private "$host" snapshot "$work/KYV V.vst3" --out "$work/broken.png" --settle 300 >/dev/null
  failed=$(grep -F "Could not build the GUI file" "$work/plugin.log" | message)
  [ "$failed" = "$expected" ] || { echo "plug-in: '$failed', kyvui: '$expected'"; exit 1; }
  # The failed-build screen: a black panel over the editor with the error
  # screen's white text, in the middle of the window.
  probe() {
    got=$(convert "$work/broken.png" -format "%[hex:p{$1}]" info:)
    [ "$got" = "$2" ] || { echo "$3 at $1: $got, expected $2"; exit 1; }
  }
  probe 220,170 000000 "the error screen's panel"
  probe 580,430 000000 "the error screen's panel"
  white=$(convert "$work/broken.png" -crop 340x80+240+220 -fill black +opaque white -format "%[fx:mean*w*h]" info:)
  [ "${white%%.*}" -gt 100 ] || { echo "no message text on the error screen ($white white pixels)"; exit 1; }
}

check '<softknob title=\"Broken Knob\" y=\"0\" w=\"10\" h=\"10\" param=\"Algorithm\"/>' \
  'Broken Knob: Attribute (x) required not defined'
check '<softknob title=\"Imageless Knob\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"Algorithm\" bg-image=\"images/__SIZE__/nope.png\"/>' \
  "Can't find background image images/__SIZE__/nope.png for component Imageless Knob"
echo "hidden page error passed"
