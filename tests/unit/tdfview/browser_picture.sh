#!/usr/bin/env bash
# Draws the bundled example as tdfview users do (folded by tracomp first, keeping the clock, so
# that the picture shows the loops' durations and the times of the messages), has headless
# Chromium render the SVG to a PNG and checks that the PNG shows a drawing.
#
#   browser_picture.sh <tdfview> <tracomp> <pngcheck> <examples-dir> [<copy of the PNG>]
#
# The optional last argument keeps the screenshot (docs/telephone.png is made this way).
set -u
tdfview=$1 tracomp=$2 pngcheck=$3 examples=$4 keep=${5:-}

browser=$(command -v chromium || command -v chromium-browser) || {
    echo "chromium not found: install the Debian package chromium (scripts/install-deps --test)"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples"/telephone.tcf "$examples"/telephone.tsf "$examples"/telephone.tdf "$work"/
cd "$work" || exit 1

"$tracomp" -t -o folded.tdf telephone.tcf telephone.tsf telephone.tdf || exit 1
"$tdfview" -o telephone.svg telephone.tcf telephone.tsf folded.tdf || exit 1

# The window takes the picture's own size, so the screenshot holds all of it.
size=$(sed -n 's/^<svg [^>]* width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' telephone.svg)
read -r width height <<<"$size"
if [ -z "${width:-}" ] || [ -z "${height:-}" ]; then
    echo "telephone.svg: no size found"
    exit 1
fi

sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
timeout 120 "$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --hide-scrollbars \
    --user-data-dir="$work/profile" "${sandbox[@]}" --screenshot="$work/telephone.png" \
    --window-size="$width,$height" "file://$work/telephone.svg" >browser.log 2>&1
if [ ! -s telephone.png ]; then
    echo "chromium wrote no screenshot:"
    tail -20 browser.log
    exit 1
fi
"$pngcheck" telephone.png "$width" "$height" || exit 1
if [ -n "$keep" ]; then
    cp telephone.png "$keep" || exit 1
fi
exit 0
