#!/usr/bin/env bash
# Draws the corpus of diagram_corpus.sh in one text format and has its renderer check it.
#
#   render_test.sh plantuml <tdfview> <tracomp> <tdfgen> <source-dir>
#   render_test.sh mermaid <tdfview> <tracomp> <tdfgen> <source-dir> <mermaid.min.js>
set -u
here=$(cd "$(dirname "$0")" && pwd)
format=$1 tdfview=$2 tracomp=$3 tdfgen=$4 source=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/diagram_corpus.sh" "$format" "$work/diagrams" "$tdfview" "$tracomp" "$tdfgen" \
    "$source/tests/unit/tdfview/fixtures" "$source/tests/e2e/cases" "$source/tests/e2e/shared" \
    "$source/examples" || exit 1
case $format in
plantuml) bash "$here/plantuml_syntax.sh" "$work/diagrams" ;;
mermaid) bash "$here/mermaid_render.sh" "$6" "$work/diagrams" ;;
esac
