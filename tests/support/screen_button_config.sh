# Sourced by the bundle tests of the hardware's screens. A controller's screen
# buttons reach the plug-in as MIDI controllers that a MIDI configuration
# assigns to "HardwareDisplayControl1"; the host's own changes of that
# parameter press nothing.
# assign_screen_button HOST BUNDLE CONTROLLER [DEVICE]: writes a user MIDI
# configuration (under $KYV_PROGRAMDATA_DIR) assigning CONTROLLER on MIDI
# channel 1 to the first screen button; with DEVICE (a controller model that
# has a factory configuration of its own) it is also the one chosen for that
# model. The plug-in's takeover setting applies to the button: a first value
# at rest (0) gives the takeover its starting point, so send one before the
# press.
assign_screen_button() {
    button=$("$1" params "$2" 2>/dev/null | awk -F'\t' '$2 == "HardwareDisplayControl1" { print $1; exit }')
    [ -n "$button" ] || { echo "no parameter \"HardwareDisplayControl1\""; return 1; }
    config="$KYV_PROGRAMDATA_DIR/Vorlake/KYV V/tmp"
    mkdir -p "$config"
    chosen=""
    [ -n "${4:-}" ] && chosen="  <defaultconfigcontrollers midicontrollername=\"$4\" config=\"Screen\"/>
"
    cat > "$config/plugin.prefmidi.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<rootnode version="2">
  <defaultmidiconfig name="Screen" factory="0"/>
$chosen  <midiconfig name="Screen" factory="0">
    <assignment controller="$3" channel="0" paramid="$button"/>
  </midiconfig>
</rootnode>
XML
}
