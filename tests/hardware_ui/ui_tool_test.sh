#!/bin/sh
# kyv-controllers ui: a description builds, its tree is printed, a held
# button emits its long press once and toggles on its release, the tab group
# follows, and the messages reach "Hardware Display"; a broken description
# prints its "[SYXML]" message and fails.
set -u
tool="$1"
work="$2/hardware_ui_tool"
rm -rf "$work"
mkdir -p "$work"
failed=0
cat > "$work/Orvex-generated.xml" <<'XML'
<rootnode>
  <constants><string name="LABEL" value="Tab"/></constants>
  <syxcomponents>
    <sysex_browser title="Browser">
      <for src="N" from="1" to="2">
        <sysex_button title="LABEL N" index="N" text="LABEL N" text-active="[LABEL N]"/>
      </for>
      <sysex_screen title="Page" text="page"/>
    </sysex_browser>
  </syxcomponents>
  <actions>
    <tab_group title="Tabs"><controller control="Tab 1"/><controller control="Tab 2"><component name="Page"/></controller></tab_group>
  </actions>
</rootnode>
XML
out=$("$tool" ui "$work/Orvex-generated.xml" --events "button 2 down; wait 600; button 2 up; wait 100" 2>"$work/err.txt")
rc=$?
expect() {
    [ "$2" = "$3" ] || { printf '%s: got "%s", expected "%s"\n' "$1" "$2" "$3"; failed=1; }
}
expect "exit code" "$rc" "0"
expect "tree line" "$(printf '%s\n' "$out" | grep -c '^      Tab 2 \[button\] text="Tab 2" index=2 off$')" "1"
expect "hidden page" "$(printf '%s\n' "$out" | grep -c 'Page \[screen\] text="page" hidden')" "1"
expect "long press" "$(printf '%s\n' "$out" | grep -c '^signal: Tab 2.ButtonLongPressed$')" "1"
expect "toggle" "$(printf '%s\n' "$out" | grep -c '^signal: Tab 2.ToggleOn$')" "1"
expect "first tab off" "$(printf '%s\n' "$out" | grep -c '^signal: Tab 1.ToggleOff$')" "1"
expect "page shown" "$(printf '%s\n' "$out" | grep -c '^signal: Page.Shown$')" "1"
expect "active text sent" "$(printf '%s\n' "$out" | grep -c '^message: .*|\[Tab 2\]|$')" "1"
expect "after" "$(printf '%s\n' "$out" | grep -c '^      Tab 2 \[button\] text="Tab 2" index=2 on$')" "1"

printf '<rootnode><constants><xmlfile/></constants><syxcomponents/></rootnode>' > "$work/Bad-generated.xml"
"$tool" ui "$work/Bad-generated.xml" > "$work/out2.txt" 2>&1
expect "bad exit code" "$?" "1"
expect "bad message" "$(grep -c '\[SYXML\] No support for xmlfile in constants node.' "$work/out2.txt")" "1"
"$tool" ui "$work/Orvex-generated.xml" --events "jump 3" > /dev/null 2>"$work/err3.txt"
expect "bad event exit code" "$?" "2"
[ $failed -eq 0 ] || { printf '%s\n' "$out"; cat "$work/err.txt"; }
[ -n "${KEEP:-}" ] || rm -rf "$work"
exit $failed
