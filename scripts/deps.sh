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
# What the tests and benchmarks add: GoogleTest, Google Benchmark, OpenSSL and zlib as reference
# oracles, an X server with a window manager and X tools for the end-to-end tests, the validators
# of the desktop entry and the AppStream metadata, clang-format for the layout test, and the
# packaging tools for the package test.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libssl-dev xvfb openbox xdotool
               imagemagick xclip x11-utils desktop-file-utils appstream clang-format
               "${PACKAGE_PACKAGES[@]}")
# The Windows build: the MinGW-w64 cross compilers (the -posix ones, whose C++ library has
# std::thread), Wine to run its tests, the GoogleTest sources to build them with, NSIS and zip
# for the installer and the bare program.
WINDOWS_BUILD_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ccache)
WINDOWS_PACKAGE_PACKAGES=(nsis zip)
WINDOWS_TEST_PACKAGES=(wine wine64 googletest xvfb openbox xdotool xclip imagemagick x11-utils
                       "${WINDOWS_PACKAGE_PACKAGES[@]}")
