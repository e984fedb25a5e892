#!/usr/bin/env bash
# Builds the Debian packages with scripts/package-deb (which has lintian check them), checks
# what Debian wants of them, unpacks the package into a scratch root and runs both programs
# from there, through the package's own wrappers, in English and in French.
#
#   package_test.sh <package-build-dir> <source-dir>
set -u
build=$1 source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    echo "$*"
    exit 1
}

command -v lintian >/dev/null ||
    fail "lintian not found: install the Debian package lintian (scripts/install-deps --test)"
"$source/scripts/package-deb" "$build" >"$root.log" 2>&1 || {
    tail -40 "$root.log"
    rm -f "$root.log"
    fail "scripts/package-deb failed (lintian included)"
}
rm -f "$root.log"
deb=$(ls "$build"/tracomp_*.deb) || fail "no package built"
ddeb=$(ls "$build"/tracomp-dbgsym_*.ddeb) || fail "no debug symbols package built"

# The control fields: computed dependencies, a summary and a paragraph that is not the summary
# again.
control=$(dpkg-deb -f "$deb")
grep -Eq '^Depends: .*libqt6core6 \(>= [0-9.]+\)' <<<"$control" ||
    fail "Depends not computed from the programs: $control"
summary=$(dpkg-deb -f "$deb" Description | head -1)
[ -n "$summary" ] && ! dpkg-deb -f "$deb" Description | tail -n +2 | grep -qiF "$summary" ||
    fail "the description repeats its summary: $control"
dpkg-deb -f "$deb" Description | tail -n +2 | grep -q '^  ' &&
    fail "the description has lines shown verbatim: $control"

dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
for file in usr/share/man/man1/tracomp.1.gz usr/share/man/man1/tdfview.1.gz \
    usr/share/doc/tracomp/copyright usr/share/doc/tracomp/changelog.gz \
    usr/share/doc/tracomp/examples/telephone.tdf usr/lib/tracomp/lib/locale/tracomp_fr.qm; do
    [ -s "$root/$file" ] || fail "not in the package: $file"
done
head -1 "$root/usr/share/doc/tracomp/copyright" |
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
version=$(dpkg-deb -f "$deb" Version)
symbols=$(dpkg-deb -c "$ddeb")
for program in tracomp tdfview; do
    zcat "$root/usr/share/man/man1/$program.1.gz" | head -1 | grep -qF "\"tracomp $version\"" ||
        fail "the manual page of $program does not carry version $version"
    binary=$root/usr/lib/tracomp/bin/$program
    file "$binary" | grep -q ', stripped' || fail "$program is not stripped"
    id=$(readelf -n "$binary" | sed -n 's/.*Build ID: \([0-9a-f]*\)/\1/p')
    grep -q "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$symbols" ||
        fail "the debug symbols of $program (build id $id) are not in $(basename "$ddeb")"
done

# The wrappers, pointed at the scratch root instead of /usr.
for program in tracomp tdfview; do
    sed "s|/usr/lib/tracomp|$root/usr/lib/tracomp|g" "$root/usr/bin/$program" >"$root/$program"
    chmod +x "$root/$program"
done
cd "$root/usr/share/doc/tracomp/examples" || exit 1
run() {
    env -i PATH="$PATH" LANG="$1" "$root/tracomp" -v -o "$root/folded.tdf" \
        telephone.tcf telephone.tsf telephone.tdf
}
english=$(run C.UTF-8) || fail "the packaged tracomp failed in English"
case "$english" in *'reading "telephone.tdf" ...'*'found '*' loop(s)'*) ;;
*) fail "unexpected English output: $english" ;; esac
french=$(run fr_FR.UTF-8) || fail "the packaged tracomp failed in French"
case "$french" in *'lecture de « telephone.tdf »'*'boucle(s) trouvée(s)'*) ;;
*) fail "unexpected French output: $french" ;; esac
env -i PATH="$PATH" LANG=C.UTF-8 "$root/tdfview" -o "$root/folded.svg" \
    telephone.tcf telephone.tsf "$root/folded.tdf" || fail "the packaged tdfview failed"
grep -q '<svg ' "$root/folded.svg" || fail "the packaged tdfview drew no picture"
echo "package built, checked by lintian, unpacked and run in English and French"
