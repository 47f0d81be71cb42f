# Sourced by the kyv-sdtool test scripts: a failure is reported and the run
# goes on (the script exits with $status at its end).
#   fail WHAT; expect FILE LINE WHAT; expect_no FILE PATTERN WHAT
# The tool's user, machine and desktop folders are below the script's $scratch,
# never the account's: scripts running at once shared one preference file
# and one remote-control pipe.
home="$scratch/home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" KYV_USERDATA_DIR="$home/config" \
  KYV_PROGRAMDATA_DIR="$home/programdata" KYV_LOCALDATA_DIR="$home/local" KYV_DESKTOP_DIR="$home/desktop" \
  KYV_PIPE_DIR="$home/pipes"
status=0

fail() {
  echo "FAIL: $*"
  status=1
}
expect() { # file text what
  grep -qxF -- "$2" "$1" || fail "$3: no line \"$2\" in $1"
}
expect_no() { # file pattern what
  if grep -q -- "$2" "$1"; then fail "$3: \"$2\" found in $1"; fi
}
