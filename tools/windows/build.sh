#!/usr/bin/env bash
# Builds Talfix for Windows x86-64 on Debian 12: Qt and the libraries from
# Debian's own sources with MinGW-w64 (once, into a cache outside the
# repository, resumed when cut short), then the program and its tests, runs
# the tests under Wine, and packs the installer and a portable zip into
# build-windows/. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
cache=${TALFIX_WINDOWS_CACHE:-$HOME/.cache/talfix-windows}
prefix=$cache/prefix # what Windows builds link against: Qt, zlib, libzip, libxlsxwriter, libjpeg, libmicrohttpd, OpenSSL, libssh2, libcurl, libxml2
build=$repo/build-windows
jobs=$(nproc)
version=$(sed -n 's/^project(Talfix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export TALFIX_WINDOWS_PREFIX=$prefix
export WINEPREFIX=${WINEPREFIX:-$cache/wine} WINEDEBUG=${WINEDEBUG:--all}
wine=/usr/lib/wine/wine64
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

source_dir() { find "$cache/src" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }

# The sources of the same archive the machine installs from, each fetched once.
# Debian's registry here lacks the sources of qt6-serialport and qt6-tools
# (and the security update of zlib): the Windows side does without them.
sources() {
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/talfix-debian-src.sources >/dev/null
    $sudo apt-get update
  fi
  cd "$cache/src"
  for wanted in qt6-base zlib=1:1.2.13.dfsg-1 libzip libxlsxwriter libjpeg-turbo libmicrohttpd openssl=3.0.20-1~deb12u2 libssh2=1.10.0-3 curl libxml2; do
    [ -n "$(source_dir "${wanted%%=*}")" ] || apt-get source "$wanted"
  done
  cd "$repo"
}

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
  local src
  src=$(source_dir zlib)
  # Debian's source leaves out the DLL's version resource: a plain one instead.
  if [ ! -s "$src/win32/zlib1.rc" ]; then
    mkdir -p "$src/win32"
    printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nPRODUCTVERSION 1,2,13,0\nBEGIN\nEND\n' >"$src/win32/zlib1.rc"
  fi
  cmake_windows "$src" "$cache/build/zlib"
  # libzip's pkg-config file asks for -lz.
  cp "$prefix/lib/libzlib.dll.a" "$prefix/lib/libz.dll.a"
}

libzip() {
  cmake_windows "$(source_dir libzip)" "$cache/build/libzip" -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_WINDOWS_CRYPTO=ON
}

# Its numbers written without the C library's locale: Windows' msvcrt (and
# Wine's) cannot give one thread the C locale alone, so a German desktop
# would write "0,7" into the file.
libxlsxwriter() {
  cmake_windows "$(source_dir libxlsxwriter)" "$cache/build/libxlsxwriter" -DUSE_DTOA_LIBRARY=ON -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF
}

libjpeg() {
  cmake_windows "$(source_dir libjpeg-turbo)" "$cache/build/libjpeg" -DENABLE_STATIC=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
}

# The live page's web server; no HTTPS (the page is
# served on the venue's network only), no documentation, examples or tests.
libmicrohttpd() {
  mkdir -p "$cache/build/libmicrohttpd"
  (cd "$cache/build/libmicrohttpd" &&
    "$(source_dir libmicrohttpd)/configure" --host=x86_64-w64-mingw32 --prefix="$prefix" \
      --enable-shared --disable-static --disable-https --disable-nls \
      --disable-doc --disable-examples --disable-curl &&
    make -j"$jobs" && make install)
}

# OpenSSL for TLS and SFTP: with Windows' own cryptography (CNG) libssh2 1.10 knows
# neither the Ed25519 and ECDSA keys nor the key exchanges today's OpenSSH
# servers offer. Only the libraries, no programs.
openssl() {
  local src
  src=$(source_dir openssl)
  (cd "$src" && ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" \
    --libdir=lib shared no-tests &&
    make -j"$jobs" build_libs && make install_dev install_runtime_libs)
}

# SFTP for the uploads.
libssh2() {
  cmake_windows "$(source_dir libssh2)" "$cache/build/libssh2-openssl" \
    -DBUILD_SHARED_LIBS=ON -DCRYPTO_BACKEND=OpenSSL -DOPENSSL_ROOT_DIR="$prefix" \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_ZLIB_COMPRESSION=OFF
}

# The sheets of .xlsx workbooks, read through libxml2's reader: only the
# library, with its own UTF-8 and UTF-16 and nothing it could fetch.
libxml2() {
  cmake_windows "$(source_dir libxml2)" "$cache/build/libxml2" -DBUILD_SHARED_LIBS=ON \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF \
    -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF
}

