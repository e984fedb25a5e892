#!/usr/bin/env bash
# Runs one end-to-end case of tracomp and compares what it did with what the case expects.
#
#   run_case.sh <program> <build-dir> <shared-dir> <case-dir>
#
# A case is a folder:
#   cmd              the arguments, in shell syntax (the program name is not part of it)
#   env              optional; one setting per line: NAME=value, or -NAME to unset. @BUILD@
#                    stands for the build directory. QUILLONDIR defaults to the build directory
#                    and LANG to C.UTF-8.
#   status           expected exit status (0 when absent)
#   stdout, stderr   expected console output, byte for byte (empty when absent)
#   expected/        files the run must have written, byte for byte, by their relative path
#   absent           optional; names of files the run must not have written, one per line
#   limits           optional; resource limits of the run, one per line. filesize=<blocks> caps
#                    the size of every file the run writes (ulimit -f, blocks of 1024 bytes);
#                    SIGXFSZ is ignored, so a write past the cap fails with "File too large"
#                    instead of killing the program.
#   setup            optional; bash commands run in the scratch folder before the run, to make
#                    inputs there (compressed copies, pipes with a writer behind them)
#   stdin            optional; the name of a file of the scratch folder that the run reads as
#                    its standard input
#   pipe             optional; a bash command that the standard output goes through: stdout
#                    is then what it printed, and status still the program's
#   stdout_to        optional; a file (such as /dev/full) the standard output is sent to, in
#                    place of being compared
#   after            optional; bash commands run in the scratch folder after the run, before
#                    the files are compared (to decompress an output); one that fails fails
#                    the case
# Every other file of the case, and of the shared folder, is an input: the run happens in a
# scratch copy of both, so that messages show short relative names.
#
# With TRACOMP_UPDATE_EXPECTED=1 in the environment, a written file that differs from its
# expected/ copy replaces it (after a change of the output format; read the diff before
# committing it). Status and console output are never updated.
set -u

absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
program=$(absolute "$1") build=$(absolute "$2") shared=$(absolute "$3") case_dir=$(absolute "$4")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$shared"/. "$work"/
(cd "$case_dir" && tar cf - --exclude=expected --exclude=stdout --exclude=stderr \
    --exclude=status --exclude=cmd --exclude=env --exclude=absent --exclude=limits \
    --exclude=setup --exclude=stdin --exclude=pipe --exclude=stdout_to --exclude=after .) |
    (cd "$work" && tar xf -)

settings=(PATH="$PATH" QUILLONDIR="$build" LANG=C.UTF-8)
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TRACOMP_STREAM_ABOVE TRACOMP_WRITE_AHEAD_ABOVE; do
    [ -n "${!name:-}" ] && settings+=("$name=${!name}")
done
unsets=()
if [ -f "$case_dir/env" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
        [ -z "$line" ] && continue
        line=${line//@BUILD@/$build}
        if [ "${line#-}" != "$line" ]; then
            unsets+=(-u "${line#-}")
        else
            settings+=("$line")
        fi
    done <"$case_dir/env"
fi

limits=()
if [ -f "$case_dir/limits" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
        '') ;;
        filesize=*) limits+=(-f "${line#filesize=}") ;;
        *)
            echo "unknown limit in $case_dir/limits: $line"
            exit 1
            ;;
        esac
    done <"$case_dir/limits"
fi

eval "args=($(cat "$case_dir/cmd"))"

cd "$work"
if [ -f "$case_dir/setup" ] && ! bash -e "$case_dir/setup"; then
    echo "setup failed"
    exit 1
fi
input=
[ -f "$case_dir/stdin" ] && input=$work/$(cat "$case_dir/stdin")
run() {
    (
        if [ -n "$input" ]; then
            exec <"$input"
        fi
        if [ ${#limits[@]} -gt 0 ]; then
            trap '' XFSZ
            ulimit "${limits[@]}" || exit 125
        fi
        exec env -i "${settings[@]}" env "${unsets[@]}" "$program" "${args[@]}"
    ) 2>"$work/.stderr"
}
if [ -f "$case_dir/pipe" ]; then
    run | bash -c "$(cat "$case_dir/pipe")" >"$work/.stdout"
    status=${PIPESTATUS[0]}
elif [ -f "$case_dir/stdout_to" ]; then
    run >"$(cat "$case_dir/stdout_to")"
    status=$?
    : >"$work/.stdout"
else
    run >"$work/.stdout"
    status=$?
fi
if [ -f "$case_dir/after" ] && ! bash -e "$case_dir/after"; then
    echo "after failed"
    exit 1
fi

failed=0
expected_status=$(cat "$case_dir/status" 2>/dev/null || echo 0)
if [ "$status" != "$expected_status" ]; then
    echo "exit status: expected $expected_status, got $status"
    failed=1
fi
for stream in stdout stderr; do
    expected="$case_dir/$stream"
    [ -f "$expected" ] || expected=/dev/null
    if ! cmp -s "$expected" "$work/.$stream"; then
        echo "$stream differs (expected, then actual):"
        diff <(cat -A "$expected") <(cat -A "$work/.$stream") | head -40
        failed=1
    fi
done
if [ -d "$case_dir/expected" ]; then
    while IFS= read -r -d '' file; do
        relative=${file#"$case_dir/expected/"}
        if [ ! -f "$work/$relative" ]; then
            echo "missing output file: $relative"
            failed=1
        elif ! cmp -s "$file" "$work/$relative"; then
            echo "output file $relative differs (expected, then actual):"
            diff "$file" "$work/$relative" | head -40
            if [ "${TRACOMP_UPDATE_EXPECTED:-}" = 1 ]; then
                cp "$work/$relative" "$file"
                echo "updated $file"
            else
                failed=1
            fi
        fi
    done < <(find "$case_dir/expected" -type f -print0)
fi
if [ -f "$case_dir/absent" ]; then
    while IFS= read -r relative || [ -n "$relative" ]; do
        [ -z "$relative" ] && continue
        if [ -e "$work/$relative" ]; then
            echo "file should not exist: $relative"
            failed=1
        fi
    done <"$case_dir/absent"
fi
exit $failed
