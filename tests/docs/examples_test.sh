#!/usr/bin/env bash
# Runs every example command of the documentation and fails when one fails.
#
#   examples_test.sh <build-dir> <source-dir>
#
# The commands: the lines that start with "$ " in the code blocks of README.md and docs/*.md,
# each block in a shell of its own that starts where the repository's top would be; and the
# lines between .nf and .fi in the EXAMPLES section of each manual page, each page in a shell
# of its own that starts in the examples folder. The scratch folder holds a copy of examples/
# and build/, a link to the build, so that the README's ../build paths work; the programs are
# found on PATH and QUILLONDIR names the build, as for an installed package.
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$build/bin:$PATH" QUILLONDIR="$build" LANG=C.UTF-8

ran=0 failed=0
# run <name> <start-folder> <script>
run() {
    local name=$1 start=$2 script=$3
    rm -rf "$work/top"
    mkdir -p "$work/top"
    cp -R "$source/examples" "$work/top/examples"
    ln -s "$build" "$work/top/build"
    echo "== $name"
    echo "$script"
    if ! (cd "$work/top/$start" && set -e && eval "$script") >"$work/out" 2>&1; then
        echo "-- failed:"
        tail -20 "$work/out"
        failed=$((failed + 1))
    fi
    ran=$((ran + $(grep -c . <<<"$script")))
}

for page in "$source"/README.md "$source"/docs/*.md; do
    name=${page#"$source/"}
    block=0 script= inside=0
    while IFS= read -r line || [ -n "$line" ]; do
        trimmed=${line#"${line%%[![:space:]]*}"}
        if [ "${trimmed:0:3}" = '```' ]; then
            if [ $inside = 1 ] && [ -n "$script" ]; then
                block=$((block + 1))
                run "$name, block $block" . "$script"
            fi
            inside=$((1 - inside)) script=
        elif [ $inside = 1 ] && [ "${trimmed:0:2}" = '$ ' ]; then
            script+="${trimmed:2}"$'\n'
        fi
    done <"$page"
done

for page in "$source"/docs/*.1; do
    script=$(awk '
        /^\.SH / { examples = ($2 == "EXAMPLES") }
        examples && /^\.nf/ { inside = 1; next }
        examples && /^\.fi/ { inside = 0 }
        examples && inside { gsub(/\\-/, "-"); print }' "$page")
    [ -n "$script" ] || {
        echo "${page#"$source/"}: no example"
        failed=$((failed + 1))
        continue
    }
    run "${page#"$source/"}" examples "$script"
done

echo "$ran example commands run, $failed groups failing"
[ $ran -gt 0 ] && [ $failed = 0 ]
