#!/usr/bin/env bash
# Renders the program's images from their SVG sources (qt/images/src) into the PNG files the
# build embeds (qt/images), and the program icon into the sizes the desktop's icon theme
# installs (data/icons). The build uses the committed PNGs, so it needs no SVG renderer; run this
# after editing an SVG.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages librsvg2-bin imagemagick

src="$root/qt/images/src"
out="$root/qt/images"
# name, then "alpha" or "opaque"
images=(arrow:alpha logo:opaque quit:alpha new:alpha clipboard:alpha pin:alpha help:alpha
        about:alpha icon:alpha)
for entry in "${images[@]}"; do
    name=${entry%%:*}
    kind=${entry##*:}
    rsvg-convert --format=png -o "$out/$name.png" "$src/$name.svg"
    if [ "$kind" = opaque ]; then
        # An opaque image carries no alpha channel at all: 8-bit RGB.
        convert "$out/$name.png" -background white -alpha remove -alpha off -strip \
            "PNG24:$out/$name.png"
    else
        convert "$out/$name.png" -strip "PNG32:$out/$name.png"
    fi
    echo "rendered $out/$name.png"
done

# The arrow and the toolbar icons at twice their size, for screens with two device pixels to
# the point; the window picks them by the screen's pixel ratio.
for name in arrow quit new clipboard pin help about; do
    rsvg-convert --format=png --zoom=2 -o "$out/${name}_2x.png" "$src/$name.svg"
    convert "$out/${name}_2x.png" -strip "PNG32:$out/${name}_2x.png"
    echo "rendered $out/${name}_2x.png"
done

# The icon theme's sizes; the SVG itself is installed as the scalable one.
icons="$root/data/icons"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}"
    rsvg-convert --format=png -w "$size" -h "$size" -o "$icons/${size}x${size}/icon.png" \
        "$src/icon.svg"
    convert "$icons/${size}x${size}/icon.png" -strip "PNG32:$icons/${size}x${size}/icon.png"
    echo "rendered $icons/${size}x${size}/icon.png"
done
