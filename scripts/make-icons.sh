#!/usr/bin/env bash
# Renders the program's icon, data/korvel.svg, into the PNG sizes kept beside it in data/icons/.
# The PNGs are committed: the program loads them from its resources, because Qt reads an SVG
# only with its SVG plugin, which a plain Qt installation lacks. Run this after changing the
# SVG. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }
mkdir -p data/icons
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png data/korvel.svg \
    --output "data/icons/korvel-$size.png"
done
