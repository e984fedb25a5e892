#!/usr/bin/env bash
# Runs tracomp, folding and compact, on a few generated traces long enough to keep all its
# threads busy: the lines read ahead of the reader, the keys and the fold following it, new
# traces that make them start over, outputs written in ranges, compressed traces decoded on a
# thread of their own. Meant for a build with ThreadSanitizer, which ends a run that races
# with a failure (TSAN_OPTIONS=halt_on_error=1).
#
#   generated_runs.sh <build-dir>
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUILLONDIR=$build TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}

# One shape with its options, its runs in the background beside the others.
run() {
    local name=$1
    shift
    "$build/bin/tdfgen" --messages 100000 --seed 5 "$@" "$work/$name" >/dev/null ||
        { echo "$name: tdfgen failed"; return 1; }
    local mode way
    # Held in memory, streamed through it, and streamed held in it (the trace is far below the
    # sizes that stream).
    for way in "" "TRACOMP_STREAM_ABOVE=0" "TRACOMP_WRITE_AHEAD_ABOVE=0"; do
        for mode in -o "-C -o"; do
            # shellcheck disable=SC2086
            if ! env $way "$build/bin/tracomp" $mode "$work/$name.out.tdf" \
                "$work/$name.tcf" "$work/$name.tsf" "$work/$name.tdf" >"$work/$name.log" 2>&1; then
                echo "$name: tracomp $mode (${way:-held}) failed:"
                head -60 "$work/$name.log"
                return 1
            fi
        done
    done
}

# The same trace compressed, read on the decoding thread and written compressed.
compressed() {
    run zst --shape mix --time every || return 1
    gzip -c "$work/zst.tdf" >"$work/zst.tdf.gz" || return 1
    if ! "$build/bin/tracomp" -t -o "$work/zst.out.tdf.zst" "$work/zst.tcf" "$work/zst.tsf" \
        "$work/zst.tdf.gz" >"$work/zst.log" 2>&1; then
        echo "zst: tracomp on a compressed trace failed:"
        head -60 "$work/zst.log"
        return 1
    fi
}

pids=()
compressed & pids+=($!)
run tree --shape tree & pids+=($!)
run flat --shape flat & pids+=($!)
run mix --shape mix --all & pids+=($!)
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
[ $failed = 0 ] && echo "tracomp ran on four generated traces without a failure"
exit $failed
