#!/usr/bin/env bash
# Sets up the machine, builds the product and runs the main job: the demo
# phrase played by a factory preset through the plug-in, written to a WAV file
# (scripts/render_demo.sh). Exits non-zero when the plug-in does not load, the
# render fails or the result is silent. Only what the job runs is built: the
# bundle (the plug-in, the engine beside it, the resources and the factory
# bank) and kyv-host; scripts/test.sh builds everything else in the same tree.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$KYV_ROOT/scripts/setup.sh"
kyv_build "$KYV_ROOT/build" -- kyv_vst3 kyv-host
exec bash "$KYV_ROOT/scripts/render_demo.sh" "$@"
