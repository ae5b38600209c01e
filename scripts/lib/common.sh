# Shared by scripts/run and scripts/test. Sourced, not run.

kelmor_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Debian packages the build needs.
KELMOR_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc
    libsqlite3-dev libmariadb-dev unixodbc-dev
    libgammu-dev
    qt6-translations-l10n    # Qt's own texts (buttons, file dialog) in Chinese
)

kelmor_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever of the given Debian packages is missing.
kelmor_ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    kelmor_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    kelmor_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds into the given directory.
kelmor_build() {
    local build=$1; shift
    cmake -S "$kelmor_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$build" -j "$(nproc)"
}
