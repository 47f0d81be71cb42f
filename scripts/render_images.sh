#!/usr/bin/env bash
# Renders the editor's images from their SVG sources into the resource folder:
# resources/images-src/NAME.svg -> resources/images/100%/NAME.png (1x) and
# resources/images/200%/NAME.png (2x). Commit the PNGs with their sources; the
# test kyvui.product_images_match_sources fails while they differ.
#
# scripts/render_images.sh [BUILD_DIR]   (default: build; the renderer is built there)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target kyv_render_images
"$build/out/bin/kyv_render_images" render "$root/resources/images-src" "$root/resources/images"
