#!/usr/bin/env bash
# Has Mermaid render every diagram of a folder in headless Chromium, offline, and fails on any
# that it refuses.
#
#   mermaid_render.sh <mermaid.min.js> <diagram-dir>
#
# All diagrams go into one page (mermaid_check.html), so the browser starts once; the page
# replaces itself with one verdict line per diagram, which Chromium prints as the final DOM.
set -u
script_dir=$(cd "$(dirname "$0")" && pwd)
mermaid=$1 diagrams=$2

[ -s "$mermaid" ] || {
    echo "$mermaid not found: scripts/install-deps --test fetches Mermaid"
    exit 1
}
browser=$(command -v chromium || command -v chromium-browser) || {
    echo "chromium not found: install the Debian package chromium (scripts/install-deps --test)"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$mermaid" "$work/mermaid.min.js"

expected=0
{
    sed '/<!-- DIAGRAMS -->/,$d' "$script_dir/mermaid_check.html"
    for file in "$diagrams"/*.mmd; do
        [ -f "$file" ] || continue
        expected=$((expected + 1))
        printf '<textarea data-name="%s">' "$(basename "$file")"
        sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' "$file"
        printf '</textarea>\n'
    done
    sed '1,/<!-- DIAGRAMS -->/d' "$script_dir/mermaid_check.html"
} >"$work/check.html"
if [ $expected = 0 ]; then
    echo "no diagram in $diagrams"
    exit 1
fi

sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
# The virtual time budget lets the page's promises run to their end before the DOM is printed.
timeout 600 "$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" "${sandbox[@]}" \
    --virtual-time-budget=3600000 --dump-dom "file://$work/check.html" \
    >"$work/dom.html" 2>"$work/browser.log"
sed -n '/<pre id="verdicts">/,/<\/pre>/p' "$work/dom.html" |
    sed -e 's/.*<pre id="verdicts">//' -e 's/<\/pre>.*//' >"$work/verdicts"
if ! grep -qx "checked $expected" "$work/verdicts"; then
    echo "the page did not check the $expected diagrams:"
    tail -5 "$work/verdicts"
    tail -20 "$work/browser.log"
    exit 1
fi
refused=$(grep -c ': REFUSED' "$work/verdicts")
grep ': REFUSED' "$work/verdicts" | while IFS= read -r line; do
    echo "$line"
    name=${line%%: REFUSED*}
    cat -n "$diagrams/$name" | head -40
done
echo "$expected diagrams rendered by Mermaid, $refused refused"
[ "$refused" = 0 ]
