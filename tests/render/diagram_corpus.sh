#!/usr/bin/env bash
# Writes the diagrams of one text format that the renderer tests check, into a folder.
#
#   diagram_corpus.sh <plantuml|mermaid> <out-dir> <tdfview> <tracomp> <tdfgen> <view-fixtures>
#                     <e2e-cases> <e2e-shared> <examples>
#
# The traces of fixtures/ beside this script are drawn with the configuration of the bundled
# example.
#
# The traces: generated ones of every shape with each kind of statement the generator adds
# (and with all of them), several seeds each, drawn whole, folded, and through windows that
# start and end inside loops and open calls; the fixtures of the diagram tests and the dynamic
# traces of the end-to-end cases that tracomp reads without error; the bundled example, as it
# is and folded. One file per diagram, named after what it shows. The script fails when
# tdfview fails on a trace that tracomp reads.
set -u

absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
render_fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
format=$1
mkdir -p "$2" || exit 1
out=$(absolute "$2")
tdfview=$(absolute "$3") tracomp=$(absolute "$4") tdfgen=$(absolute "$5")
fixtures=$(absolute "$6") cases=$(absolute "$7") shared=$(absolute "$8") examples=$(absolute "$9")
case $format in
plantuml) extension=puml ;;
mermaid) extension=mmd ;;
*)
    echo "unknown format: $format"
    exit 2
    ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# draw <name> <tdfview arguments...>: one diagram, run in the current folder.
draw() {
    local name=$1
    shift
    if ! "$tdfview" -f "$format" -o "$out/$name.$extension" "$@" >"$work/draw.log" 2>&1; then
        echo "$name: tdfview failed on: $*"
        head -20 "$work/draw.log"
        failed=1
    fi
}

# The number of events tdfview sees in a trace.
events_of() {
    "$tdfview" -v -f "$format" -o "$work/count.$extension" "$@" 2>/dev/null |
        sed -n 's/^drawing events 0 to [0-9]* of \([0-9]*\) \.\.\.$/\1/p'
}

# draw_windows <name> <seed> <windows> <files...>: the whole trace and some windows of it,
# whose edges fall at places that change with the seed (inside loops, between a call and its
# return, ...).
draw_windows() {
    local name=$1 seed=$2 windows=$3
    shift 3
    draw "$name" "$@"
    local total
    total=$(events_of "$@")
    [ -n "$total" ] && [ "$total" -gt 3 ] || return
    local k from count
    for ((k = 1; k <= windows; ++k)); do
        from=$(((seed * 37 + k * 101) % (total - 1) + 1))
        count=$(((seed * 13 + k * 29) % 60 + 3))
        draw "$name.from$from.count$count" --from "$from" --count "$count" "$@"
    done
}

# Generated traces: every shape with no extra statements, with each kind alone and with all.
extras=("" --threads --notes --actions --syncs --loops --new-traces --triggers --heap
    "--time every" "--time some" --all "--all --time every")
cd "$work" || exit 1
seed=1
for shape in tree flat mix; do
    for extra in "${extras[@]}"; do
        seed=$((seed + 1))
        # shellcheck disable=SC2086 # the extras are words for the generator
        "$tdfgen" --shape "$shape" --messages $((20 + seed % 5 * 15)) --seed "$seed" $extra \
            gen >/dev/null || {
            echo "tdfgen failed: --shape $shape --seed $seed $extra"
            exit 1
        }
        name="$shape${extra// /}.seed$seed"
        draw_windows "$name" "$seed" 2 gen.tcf gen.tsf gen.tdf
        if "$tracomp" -o folded.tdf gen.tcf gen.tsf gen.tdf >/dev/null 2>&1; then
            draw_windows "$name.folded" "$seed" 2 gen.tcf gen.tsf folded.tdf
        else
            echo "$name: tracomp could not fold the generated trace"
            failed=1
        fi
    done
done

# The fixtures of the diagram tests.
cd "$fixtures" || exit 1
for trace in *.tdf; do
    draw_windows "fixture.${trace%.tdf}" 5 3 view.tcf view.tsf "$trace"
done

# The bundled example, as it is and folded, and the traces of the renderers' own fixtures,
# which use its configuration.
cp "$examples"/telephone.* "$work"/
cd "$work" || exit 1
"$tracomp" -o telephone.folded.tdf telephone.tcf telephone.tsf telephone.tdf >/dev/null || exit 1
draw_windows example.telephone 7 3 telephone.tcf telephone.tsf telephone.tdf
draw_windows example.telephone.folded 7 3 telephone.tcf telephone.tsf telephone.folded.tdf
for trace in "$render_fixtures"/*.tdf; do
    draw "render.$(basename "${trace%.tdf}")" telephone.tcf telephone.tsf "$trace"
done

# The end-to-end cases: the trace each command names and the case's other traces, read with
# the configuration and static files the command names (from the case, else the shared ones).
drawn=()
for case_dir in "$cases"/*/*/; do
    case_dir=${case_dir%/}
    [ -f "$case_dir/cmd" ] || continue
    name=e2e.$(basename "$(dirname "$case_dir")").$(basename "$case_dir")
    scratch=$work/case
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cp -R "$shared"/. "$scratch"/
    (cd "$case_dir" && tar cf - --exclude=expected .) | (cd "$scratch" && tar xf -)
    eval "words=($(cat "$case_dir/cmd"))"
    tcf= tsfs=() traces=()
    for ((i = 0; i < ${#words[@]}; ++i)); do
        word=${words[i]}
        case $word in
        -o | -fopt | -l) i=$((i + 1)) ;;
        *.tcf) [ -f "$scratch/$word" ] && tcf=$word ;;
        *.tsf) [ -f "$scratch/$word" ] && tsfs+=("$word") ;;
        *.tdf) [ -f "$scratch/$word" ] && traces+=("$word") ;;
        esac
    done
    [ -n "$tcf" ] || tcf=t.tcf
    [ ${#tsfs[@]} -gt 0 ] || tsfs=(t.tsf)
    for file in "$case_dir"/*.tdf; do
        [ -f "$file" ] || continue
        file=$(basename "$file")
        [[ " ${traces[*]} " == *" $file "* ]] || traces+=("$file")
    done
    cd "$scratch" || exit 1
    for trace in "${traces[@]}"; do
        # Many cases share their inputs: each set is drawn once.
        inputs=$(cat "$tcf" "${tsfs[@]}" "$trace" | cksum)
        [[ " ${drawn[*]} " == *" ${inputs// /_} "* ]] && continue
        drawn+=("${inputs// /_}")
        "$tracomp" -C "$tcf" "${tsfs[@]}" "$trace" >/dev/null 2>&1 || continue
        draw_windows "$name.${trace%.tdf}" 3 1 "$tcf" "${tsfs[@]}" "$trace"
    done
    cd "$work" || exit 1
done

echo "$(find "$out" -name "*.$extension" | wc -l) $format diagrams written"
exit $failed
