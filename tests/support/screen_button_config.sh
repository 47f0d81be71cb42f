# Sourced by the bundle tests of the hardware's screens. A controller's screen
# buttons reach the plug-in as MIDI controllers that a MIDI configuration
# assigns to "HardwareDisplayControl1"; the host's own changes of that
# parameter press nothing.
# assign_screen_button HOST BUNDLE DEVICE CONTROLLER: writes a user MIDI
# configuration (under $KYV_PROGRAMDATA_DIR), the one chosen for the hardware
# controller DEVICE, assigning CONTROLLER on MIDI channel 1 to the first
# screen button. The plug-in's takeover setting applies to it: a first value
# at rest (0) gives the takeover its starting point, so send one before the
# press.
assign_screen_button() {
    button=$("$1" params "$2" 2>/dev/null | awk -F'\t' '$2 == "HardwareDisplayControl1" { print $1; exit }')
    [ -n "$button" ] || { echo "no parameter \"HardwareDisplayControl1\""; return 1; }
    config="$KYV_PROGRAMDATA_DIR/Vorlake/KYV V/tmp"
    mkdir -p "$config"
    cat > "$config/plugin.prefmidi.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<rootnode version="2">
  <defaultmidiconfig name="Screen" factory="0"/>
  <defaultconfigcontrollers midicontrollername="$3" config="Screen"/>
  <midiconfig name="Screen" factory="0">
    <assignment controller="$4" channel="0" paramid="$button"/>
  </midiconfig>
</rootnode>
XML
}
