#!/usr/bin/env bash
# Installs KYV V where VST 3 hosts on Linux look for plug-ins, or removes it.
#   bash scripts/install.sh [--user|--system] [--uninstall]
# --user (the default): the bundle goes to ~/.vst3/KYV V.vst3 and kyv-host to
#   ~/.local/bin/kyv-host.
# --system: for all users, /usr/local/lib/vst3/KYV V.vst3 and
#   /usr/local/bin/kyv-host (run it as root).
# The bundle and kyv-host are built first when needed (kyv_vst3 and kyv-host in
# build/, or KYV_BUILD_DIR), then installed with `cmake --install` into a
# temporary folder beside the plug-in folder and renamed into place (swapped
# with the earlier bundle in one rename where the file system allows it), so a
# host scanning meanwhile finds the earlier bundle or the new one, never part
# of one.
# --uninstall removes the bundle and the kyv-host this script installed; the
# user's presets and settings stay, and the script names their folders.
# KYV_INSTALL_NO_BUILD=1 installs what is built without running the build (for
# tests that share a build tree).
set -euo pipefail
source "$(dirname "$0")/env.sh"

BUNDLE_NAME="KYV V.vst3"
mode=user
uninstall=0
for arg in "$@"; do
  case "$arg" in
    --user) mode=user ;;
    --system) mode=system ;;
    --uninstall) uninstall=1 ;;
    -h|--help)
      sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
      exit 0 ;;
    *)
      echo "install.sh: unknown option $arg (use --user, --system or --uninstall)" >&2
      exit 2 ;;
  esac
done

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

if [ "$mode" = system ]; then
  PLUGIN_DIR=/usr/local/lib/vst3
  BIN_DIR=/usr/local/bin
else
  [ -n "${HOME:-}" ] || fail "HOME is not set: there is no user folder to install into"
  PLUGIN_DIR="$HOME/.vst3"
  BIN_DIR="$HOME/.local/bin"
fi
DEST="$PLUGIN_DIR/$BUNDLE_NAME"
# Staging and removed bundles wait beside the plug-in folder, on its file
# system (renames stay atomic) but outside what hosts scan (they look into
# subfolders too).
WORK_DIR="$(dirname "$PLUGIN_DIR")"

# The user's folders, as the plug-in finds them (the same overrides).
data_home() { local d="${XDG_DATA_HOME:-}"; [ "${d:0:1}" = / ] || d="$HOME/.local/share"; echo "$d"; }
config_home() { local d="${XDG_CONFIG_HOME:-}"; [ "${d:0:1}" = / ] || d="$HOME/.config"; echo "$d"; }
program_data() { local d="${KYV_PROGRAMDATA_DIR-}"; [ -n "${KYV_PROGRAMDATA_DIR+x}" ] || d="$(data_home)"; echo "$d"; }
user_data() { local d="${KYV_USERDATA_DIR-}"; [ -n "${KYV_USERDATA_DIR+x}" ] || d="$(config_home)"; echo "$d"; }
local_data() { local d="${KYV_LOCALDATA_DIR-}"; [ -n "${KYV_LOCALDATA_DIR+x}" ] || d="$(data_home)"; echo "$d"; }
PRESETS_ROOT="$(program_data)/Vorlake/Presets"

