#!/usr/bin/env bash
# Builds Talfix for Windows x86-64 on Debian 12: Qt and the libraries from
# Debian's own sources with MinGW-w64 (once, into a cache outside the
# repository, resumed when cut short), then the program and its tests.
# Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
cache=${TALFIX_WINDOWS_CACHE:-$HOME/.cache/talfix-windows}
prefix=$cache/prefix # what Windows builds link against: Qt, zlib, libzip, libxlsxwriter
jobs=$(nproc)
export TALFIX_WINDOWS_PREFIX=$prefix
toolchain=$repo/tools/windows/mingw-toolchain.cmake
mkdir -p "$cache/src" "$cache/build" "$cache/done" "$prefix"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

stage() {
  local name=$1
  shift
  if [ -e "$cache/done/$name" ]; then
    echo "== $name: cached"
    return
  fi
  local start=$SECONDS
  "$@"
  touch "$cache/done/$name"
  echo "== $name: $((SECONDS - start)) s"
}

packages() {
  mapfile -t wanted < <(grep -v -E '^\s*(#|$)' tools/windows/packages.txt)
  local missing=()
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# The sources of the same archive the machine installs from.
sources() {
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/talfix-debian-src.sources >/dev/null
    $sudo apt-get update
  fi
  cd "$cache/src"
  # Debian's registry here lacks the sources of qt6-serialport and qt6-tools
  # (and the security update of zlib): the Windows side does without them.
  apt-get source qt6-base zlib=1:1.2.13.dfsg-1 libzip libxlsxwriter
  cd "$repo"
}

source_dir() { find "$cache/src" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }

cmake_windows() { # source build-folder options…
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@"
  cmake --build "$build" --parallel "$jobs"
  cmake --install "$build"
}

# Debian's Qt source leaves out the bundled SQLite and Wintab: no SQL (only the
# help engine needs it, and Qt Help's source is not to be had here) and no tablets.
qtbase() {
  cmake_windows "$(source_dir qt6-base)" "$cache/build/qtbase" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DBUILD_SHARED_LIBS=ON -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
    -DFEATURE_sql=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_openssl=OFF -DFEATURE_icu=OFF \
    -DFEATURE_printsupport=ON -DFEATURE_printdialog=ON -DFEATURE_testlib=ON
}

zlib() {
  cmake_windows "$(source_dir zlib)" "$cache/build/zlib"
}

libzip() {
  cmake_windows "$(source_dir libzip)" "$cache/build/libzip" -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_WINDOWS_CRYPTO=ON
}

libxlsxwriter() {
  cmake_windows "$(source_dir libxlsxwriter)" "$cache/build/libxlsxwriter" -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF
}

packages
stage sources sources
stage qtbase qtbase
stage zlib zlib
stage libzip libzip
stage libxlsxwriter libxlsxwriter
