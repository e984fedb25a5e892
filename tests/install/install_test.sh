#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed tracomp on the bundled example
# with QUILLONDIR set to that prefix, in English and in French, and the installed tdfview on
# its result.
#
#   install_test.sh <build-dir> <source-dir>
set -u
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for file in bin/tracomp bin/tdfview lib/locale/tracomp_fr.qm lib/locale/korvident_fr.qm \
            share/man/man1/tracomp.1.gz share/man/man1/tdfview.1.gz \
            share/doc/tracomp/README.md share/doc/tracomp/examples/telephone.tdf; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
for page in tracomp tdfview; do
    zcat "$prefix/share/man/man1/$page.1.gz" | grep -q '@TRACOMP_VERSION@' &&
        fail "manual page of $page not configured"
done

cd "$prefix/share/doc/tracomp/examples"
run() {
    env -i PATH="$PATH" QUILLONDIR="$prefix" LANG="$1" \
        "$prefix/bin/tracomp" -v -o "$prefix/folded.tdf" telephone.tcf telephone.tsf telephone.tdf
}
english=$(run C.UTF-8) || fail "the installed tracomp failed in English"
case "$english" in *'reading "telephone.tdf" ...'*'found '*' loop(s)'*) ;;
    *) fail "unexpected English output: $english" ;; esac
[ "$(head -1 "$prefix/folded.tdf")" = NT ] || fail "no folded trace written"
french=$(run fr_FR.UTF-8) || fail "the installed tracomp failed in French"
case "$french" in *'lecture de « telephone.tdf »'*'boucle(s) trouvée(s)'*) ;;
    *) fail "unexpected French output: $french" ;; esac
env -i PATH="$PATH" QUILLONDIR="$prefix" LANG=C.UTF-8 "$prefix/bin/tdfview" \
    -o "$prefix/folded.svg" telephone.tcf telephone.tsf "$prefix/folded.tdf" ||
    fail "the installed tdfview failed"
grep -q '<svg ' "$prefix/folded.svg" || fail "the installed tdfview drew no picture"
echo "installed and ran in English and French"
