#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up Quelmora on Debian 12: installs the missing Debian packages, configures and builds,
# then starts the program ("start": only the program is built, no tests), runs every test
# ("test") or makes the Debian package ("package": build/quelmora_VERSION_ARCH.deb, checked
# with lintian).
# This is the only place that installs anything.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELMORA_BUILD_DIR:-$here/build}"
mode="${1:-build}"

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libxkbcommon-dev libgl-dev qt6-translations-l10n
    libsqlcipher-dev libssl-dev
    libgtest-dev libgmock-dev
    libgmime-3.0-dev libcurl4-openssl-dev qtkeychain-qt6-dev
    python3-aiosmtpd openssl gnome-keyring dbus-x11
    libgsf-1-dev libxlsxwriter-dev
    python3-xlwt python3-openpyxl python3-xlrd libreoffice-calc-nogui poppler-utils
    python3-phonenumbers python3-vobject python3-icalendar
    fonts-noto-cjk fonts-arphic-uming adwaita-icon-theme
)

# The format check, the checks of the desktop files, the CardDAV/CalDAV server the sync is tested
# against (tests) and the package's tools (dpkg-shlibdeps, lintian).
case "$mode" in
    test) packages+=(clang-format desktop-file-utils appstream shared-mime-info libglib2.0-bin
        radicale python3-caldav) ;;
    package) packages+=(desktop-file-utils appstream shared-mime-info dpkg-dev file lintian) ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing the Debian packages it needs: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
sanitize=()
if [ "${QUELMORA_SANITIZE:-}" = "1" ]; then
    # AddressSanitizer and UndefinedBehaviorSanitizer; any undefined behaviour ends the test.
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    sanitize=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=$flags"
        "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
    # Qt keeps caches alive until exit on purpose; leaks are not what this run looks for.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1
fi
echo "Configuring the build in $build"
cmake -S "$here" -B "$build" -G Ninja -DQUELMORA_WERROR="$werror" "${sanitize[@]}" >/dev/null
if [ "$mode" = start ]; then
    # The program and the libraries it links; the tests wait for "test".
    echo "Building the program (the first build takes a few minutes)"
    cmake --build "$build" --target quelmora
else
    echo "Building the program, its tools and its tests (the first build takes a few minutes)"
    cmake --build "$build"
fi

case "$mode" in
    start)
        echo "Starting $build/src/app/quelmora"
        exec "$build/src/app/quelmora"
        ;;
    test)
        cd "$build"
        exec ctest --output-on-failure --timeout 600 -j2
        ;;
    package)
        cd "$build"
        rm -f ./*.deb
        cpack -G DEB >/dev/null
        deb=$(ls ./*.deb)
        # Errors fail the run; warnings and notes are shown.
        lintian --fail-on error --info "$deb"
        echo "$build/${deb#./}"
        ;;
    build) ;;
    *)
        echo "usage: $0 [build|start|test|package]" >&2
        exit 2
        ;;
esac
