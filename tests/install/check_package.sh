#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh in PACKAGE_DIR (a Release build of the two
# programs, kept between runs) and checks it: it holds exactly what `cmake --install` of that
# build puts under /usr (each file with its mode, size and link target) and nothing else but
# the documentation, every file belongs to root, its dependencies were computed from the
# binaries, the desktop entry starts the packaged program with the file, and lintian finds
# nothing, at every level up to its pedantic and experimental tags.
#   check_package.sh SOURCE_DIR PACKAGE_DIR
set -euo pipefail
export LC_ALL=C
source_dir=$1
package_dir=$2
fail() { echo "FAIL: $*"; exit 1; }
for tool in dpkg-deb lintian xmllint; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh installs it"
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deb=$(PACKAGE_BUILD_DIR=$package_dir "$source_dir/scripts/package.sh" 2>"$scratch/package.log" | tail -n 1) \
  || { cat "$scratch/package.log"; fail "scripts/package.sh failed"; }
[[ -f "$deb" ]] || fail "scripts/package.sh printed no package: '$deb'"
[[ $(basename "$deb") =~ ^korvel_[0-9][0-9.]*_$(dpkg --print-architecture)\.deb$ ]] \
  || fail "package file name $(basename "$deb") is not korvel_VERSION_ARCH.deb"

# "MODE SIZE PATH[ -> TARGET]" for every entry; folders and links with size 0, folders ending
# in "/", as dpkg-deb -c shows them.
tree=$scratch/tree
(umask 022 && DESTDIR=$tree cmake --install "$package_dir" >/dev/null)
(cd "$tree" && find . -mindepth 1 -printf '%M %s %p/ %l\n') | awk '
  { mode = $1; size = $2; path = $3; target = $4 }
  mode ~ /^d/ { print mode, 0, path; next }
  { sub(/\/$/, "", path) }
  mode ~ /^l/ { print mode, 0, path, "->", target; next }
  { print mode, size, path }' | sort >"$scratch/tree.list"
dpkg-deb -c "$deb" >"$scratch/contents"
awk '$2 != "root/root" { print "owner " $2 ": " $6 }' "$scratch/contents" >"$scratch/owners"
[[ ! -s "$scratch/owners" ]] || fail "files not owned by root: $(cat "$scratch/owners")"
awk '{ line = $1 " " ($1 ~ /^[dl]/ ? 0 : $3); for (i = 6; i <= NF; i++) line = line " " $i; print line }' \
  "$scratch/contents" | sort >"$scratch/package.list"
missing=$(comm -23 "$scratch/tree.list" "$scratch/package.list")
[[ -z "$missing" ]] || fail "installed but not in the package, or different there:
$missing"
extra=$(comm -13 "$scratch/tree.list" "$scratch/package.list" | grep -v ' \./usr/share/doc/korvel/' || true)
[[ -z "$extra" ]] || fail "in the package but not installed:
$extra"
for file in ./usr/share/doc/korvel/copyright ./usr/share/doc/korvel/changelog.gz \
            ./usr/share/man/man1/korvel-decode.1.gz ./usr/bin/korvel ./usr/bin/korvel-decode \
            ./usr/lib/korvel/constants.ini ./usr/share/mime/packages/korvel.xml \
            ./usr/share/metainfo/korvel.metainfo.xml ./usr/share/applications/korvel.desktop; do
  grep -q " $file\( ->.*\)\?$" "$scratch/package.list" || fail "the package lacks $file"
done

# The fields that come from the build: dependencies from the binaries' libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 libqscintilla2-qt6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ $(dpkg-deb -f "$deb" Recommends) == *shared-mime-info* ]] || fail "shared-mime-info is not recommended"

# The desktop entry, the MIME type and the AppStream data name the same type, and the entry
# starts the packaged program with the file.
contents=$scratch/contents-tree
mkdir "$contents"
dpkg-deb -x "$deb" "$contents"
grep -qx 'Exec=/usr/lib/korvel/korvel %f' "$contents/usr/share/applications/korvel.desktop" \
  || fail "the desktop entry does not start /usr/lib/korvel/korvel with the file"
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$contents/usr/share/mime/packages/korvel.xml")
grep -qx "MimeType=$type;" "$contents/usr/share/applications/korvel.desktop" \
  || fail "the desktop entry does not open $type"
xmllint --noout "$contents/usr/share/metainfo/korvel.metainfo.xml"
grep -q "<mediatype>$type</mediatype>" "$contents/usr/share/metainfo/korvel.metainfo.xml" \
  || fail "the AppStream data does not provide $type"

status=0
lintian --display-info --pedantic --display-experimental \
  --fail-on error,warning,info,pedantic,experimental "$deb" >"$scratch/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian" || true
((status == 0)) || fail "lintian reports the findings above"
echo "package $(basename "$deb") OK"
