#!/usr/bin/env bash
# Builds the Debian package of Korvel: installs what is missing, builds the two programs in
# Release with Debian's hardening flags in PACKAGE_BUILD_DIR (default build-package), runs
# cpack -G DEB there and prints the path of the .deb. Install it with
#   sudo apt install ./build-package/korvel_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PACKAGE_BUILD_DIR:-build-package}
scripts/install-deps.sh --package

# Debian's flags for packages with all of its hardening (stack protector, fortified functions,
# relocations made read-only and bound at start), less -g and -O2: the binaries are stripped,
# and the Release build sets -O3.
export DEB_CXXFLAGS_MAINT_STRIP="-g -O2" DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Every file and folder the package gets is readable by all and writable by root alone.
umask 022
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVEL_DEBIAN_PACKAGE=ON -DKORVEL_SANITIZE= -DKORVEL_BUILD_SHELL=ON \
  -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF -DKORVEL_BUILD_FUZZ=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
ninja -C "$build_dir"
rm -f "$build_dir"/korvel_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/korvel_*.deb)
echo "$deb"
