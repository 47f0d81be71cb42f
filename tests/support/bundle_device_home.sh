# Sourced by the bundle tests that record a hardware controller's output.
# bundle_device_home WORK: WORK emptied, with a folder for the controllers'
# devices ($KYV_MIDI_OUT_DIR) and a home of its own holding the plug-in's
# user, program, local and desktop folders.
bundle_device_home() {
  rm -rf "$1"
  mkdir -p "$1/devices"
  export KYV_MIDI_OUT_DIR="$1/devices"
  export HOME="$1/home" KYV_USERDATA_DIR="$1/home/data" KYV_PROGRAMDATA_DIR="$1/home/programdata" \
      KYV_LOCALDATA_DIR="$1/home/local" KYV_DESKTOP_DIR="$1/home/desktop"
}
