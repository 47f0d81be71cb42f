#!/bin/sh
# kyv-controllers as a file author runs it: the names of a main file and its
# include, the cycle line of a self-include, and the bytes of single actions.
set -u
tool="$1"
fixtures="$2"
failed=0
expect() {
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$1" "$3" "$2"
        failed=1
    fi
}
send() { "$tool" send "$fixtures/send.prefmidi.xml" Orvex "$@" 2>/dev/null; }

out=$("$tool" check "$fixtures/main.prefmidi.xml")
expect "names" "$(echo "$out" | grep '^controllers:')" 'controllers: "Orvex", "Pelto", "Tessik"'
expect "main file's Orvex" "$(echo "$out" | grep '^controller "Orvex": outputs' | cut -d';' -f1)" \
    'controller "Orvex": outputs "Orvex 49 MIDI"'
out=$("$tool" check "$fixtures/self-include.prefmidi.xml")
expect "cycle" "$(echo "$out" | grep '^problem:' | tail -n 1 | sed 's/.*: include/include/')" \
    'include cycle: the file is already being read.'

expect "set_value v1 0.5" "$(send Volume 0.5)" "f0 00 20 6b 02 02 03 05 40 f7"
expect "set_value v1 1.0" "$(send Volume 1.0)" "f0 00 20 6b 02 02 03 05 7f f7"
expect "group at 0.4" "$(send Group 0.4 | tr '\n' '|')" "f0 00 20 6b 02 02 03 03 00 f7|f0 00 20 6b 02 02 03 05 00 f7|"
expect "wide at 1.0" "$(send Wide 1.0)" "f0 00 20 6b 7f 42 0a 10 00 09 7f 7f f7"
expect "colour string v3" "$(send Colour 1.0 | sed 's/.* \(7f 40 01 05 f7\)$/\1/')" "7f 40 01 05 f7"
long=$(printf 'a%.0s' $(seq 1 120))
expect "display of 120 bytes" "$(send Display "$long" | wc -w)" "109"
expect "item 200 in v2" "$(send Far 0.5)" "(nothing sent)"
expect "the logged refusal" "$("$tool" send "$fixtures/send.prefmidi.xml" Orvex Far 0.5 2>&1 >/dev/null | grep -c 'item id 200 does not fit')" "1"

"$tool" check "$fixtures/../controllers/missing.xml" >/dev/null 2>&1
expect "a missing file fails" "$?" "1"
exit $failed
