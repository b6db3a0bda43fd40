# Shared by play.sh, test.sh and CI: install what is missing, then configure and build.
# Sourced, not run.

DUNSMARROW_PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-multimedia-dev \
libsqlcipher-dev sqlcipher libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb ccache"

install_missing_packages() {
    local missing=()
    local pkg
    for pkg in $DUNSMARROW_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure_and_build <build-dir> [cmake options...]
configure_and_build() {
    local dir="$1"
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        local unity=()
        # A fresh build of everything (CI) compiles the files in batches: much quicker on two
        # cores than one compiler run per file.
        if [ "${DUNSMARROW_UNITY:-0}" = 1 ]; then
            unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
        fi
        cmake -S . -B "$dir" -G Ninja "${unity[@]}" "$@"
    fi
    cmake --build "$dir"
}

# Two cores on CI; more where the machine has them.
build_jobs() {
    nproc 2>/dev/null || echo 2
}
