#!/usr/bin/env bash
# Has PlantUML check the syntax of every diagram of a folder and fails on any that it refuses.
#
#   plantuml_syntax.sh <diagram-dir>
#
# One `plantuml -syntax` per diagram, as many at once as there are processors. PlantUML answers
# with the diagram's type, or with ERROR, the line and the reason.
set -u
diagrams=$1

plantuml=$(command -v plantuml) || {
    echo "plantuml not found: install the Debian package plantuml (scripts/install-deps --test)"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check <file>: writes the verdict beside the other verdicts, "ok" or the refusal.
check() {
    local file=$1 verdict status
    verdict=$("$plantuml" -syntax <"$file" 2>&1)
    status=$?
    if [ $status -ne 0 ] || [ "$(head -1 <<<"$verdict")" = ERROR ] ||
        grep -q 'contains errors' <<<"$verdict"; then
        echo "$(basename "$file"): REFUSED (status $status): $(tr '\n' ' ' <<<"$verdict")"
    else
        echo "$(basename "$file"): ok"
    fi
}
export -f check
export plantuml

find "$diagrams" -name '*.puml' -print0 | sort -z |
    xargs -0 -n 1 -P "$(nproc)" bash -c 'check "$0"' >"$work/verdicts"
checked=$(wc -l <"$work/verdicts")
if [ "$checked" = 0 ]; then
    echo "no diagram in $diagrams"
    exit 1
fi
refused=$(grep -c ': REFUSED' "$work/verdicts")
grep ': REFUSED' "$work/verdicts" | while IFS= read -r line; do
    echo "$line"
    cat -n "$diagrams/${line%%: REFUSED*}" | head -40
done
echo "$checked diagrams checked by PlantUML, $refused refused"
[ "$refused" = 0 ]
