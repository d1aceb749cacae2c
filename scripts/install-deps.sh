#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Korvel need, skipping those
# already installed. Uses sudo when not run as root.
#
#   scripts/install-deps.sh              everything: the programs, the tests, fuzzing, packaging
#   scripts/install-deps.sh --programs   only what building and running the two programs needs
#   scripts/install-deps.sh --package    that and what cpack -G DEB needs
set -euo pipefail

programs=(
  # build
  g++ cmake ninja-build pkgconf
  # desktop program: Qt Widgets and the QScintilla editor widget
  qt6-base-dev libqscintilla2-qt6-dev fonts-dejavu-core
)
packaging=(
  # cpack -G DEB: dpkg-shlibdeps and dpkg-buildflags, and file, with which CPack finds the
  # binaries to compute dependencies from
  dpkg-dev file
)
rest=(
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev time
  # the smoke test of the real program in an X server
  xvfb xauth xdotool x11-utils x11-apps imagemagick
  # the test of the native file dialog: Qt's GTK theme
  qt6-gtk-platformtheme
  # fuzzing and sanitizers
  clang-14 libclang-rt-14-dev
  # the check of the installed tree
  desktop-file-utils libxml2-utils shared-mime-info man-db
  # the check of the Debian package
  lintian
  # scripts/make-icons.sh, which renders the icon's PNG sizes from its SVG
  librsvg2-bin
)

case ${1:-} in
  --programs) packages=("${programs[@]}") ;;
  --package) packages=("${programs[@]}" "${packaging[@]}") ;;
  "") packages=("${programs[@]}" "${packaging[@]}" "${rest[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--programs | --package]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
# env inside sudo, which would otherwise drop the variable and let debconf ask questions.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
