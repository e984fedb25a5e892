#!/usr/bin/env bash
# Speed, memory and output size of tracomp, folding and compact, beside the usual yardsticks.
#
#   bench/bench.sh [--record | --check] [--runs N] [--sizes "E1 E2 ..."] [build-dir]
#
# Builds tracomp and tdfgen in Release without sanitizers (build-bench/ by default) and runs,
# on each input, tracomp -o (folding), tracomp -C -o (compact), zstd -3, gzip -6 and wc -l,
# each --runs times (3 by default). The inputs are generated traces of three shapes (a call
# tree with nested repetitions, calls that never repeat, a mix of both with every kind of
# lifeline and call statement) of about E trace objects each, for each E of --sizes (1 and 10
# million by default), three shapes that once folded in time quadratic in the pattern limit or
# worse (a recursion 10,000 deep repeated 10 times, 80,000 nested calls then their returns,
# 200,000 new-trace statements, at the sizes they were found at), and the real traces of
# ../shared/traces: lua-bench-1m (one thread) and strace-md5sum (657 tasks, threads switching
# at nearly every call). Generated and decompressed inputs are kept in <build-dir>/bench-data
# and made again only when the generator or this script changed.
#
# The table gives, per input and command, the median wall time, the largest peak resident
# memory (/usr/bin/time -v), the output size and, for tracomp, the peak memory and the output
# per trace object. The objects of a generated trace are those the generator counted; those of
# the other traces are counted by opcode.
#
# Read-back: on both real traces, the input, the compact output, the folded output and the
# folded output folded again must unroll to the same events (tests/tools/tdfexpand); the run
# fails otherwise.
#
# Output identity: --record writes the sha256 sums of every input and of its folded and
# compact outputs into bench/reference/outputs.sha256 (replacing the lines of the inputs run);
# --check compares this run's sums with that file and fails (status 1) when an output differs
# by one byte. An input whose sum differs (the generator changed) cannot be compared: it is
# reported, and fails the check too, until the references are recorded again.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
mode=measure
runs=3
sizes="1000000 10000000"
build=
while [ $# -gt 0 ]; do
    case $1 in
    --record | --check) mode=${1#--} ;;
    --runs)
        runs=$2
        shift
        ;;
    --sizes)
        sizes=$2
        shift
        ;;
    -*)
        echo "usage: bench.sh [--record | --check] [--runs N] [--sizes \"E1 E2 ...\"] [build-dir]" >&2
        exit 2
        ;;
    *) build=$1 ;;
    esac
    shift
done
build=${build:-$top/build-bench}
# The real traces beside the repository, or where TRACOMP_REAL_TRACE and
# TRACOMP_THREADED_TRACE say.
real=${TRACOMP_REAL_TRACE:-$top/../shared/traces/lua-bench-1m}
threaded=${TRACOMP_THREADED_TRACE:-$top/../shared/traces/strace-md5sum}
references=$top/bench/reference/outputs.sha256

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRACOMP_SANITIZE=OFF \
    -DTRACOMP_TESTS=ON -DTRACOMP_BENCH=OFF >/dev/null
# Everything the run needs: the program, the generator, the expansion tool and the catalogues.
cmake --build "$build" --target tracomp tdfgen tdfexpand catalogues >/dev/null

data=$build/bench-data
mkdir -p "$data"
export QUILLONDIR=$build
tracomp=$build/bin/tracomp

# measure <stdout-file> <command...>: sets wall to the median wall seconds (from the clock,
# finer than time's hundredths) and peak to the largest peak resident kilobytes of $runs runs.
measure() {
    local out=$1 walls=() start end rss
    shift
    peak=0
    for ((run = 0; run < runs; ++run)); do
        start=$(date +%s.%N)
        if ! /usr/bin/time -v "$@" 2>"$data/time.log" >"$out"; then
            cat "$data/time.log" >&2
            exit 1
        fi
        end=$(date +%s.%N)
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$data/time.log")
        walls+=("$(awk -v start="$start" -v end="$end" 'BEGIN { printf "%.3f", end - start }')")
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }')
}

# label <objects>: 1M, 10M, 500k ...
label() {
    awk -v n="$1" 'BEGIN {
        if (n >= 1000000 && n % 1000000 == 0) printf "%dM", n / 1000000
        else if (n >= 1000 && n % 1000 == 0) printf "%dk", n / 1000
        else printf "%d", n }'
}