# Uploads of the results to the web: TLS by OpenSSL, as on Linux, trusting
# Windows' certificate store and an own authority's file alike (Windows' own
# TLS refused a club's own authority even with its file given), SFTP through
# libssh2.
curl() {
  cmake_windows "$(source_dir curl)" "$cache/build/curl-openssl" \
    -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_SCHANNEL=OFF -DCURL_USE_OPENSSL=ON -DOPENSSL_ROOT_DIR="$prefix" \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_USE_LIBSSH2=ON -DCURL_USE_LIBPSL=OFF \
    -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON \
    -DZLIB_ROOT="$prefix"
}

# The program and its tests; rebuilt as far as something changed. MinGW's
# runtime joins Qt's DLLs, where the tests under Wine find them.
program() {
  cp /usr/lib/gcc/x86_64-w64-mingw32/*-posix/{libgcc_s_seh-1,libstdc++-6}.dll \
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$prefix/bin/"
  # The tests' offscreen windows take their fonts from Qt's own font folder.
  mkdir -p "$prefix/lib/fonts"
  cp /usr/share/fonts/truetype/liberation2/*.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf \
    "$prefix/lib/fonts/"
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  cmake --build "$build" --parallel "$jobs"
}

# A Wine of our own, made once, that each test copies; no display needed. Its
# user folders are folders, not links into this machine's home, and its COM1
# to COM16 lead nowhere: Wine would give them this machine's serial ports, and
# the first may be its console.
wine_prefix() {
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    $wine wineboot --init
    /usr/lib/wine/wineserver -w
  fi
  for n in $(seq 16); do
    $wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d /dev/null /f >/dev/null
  done
  # Qt's test output goes to the debugger's channel when no console is
  # attached; this sends it to the test log. Set here, as Wine does not pass
  # the QT_ variables of the Unix environment on.
  $wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /t REG_SZ /d 1 /f >/dev/null
  /usr/lib/wine/wineserver -w
  rm -f "$WINEPREFIX"/dosdevices/com*
  find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -exec sh -c 'rm "$1" && mkdir "$1"' _ {} \;
}

tests() {
  ctest --test-dir "$build" --output-on-failure --timeout 600
}

# The DLLs a program or library needs that Windows does not bring: Qt's, the
# libraries' and MinGW's runtime, found by reading each file's import table.
dll_dirs=("$prefix/bin" /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
copy_dlls() { # file target-folder
  local dll dir
  while read -r dll; do
    [ -e "$2/$dll" ] && continue
    for dir in "${dll_dirs[@]}"; do
      if [ -e "$dir/$dll" ]; then
        cp "$dir/$dll" "$2/"
        copy_dlls "$2/$dll" "$2"
        break
      fi
    done
  done < <(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p')
}

# The folder that is installed: the program, its help, DLLs, plugins and
# Qt's German texts; a qt.conf tells Qt where they are.
deploy() {
  local stage=$build/stage/Talfix
  rm -rf "$build/stage"
  mkdir -p "$stage/translations"
  cp "$build/Talfix.exe" "$build/Talfix-Hilfe.rcc" "$stage/"
  cp resources/font/OFL.txt "$stage/LCD2-OFL.txt"
  cp resources/font/Symbola-Lizenz.txt "$stage/"
  cp resources/font/Liberation-Lizenz.txt "$stage/"
  for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
    imageformats/qico.dll; do
    if [ -e "$prefix/plugins/$plugin" ]; then
      mkdir -p "$stage/plugins/$(dirname "$plugin")"
      cp "$prefix/plugins/$plugin" "$stage/plugins/$plugin"
    fi
  done
  for file in "$stage/Talfix.exe" "$stage"/plugins/*/*.dll; do copy_dlls "$file" "$stage"; done
  cp /usr/share/qt6/translations/qtbase_de.qm "$stage/translations/"
  printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' >"$stage/qt.conf"
  x86_64-w64-mingw32-strip "$stage"/*.exe "$stage"/*.dll "$stage"/plugins/*/*.dll
  # What the uninstaller removes: these files, then their folders if empty.
  (cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|' &&
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') \
    >"$build/stage/remove.nsh"
}

package() {
  rm -f "$build/Talfix-Setup-$version.exe" "$build/Talfix-$version-Windows.zip"
  makensis -V2 -DVERSION="$version" -DSTAGE="$build/stage/Talfix" -DREMOVE="$build/stage/remove.nsh" \
    -DICON="$repo/resources/talfix.ico" \
    -DOUTFILE="$build/Talfix-Setup-$version.exe" tools/windows/talfix.nsi
  (cd "$build/stage" && zip -qr "$build/Talfix-$version-Windows.zip" Talfix)
  ls -l "$build/Talfix-Setup-$version.exe" "$build/Talfix-$version-Windows.zip"
}

run() { # stage that runs every time
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

packages
run sources sources
stage qtbase qtbase
stage zlib zlib
stage libzip libzip
stage libxlsxwriter-dtoa libxlsxwriter
stage libjpeg libjpeg
stage libmicrohttpd libmicrohttpd
stage openssl openssl
stage libssh2-openssl libssh2
stage curl-tls-openssl curl
stage libxml2 libxml2
run program program
run wine wine_prefix
run tests tests
run deploy deploy
run package package
