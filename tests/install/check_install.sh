#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the tree a desktop sees: the portable
# folder, the links, a valid desktop entry, well-formed MIME XML that maps *.ibi (any case) to
# our type, the icon at each fixed size, and that the installed decoder finds the constants.ini
# beside it.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for file in lib/korvel/korvel-decode lib/korvel/constants.ini share/icons/hicolor/scalable/apps/korvel.svg \
            share/mime/packages/korvel.xml share/man/man1/korvel-decode.1 share/man/man1/korvel.1 share/applications/korvel.desktop; do
  [[ -f "$prefix/$file" ]] || fail "missing $file"
done
[[ -L "$prefix/bin/korvel-decode" ]] || fail "bin/korvel-decode is not a link"
if [[ -x "$build_dir/bin/korvel" ]]; then
  [[ -x "$prefix/lib/korvel/korvel" ]] || fail "missing lib/korvel/korvel"
  grep -q "^Exec=$prefix/lib/korvel/korvel %f$" "$prefix/share/applications/korvel.desktop" \
    || fail "desktop entry does not start the installed program"
fi

desktop-file-validate "$prefix/share/applications/korvel.desktop"
xmllint --noout "$prefix/share/mime/packages/korvel.xml"
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/korvel.svg"
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/korvel.png
  [[ -f $icon ]] || fail "missing the ${size}x$size icon"
  shown=$(identify -format '%m %wx%h' "$icon") || fail "unreadable ${size}x$size icon"
  [[ $shown == "PNG ${size}x$size" ]] || fail "the ${size}x$size icon is $shown"
done
man --warnings -l "$prefix/share/man/man1/korvel-decode.1" >/dev/null 2>&1 || true

# The MIME database built from our package maps both cases of the extension to our type.
update-mime-database "$prefix/share/mime" >/dev/null 2>&1
grep -q "application/x-cueline-compiled-script:\*\.ibi" "$prefix/share/mime/globs" \
  || fail "*.ibi not in the built MIME globs"
grep -A2 '<glob pattern="\*.ibi"' "$prefix/share/mime/packages/korvel.xml" | grep -q 'case-sensitive="false"' \
  || fail "*.ibi glob is case-sensitive"

# Started through its link, the decoder finds constants.ini beside the real executable.
script=$(mktemp)
printf '12345678' >"$script"
"$prefix/bin/korvel-decode" "$script" >/dev/null 2>"$prefix/stderr" || fail "installed decoder failed"
rm -f "$script"
[[ ! -s "$prefix/stderr" ]] || fail "installed decoder warned: $(cat "$prefix/stderr")"
echo "install tree OK"