# The inputs: name, configuration, static file, dynamic trace, object count.
names=() configs=() statics=() traces=() counts=()
generator=$build/bin/tdfgen
for size in $sizes; do
    for shape in tree flat mix; do
        name=$shape-$(label "$size")
        prefix=$data/$name
        # A message and its return are two objects; lifelines and calls add a little.
        if [ ! -s "$prefix.counts" ] || [ "$generator" -nt "$prefix.counts" ]; then
            echo "generating $name ..." >&2
            "$generator" --shape "$shape" --messages $((size / 2)) --seed 1 "$prefix" \
                >"$prefix.counts.new"
            mv "$prefix.counts.new" "$prefix.counts"
        fi
        names+=("$name") configs+=("$prefix.tcf") statics+=("$prefix.tsf")
        traces+=("$prefix.tdf")
        counts+=("$(awk '$1 == "objects" { print $2 }' "$prefix.counts")")
    done
done

# count_objects <tdf>: the statements that make trace objects.
count_objects() {
    awk '$1 ~ /^(ME|MR|MC|NI|DI|DA|NO|GL|AC|EA|SY|SA|LS|LE|TI|ET|GA|GS|NT)$/ { n++ }
         END { print n + 0 }' "$1"
}

# The shapes, on the definitions of the first generated input: a message of model 100 from
# lifeline 1 to itself, as often as the shape says, and its returns.
for name in recursion-200k nested-160k newtrace-200k; do
    tdf=$data/$name.tdf
    if [ ! -s "$tdf" ] || [ "$0" -nt "$tdf" ]; then
        echo "generating $name ..." >&2
        case $name in
        recursion-200k) repeats=10 depth=10000 new_traces=0 ;;
        nested-160k) repeats=1 depth=80000 new_traces=0 ;;
        newtrace-200k) repeats=0 depth=0 new_traces=200000 ;;
        esac
        awk -v repeats=$repeats -v depth=$depth -v newTraces=$new_traces '
            BEGIN {
                print "SF 1 7 3000000"
                print "NI 1 1"
                print "CI 1"
                for (r = 0; r < repeats; ++r) {
                    for (i = 0; i < depth; ++i) print "ME 100 1"
                    for (i = 0; i < depth; ++i) print "MR"
                }
                for (i = 0; i < newTraces; ++i) print "NT"
            }' >"$tdf.new"
        mv "$tdf.new" "$tdf"
    fi
    names+=("$name") configs+=("${configs[0]}") statics+=("${statics[0]}") traces+=("$tdf")
    counts+=("$(count_objects "$tdf")")
done

if [ ! -s "$data/lua-bench-1m.tdf" ] || [ "$real/trace.tdf.zst" -nt "$data/lua-bench-1m.tdf" ]; then
    echo "decompressing lua-bench-1m ..." >&2
    zstd -q -dc "$real/trace.tdf.zst" >"$data/lua-bench-1m.tdf.new"
    mv "$data/lua-bench-1m.tdf.new" "$data/lua-bench-1m.tdf"
fi
names+=(lua-bench-1m) configs+=("$real/cfg.tcf") statics+=("$real/defs.tsf")
traces+=("$data/lua-bench-1m.tdf")
counts+=("$(count_objects "$data/lua-bench-1m.tdf")")
if [ ! -s "$data/strace-md5sum.tdf" ] ||
    [ "$threaded/trace.tdf.zst" -nt "$data/strace-md5sum.tdf" ]; then
    echo "decompressing strace-md5sum ..." >&2
    zstd -q -dc "$threaded/trace.tdf.zst" >"$data/strace-md5sum.tdf.new"
    mv "$data/strace-md5sum.tdf.new" "$data/strace-md5sum.tdf"
fi
names+=(strace-md5sum) configs+=("$threaded/cfg.tcf") statics+=("$threaded/defs.tsf")
traces+=("$data/strace-md5sum.tdf")
counts+=("$(count_objects "$data/strace-md5sum.tdf")")

# The memory that does not depend on the trace: a run on an almost empty one.
printf 'SF 1 7 3000000\n' >"$data/empty.tdf"
measure /dev/null "$tracomp" -C -o "$data/empty.out.tdf" "${configs[0]}" "${statics[0]}" \
    "$data/empty.tdf"
base_kb=$peak

row() {
    printf '%-14s %11s %9s  %-14s %9s %9s %10s %9s %9s\n' "$@"
}
row input objects "input MB" command "wall s" "peak MB" "output MB" "mem B/obj" "out B/obj"