# user_files PRESET_DIR: the user's files in a bundle's "preset" folder, one
# relative path a line: everything but the factory bank its stamp names (a
# bundle without a stamp: its KYV V/Factory tree and featured list) and the
# temporary preset files. Presets saved by builds that kept them in the bundle.
user_files() {
  local dir="$1" stamp="$1/KYV V/Factory/.factory-version"
  [ -d "$dir" ] || return 0
  declare -A shipped=()
  if [ -f "$stamp" ]; then
    while IFS= read -r path; do shipped["$path"]=1; done \
      < <(sed -n 's/^file [0-9a-f]\{32\} [0-9]\{1,\} //p' "$stamp")
  fi
  (cd "$dir" && find . \( -type f -o -type l \) -print0) | while IFS= read -r -d '' rel; do
    rel="${rel#./}"
    case "$rel" in
      tmp/*|"KYV V/Factory/.factory-version") continue ;;
    esac
    if [ -f "$stamp" ]; then
      [ -n "${shipped[$rel]:-}" ] && continue
    else
      case "$rel" in "KYV V/Factory/"*|"KYV V/presets.featured.xml") continue ;; esac
    fi
    printf '%s\n' "$rel"
  done
}

# rescue_user_files: moves the user's files of the installed bundle to the
# same place in the presets root, printing each; stops before anything moves
# when the root has a different file in one of their places.
rescue_user_files() {
  local rel to mine=()
  mapfile -t mine < <(user_files "$DEST/Contents/preset")
  for rel in "${mine[@]}"; do
    to="$PRESETS_ROOT/$rel"
    if [ -e "$to" ] && ! cmp -s "$DEST/Contents/preset/$rel" "$to"; then
      fail "nothing changed: your file \"$DEST/Contents/preset/$rel\" differs from \"$to\"; move it yourself first"
    fi
  done
  for rel in "${mine[@]}"; do
    to="$PRESETS_ROOT/$rel"
    mkdir -p "$(dirname "$to")"
    [ -e "$to" ] || cp -a "$DEST/Contents/preset/$rel" "$to"
    echo "Moved your file \"$rel\" out of the bundle to $to"
  done
}

# remove_bundle DIR: removes a bundle moved out of the way, also one made
# read-only (as a package manager leaves it); a link is removed, never followed.
remove_bundle() {
  [ -L "$1" ] || chmod -R u+w "$1" 2>/dev/null || true
  rm -rf "$1"
}

# exchange A B: swaps two paths in one rename (renameat2 RENAME_EXCHANGE), so
# that B never stops being there; fails, changing nothing, where the kernel or
# the file system has no such rename.
exchange() {
  python3 - "$1" "$2" 2>/dev/null <<'PY'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
swap = getattr(libc, "renameat2", None)
if swap is None or swap(AT_FDCWD, os.fsencode(sys.argv[1]), AT_FDCWD, os.fsencode(sys.argv[2]), RENAME_EXCHANGE) != 0:
    sys.exit(1)
PY
}

# is_our_host FILE: whether FILE is a kyv-host (its usage text is in it).
is_our_host() { [ -f "$1" ] && grep -qa "kyv-host render PLUGIN" "$1"; }

if [ "$uninstall" = 1 ]; then
  removed=0
  if [ -e "$DEST" ] || [ -L "$DEST" ]; then
    rescue_user_files
    gone="$WORK_DIR/.kyv-removed-$$"
    mv "$DEST" "$gone"
    remove_bundle "$gone"
    echo "Removed $DEST"
    removed=1
  fi
  if is_our_host "$BIN_DIR/kyv-host"; then
    rm -f "$BIN_DIR/kyv-host"
    echo "Removed $BIN_DIR/kyv-host"
    removed=1
  fi
  [ "$removed" = 1 ] || echo "KYV V is not installed in $PLUGIN_DIR"
  kept=()
  for folder in "$PRESETS_ROOT" "$(user_data)/Vorlake/KYV V" "$(local_data)/Vorlake"; do
    [ -d "$folder" ] && kept+=("$folder")
  done
  if [ ${#kept[@]} -gt 0 ]; then
    echo "Your presets and settings are left in:"
    printf '  %s\n' "${kept[@]}"
  fi
  exit 0
fi

BUILD="${KYV_BUILD_DIR:-$KYV_ROOT/build}"
if [ "${KYV_INSTALL_NO_BUILD:-0}" != 1 ]; then
  kyv_build "$BUILD" -- kyv_vst3 kyv-host
fi
[ -f "$BUILD/out/$BUNDLE_NAME/Contents/x86_64-linux/KYV V.so" ] || fail "no built bundle in $BUILD/out"
[ -x "$BUILD/out/bin/kyv-host" ] || fail "no built kyv-host in $BUILD/out/bin"

mkdir -p "$PLUGIN_DIR" "$BIN_DIR" 2>/dev/null || true
[ -w "$WORK_DIR" ] || fail "cannot write to $WORK_DIR$([ "$mode" = system ] && echo ' (run --system as root)')"
[ -w "$PLUGIN_DIR" ] || fail "cannot write to $PLUGIN_DIR$([ "$mode" = system ] && echo ' (run --system as root)')"
[ -w "$BIN_DIR" ] || fail "cannot write to $BIN_DIR$([ "$mode" = system ] && echo ' (run --system as root)')"

STAGE="$WORK_DIR/.kyv-install-$$"
cleanup() { rm -rf "$STAGE"; }
trap cleanup EXIT
rm -rf "$STAGE"
# Only the component of the bundle and kyv-host: what the build above makes
# (the tree may have no other target built, as scripts/run.sh leaves it).
if ! cmake --install "$BUILD" --prefix "$STAGE" --component plugin >"$STAGE.log" 2>&1; then
  cat "$STAGE.log" >&2
  rm -f "$STAGE.log"
  fail "cmake --install $BUILD failed"
fi
rm -f "$STAGE.log"
NEW="$STAGE/lib/vst3/$BUNDLE_NAME"
[ -f "$NEW/Contents/x86_64-linux/KYV V.so" ] || fail "cmake --install did not give a complete bundle"

if [ -d "$DEST" ]; then
  # Presets an earlier build saved inside its bundle would go with it.
  rescue_user_files
  if exchange "$NEW" "$DEST"; then
    # The staging place now holds the earlier bundle.
    remove_bundle "$NEW"
  else
    # Two renames: for a moment there is no bundle, but never half of one.
    old="$WORK_DIR/.kyv-replaced-$$"
    mv "$DEST" "$old"
    if ! mv "$NEW" "$DEST"; then
      mv "$old" "$DEST"
      fail "could not put the new bundle in place; the earlier one is back in $DEST"
    fi
    remove_bundle "$old"
  fi
else
  mv "$NEW" "$DEST"
fi
cp "$STAGE/bin/kyv-host" "$BIN_DIR/.kyv-host.new-$$"
mv -f "$BIN_DIR/.kyv-host.new-$$" "$BIN_DIR/kyv-host"

echo "Installed the plug-in to $DEST"
echo "Installed kyv-host to $BIN_DIR/kyv-host"
if [ "$mode" = system ]; then
  echo "Each user's presets will be in their own ~/.local/share/Vorlake/Presets"
else
  echo "Your presets will be in $PRESETS_ROOT"
fi
