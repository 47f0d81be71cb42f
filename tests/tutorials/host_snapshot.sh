#!/bin/sh
# The tutorials in the real bundle, opened by kyv-host in an X window of its
# own, with a fresh user home whose preferences say the welcome is due
# (StartTutoOnLaunch 1): the editor shows the Welcome prompt and writes
# StartTutoOnLaunch 0 and StartNewsTuto 1 into plugin.pref.xml; Yes
# opens the tutorial list, its first tour is launched and Next shows step 2
# (the darkened editor, the algorithm framed, badge 1 above its corner); a second start
# shows no prompt. A home without preferences is a first start too; a
# project's state restored before the editor opens shows no prompt and leaves
# the welcome due.
# host_snapshot.sh KYV-HOST BUNDLE XVFB.SH WORKDIR
set -e
host="$1"; bundle="$2"; xvfb="$3"; work="$4"
rm -rf "$work"; mkdir -p "$work/home"
export XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" KYV_PIPE_DIR="$work/home/pipes"
probe() {
  got=$(convert "$1" -format "%[hex:p{$2}]" info:)
  if [ "$got" != "$3" ]; then echo "$4 at $2: $got, expected $3"; exit 1; fi
}
prefs="$work/home/config/Vorlake/KYV V/plugin.pref.xml"
due() {
  mkdir -p "$(dirname "$prefs")"
  printf '<?xml version="1.0" encoding="utf-8"?>\n<rootnode>\n\t<gui name="StartTutoOnLaunch" value="1.000000"/>\n</rootnode>\n' >"$prefs"
}
due
"$xvfb" private "$host" snapshot "$bundle" --out "$work/welcome.png" --settle 500 >/dev/null
grep -q 'name="StartTutoOnLaunch" value="0.000000"' "$prefs" || { echo "StartTutoOnLaunch not 0"; exit 1; }
grep -q 'name="StartNewsTuto" value="1.000000"' "$prefs" || { echo "StartNewsTuto not 1"; exit 1; }
# Again from a fresh home: Yes, the first tour of the list, Next.
rm -rf "$work/home"; mkdir -p "$work/home"; due
"$xvfb" private "$host" snapshot "$bundle" --out "$work/tour.png" --settle 500 \
  --script "await 190,208,110,22 #FF9900; click 565,376; await 262,186,60,10 #FF9900; click 290,228; await 90,0,30,10 #9B5D00; click 720,569; await 2,95,20,20 #FFFF00; move 790,130; sync" >/dev/null
probe "$work/tour.png" 100,5 9B5D00 "header darkened with black at alpha 100"
probe "$work/tour.png" 600,200 0D1720 "operators darkened"
probe "$work/tour.png" 200,300 787793 "algorithm zone left bright"
# The badge is 40 px at the GUI file's size (its last resolution, 200 %):
# 20 px at 100 %, 3 px above the zone's top at 122.
probe "$work/tour.png" 12,105 FFFF00 "badge of zone 1, above the zone's corner"
# The prompt is not shown again: its Yes button's place shows the editor.
"$xvfb" private "$host" snapshot "$bundle" --out "$work/second.png" --settle 500 >/dev/null
probe "$work/second.png" 300,320 0A141E "no second prompt: the editor where its message stands"
# A first start of the shipped editor, the home without preferences at all.
rm -rf "$work/home"; mkdir -p "$work/home"
"$xvfb" private "$host" snapshot "$bundle" --out "$work/first.png" --settle 500 >/dev/null
probe "$work/first.png" 300,320 22344A "the welcome prompt's message panel"
probe "$work/first.png" 525,366 162636 "Yes button of the welcome prompt"
grep -q 'name="StartTutoOnLaunch" value="0.000000"' "$prefs" || { echo "first start: StartTutoOnLaunch not 0"; exit 1; }
# A host reopening a project on a first start: its state comes before the editor.
rm -rf "$work/home"; mkdir -p "$work/home"
"$host" state "$bundle" --out "$work/project.state" >/dev/null
rm -rf "$work/home"; mkdir -p "$work/home"
"$xvfb" private "$host" snapshot "$bundle" --state-in "$work/project.state" --out "$work/restored.png" \
  --settle 500 >/dev/null
probe "$work/restored.png" 300,320 0A141E "no prompt over a restored project"
grep -q 'name="StartTutoOnLaunch" value="1.000000"' "$prefs" || { echo "restored: the welcome is no more due"; exit 1; }
echo "tutorial snapshots passed"