sums=$data/sums.sha256
: >"$sums"
for i in "${!names[@]}"; do
    name=${names[i]} tcf=${configs[i]} tsf=${statics[i]} tdf=${traces[i]} objects=${counts[i]}
    in_mb=$(awk -v b="$(stat -c %s "$tdf")" 'BEGIN { printf "%.1f", b / 1e6 }')
    folded=$data/$name.folded.tdf compact=$data/$name.compact.tdf
    for command in "tracomp -o" "tracomp -C -o" "zstd -3" "gzip -6" "wc -l"; do
        out=$data/$name.out
        case $command in
        "tracomp -o")
            measure /dev/null "$tracomp" -o "$folded" "$tcf" "$tsf" "$tdf"
            out=$folded
            ;;
        "tracomp -C -o")
            measure /dev/null "$tracomp" -C -o "$compact" "$tcf" "$tsf" "$tdf"
            out=$compact
            ;;
        "zstd -3") measure "$out" zstd -q -3 -c "$tdf" ;;
        "gzip -6") measure "$out" gzip -6 -c "$tdf" ;;
        "wc -l")
            measure /dev/null wc -l "$tdf"
            out=
            ;;
        esac
        out_bytes=
        [ -n "$out" ] && out_bytes=$(stat -c %s "$out")
        per_object=(- -)
        if [ "${command#tracomp}" != "$command" ]; then
            per_object=("$(awk -v k="$peak" -v n="$objects" 'BEGIN { printf "%.0f", k * 1024 / n }')"
                "$(awk -v b="$out_bytes" -v n="$objects" 'BEGIN { printf "%.1f", b / n }')")
        fi
        row "$name" "$objects" "$in_mb" "$command" "$wall" \
            "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" \
            "$([ -n "$out_bytes" ] && awk -v b="$out_bytes" 'BEGIN { printf "%.2f", b / 1e6 }' || echo -)" \
            "${per_object[@]}"
    done
    rm -f "$data/$name.out"
    (cd "$data" && sha256sum "$(basename "$tdf")" "$name.folded.tdf" "$name.compact.tdf") >>"$sums"
done
awk -v k="$base_kb" 'BEGIN { printf "(tracomp on an almost empty trace: %.1f MB peak)\n", k / 1024 }'

# Read-back of the real traces: the same events as the input, however written.
expand=$build/tests/tools/tdfexpand
readback_failed=0
for i in "${!names[@]}"; do
    name=${names[i]}
    case $name in lua-bench-1m | strace-md5sum) ;; *) continue ;; esac
    tcf=${configs[i]} tsf=${statics[i]} tdf=${traces[i]}
    folded=$data/$name.folded.tdf compact=$data/$name.compact.tdf again=$data/$name.again.tdf
    "$tracomp" -o "$again" "$tcf" "$tsf" "$folded"
    "$expand" "$tcf" "$tsf" "$tdf" >"$data/$name.input.events"
    ok=1
    for output in "$compact" "$folded" "$again"; do
        if ! "$expand" "$tcf" "$tsf" "$output" >"$data/$name.output.events" ||
            ! cmp -s "$data/$name.input.events" "$data/$name.output.events"; then
            echo "read-back: $(basename "$output") does not read back as $name"
            ok=0
            break
        fi
    done
    events=$(wc -l <"$data/$name.input.events")
    rm -f "$data/$name.input.events" "$data/$name.output.events" "$again"
    if [ $ok = 1 ]; then
        echo "read-back: $name, $events events: input = compact = folded = folded again"
    else
        readback_failed=1
    fi
done

case $mode in
record)
    mkdir -p "$(dirname "$references")"
    touch "$references"
    # Keep the lines of inputs not run this time.
    awk 'NR == FNR { run[$2] = 1; next } !($2 in run)' "$sums" "$references" |
        cat - "$sums" | sort -k2 >"$references.new"
    mv "$references.new" "$references"
    echo "recorded the sums of ${#names[@]} inputs and their outputs in $references"
    ;;
check)
    failed=0
    while read -r sum file; do
        expected=$(awk -v f="$file" '$2 == f { print $1 }' "$references" 2>/dev/null || true)
        if [ -z "$expected" ]; then
            echo "check: no reference for $file (run bench.sh --record)"
            failed=1
        elif [ "$expected" != "$sum" ]; then
            case $file in
            *.folded.tdf | *.compact.tdf) echo "check: $file DIFFERS from its reference" ;;
            *) echo "check: the input $file is not the one recorded; its outputs cannot be compared" ;;
            esac
            failed=1
        fi
    done <"$sums"
    if [ $failed = 0 ]; then
        echo "check: all $(wc -l <"$sums") sums match $references"
    fi
    [ $readback_failed = 0 ] || failed=1
    exit $failed
    ;;
esac
exit $readback_failed
