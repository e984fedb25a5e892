#!/usr/bin/env bash
# Writes the PlantUML text of several traces with tdfview and has PlantUML check its syntax.
#
#   plantuml_syntax.sh <tdfview> <tracomp> <fixtures-dir> <examples-dir>
#
# The traces: every fixture of the folder (with its view.tcf and view.tsf), a window of the
# richest one that starts inside a loop, and the bundled example, as it is and folded.
set -u
tdfview=$1 tracomp=$2 fixtures=$3 examples=$4

plantuml=$(command -v plantuml) || {
    echo "plantuml not found: install the Debian package plantuml (scripts/install-deps --test)"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixtures"/* "$examples"/telephone.* "$work"/
cd "$work" || exit 1
"$tracomp" -o folded.tdf telephone.tcf telephone.tsf telephone.tdf || exit 1

failed=0
check() {
    local name=$1
    shift
    if ! "$tdfview" -f plantuml -o "$name.puml" "$@"; then
        echo "$name: tdfview failed"
        failed=1
        return
    fi
    local verdict
    verdict=$("$plantuml" -syntax <"$name.puml" 2>&1)
    local status=$?
    if [ $status -ne 0 ] || [ "$(head -1 <<<"$verdict")" = ERROR ]; then
        echo "$name: PlantUML rejects the text (status $status):"
        echo "$verdict"
        cat -n "$name.puml" | head -60
        failed=1
    else
        echo "$name: $(head -1 <<<"$verdict")"
    fi
}

for trace in *.tdf; do
    case $trace in
    telephone.tdf | folded.tdf) continue ;;
    esac
    check "${trace%.tdf}" view.tcf view.tsf "$trace"
done
check window --from 6 --count 9 view.tcf view.tsf everything.tdf
check telephone telephone.tcf telephone.tsf telephone.tdf
check folded telephone.tcf telephone.tsf folded.tdf
exit $failed
