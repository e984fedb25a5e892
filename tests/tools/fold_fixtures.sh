#!/usr/bin/env bash
# Every output reads back as its input, over every dynamic trace of the end-to-end cases.
#
#   fold_fixtures.sh <tracomp> <tdfexpand> <cases-dir> <shared-dir>
#
# Each case folder under <cases-dir>/<behaviour>/<case>/ names its inputs in its cmd file;
# the dynamic traces tried are the one named there, the case's other .tdf files and those of
# its expected/ folder (the outputs, which must fold as well as the inputs). Each is read with
# the configuration and static files the command names (from the case, else from the shared
# folder), with the case's -l when it gives one that tracomp takes. A trace that tracomp does not read without
# error is skipped; every other one must unroll to the same events as it is, compact (-C),
# folded, and folded once more. The run fails on any difference, or when no trace could be
# compared.
set -u

absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
tracomp=$(absolute "$1") expand=$(absolute "$2") cases=$(absolute "$3") shared=$(absolute "$4")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compared=0 skipped=0 failures=0

# The words of a case's command, as run_case.sh reads them.
case_words() {
    eval "words=($(cat "$1/cmd"))"
}

for case_dir in "$cases"/*/*/; do
    case_dir=${case_dir%/}
    [ -f "$case_dir/cmd" ] || continue
    name=${case_dir#"$cases/"}
    scratch=$work/case
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cp -R "$shared"/. "$scratch"/
    (cd "$case_dir" && tar cf - --exclude=expected .) | (cd "$scratch" && tar xf -)
    if [ -d "$case_dir/expected" ]; then
        mkdir -p "$scratch/.expected"
        cp -R "$case_dir/expected"/. "$scratch/.expected"/
    fi

    words=()
    case_words "$case_dir"
    tcf= tsfs=() traces=() limit=()
    for ((i = 0; i < ${#words[@]}; ++i)); do
        word=${words[i]}
        case $word in
        -o | -fopt) i=$((i + 1)) ;;
        -l)
            # A limit tracomp refuses is the case's point, not the trace's: fold with the
            # default.
            [[ ${words[i + 1]:-} =~ ^\+?[0-9]{1,9}$ ]] && limit=(-l "${words[i + 1]}")
            i=$((i + 1))
            ;;
        *.tcf) [ -f "$scratch/$word" ] && tcf=$word ;;
        *.tsf) [ -f "$scratch/$word" ] && tsfs+=("$word") ;;
        *.tdf) [ -f "$scratch/$word" ] && traces+=("$word") ;;
        esac
    done
    [ -n "$tcf" ] || tcf=t.tcf
    [ ${#tsfs[@]} -gt 0 ] || tsfs=(t.tsf)
    # The case's own traces and its expected outputs, besides the one its command names.
    for file in "$case_dir"/*.tdf "$case_dir"/expected/*.tdf; do
        [ -f "$file" ] || continue
        file=${file#"$case_dir/"}
        file=${file/#expected\//.expected/}
        [[ " ${traces[*]} " == *" $file "* ]] || traces+=("$file")
    done

    for trace in "${traces[@]}"; do
        label="$name: $trace"
        if ! (cd "$scratch" && "$tracomp" -C -o "$work/compact.tdf" "$tcf" "${tsfs[@]}" \
            "$trace") >/dev/null 2>&1; then
            echo "$label: skipped, not read without error"
            skipped=$((skipped + 1))
            continue
        fi
        if ! (cd "$scratch" && "$tracomp" "${limit[@]}" -o "$work/folded.tdf" "$tcf" \
            "${tsfs[@]}" "$trace") >"$work/run.out" 2>&1 ||
            ! (cd "$scratch" && "$tracomp" "${limit[@]}" -o "$work/folded2.tdf" "$tcf" \
                "${tsfs[@]}" "$work/folded.tdf") >>"$work/run.out" 2>&1; then
            echo "$label: tracomp read it compact but failed to fold it or its folded output:"
            head -20 "$work/run.out"
            failures=$((failures + 1))
            continue
        fi
        ok=1 refused=0
        cp "$scratch/$trace" "$work/input.tdf"
        for output in input compact folded folded2; do
            (cd "$scratch" && "$expand" "$tcf" "${tsfs[@]}" "$work/$output.tdf") \
                >"$work/$output.events" 2>"$work/$output.err"
            status=$?
            if [ $status = 2 ]; then
                refused=1
            elif [ $status != 0 ]; then
                echo "$label: tdfexpand failed on the $output output:"
                head -20 "$work/$output.err"
                ok=0
            fi
        done
        if [ $refused = 1 ] && [ $ok = 1 ]; then
            echo "$label: skipped, its loops unroll to too many events"
            skipped=$((skipped + 1))
            continue
        fi
        if [ $ok = 1 ] && ! cmp -s "$work/input.events" "$work/compact.events"; then
            echo "$label: the compact output unrolls differently (input, then compact):"
            diff "$work/input.events" "$work/compact.events" | head -20
            ok=0
        fi
        if [ $ok = 1 ] && ! cmp -s "$work/compact.events" "$work/folded.events"; then
            echo "$label: the folded output unrolls differently (compact, then folded):"
            diff "$work/compact.events" "$work/folded.events" | head -20
            ok=0
        fi
        if [ $ok = 1 ] && ! cmp -s "$work/folded.events" "$work/folded2.events"; then
            echo "$label: the second fold unrolls differently (first, then second):"
            diff "$work/folded.events" "$work/folded2.events" | head -20
            ok=0
        fi
        if [ $ok = 1 ]; then
            echo "$label: the same events"
            compared=$((compared + 1))
        else
            failures=$((failures + 1))
        fi
    done
done

echo "$compared traces compared, $skipped not read without error, $failures failing"
[ $compared -gt 0 ] && [ $failures = 0 ]
