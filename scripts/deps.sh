# Shared by scripts/run and scripts/test: installs the Debian packages a script needs,
# and only those that are missing, so a warm machine starts at once.
# Usage (sourced): ensure_packages pkg1 pkg2 ...

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What every build needs: the toolchain (with a compiler cache), Qt 6 Widgets, libpng and fonts
# for the window.
BUILD_PACKAGES=(build-essential cmake pkg-config ccache qt6-base-dev libgl-dev libpng-dev zlib1g-dev
                fonts-dejavu-core)
# The cache keys on paths relative to the checkout, so every clone of the tree shares it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# What the Debian package needs: dpkg-shlibdeps to derive its dependencies, and `file`, which
# CPack uses to find the programs to run it on.
PACKAGE_PACKAGES=(dpkg-dev file)
# What the tests and benchmarks add: GoogleTest, Google Benchmark, OpenSSL, zlib and b3sum (for
# BLAKE3) as reference oracles, an X server with a window manager and X tools for the end-to-end
# tests, the validators of the desktop entry and the AppStream metadata, clang-format for the
# layout test, and the packaging tools with Debian's package checker lintian for the package test.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libssl-dev b3sum xvfb openbox xdotool
               imagemagick xclip x11-utils desktop-file-utils appstream clang-format lintian
               "${PACKAGE_PACKAGES[@]}")
# What the Windows build adds (scripts/test-windows): MinGW-w64's -posix compilers (their C++
# library has std::thread), zlib and libgcrypt built for MinGW as the tests' reference oracles,
# GoogleTest's sources to build it with the tests, Wine to run them, and NSIS for the installer.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libgcrypt-mingw-w64-dev googletest
                  wine wine64 xvfb openbox x11-utils xdotool nsis)
# What the Windows program's packaging adds (scripts/package-windows), and its window and
# installer tests add under Wine: the X tools that drive and read the window, and the faces Wine
# stands in with for the program's missing fonts, found by fontconfig for the font change the
# window tests make too.
WINDOWS_PACKAGE_PACKAGES=(nsis zip)
WINDOWS_WINDOW_TEST_PACKAGES=(xclip imagemagick fontconfig fonts-dejavu-core
                              "${WINDOWS_PACKAGE_PACKAGES[@]}")
