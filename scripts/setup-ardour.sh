#!/usr/bin/env bash
# Installs Debian's Ardour, the second real host the plug-in is run in (its Lua
# session host, ardour7-lua, runs a session headless on the Dummy backend; see
# scripts/ardour-sessions.sh). Not part of scripts/setup.sh: the package is
# large and only the host tests that need it use it; they skip without it.
# Idempotent and non-interactive.
set -euo pipefail

if dpkg-query -W -f='${Status}' ardour 2>/dev/null | grep -q "install ok installed"; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another install on the machine may hold the package lock for a while.
$SUDO apt-get -o DPkg::Lock::Timeout=300 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends ardour
