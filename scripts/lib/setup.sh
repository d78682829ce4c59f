# Sourced by every command: brings a new Debian 12 machine to where it can build and run the project.
# Each step looks first and does nothing when its result is there.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build

say() { printf '%s\n' "$*" >&2; }

fail() {
    say "${0##*/}: $*"
    exit 1
}

# Runs a command and shows its output only when it fails.
quietly() {
    local output
    output=$("$@" 2>&1) || {
        say "$output"
        fail "failed: $*"
    }
}

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

need_packages() {
    local package missing=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    ((EUID == 0)) || command -v sudo >/dev/null || fail "ask an administrator to install: ${missing[*]}"
    say "Installing ${missing[*]}"
    as_root apt-get update -qq >&2 || say "Some package lists could not be updated; trying with those at hand."
    quietly as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# need_source NAME PACKAGE [SHA-256]
# Debian's binary libraries are for Linux, so the upstream source is fetched, from the signed archives that the machine
# already uses, into build/deps/NAME.
need_source() {
    local target=$build/deps/$1 work=$build/deps/download list
    [[ -d $target ]] && return

    say "Fetching the source of $1"
    rm -rf "$work"
    mkdir -p "$work"/{sources,lists/partial,cache,unpacked}
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.{list,sources}; do
        [[ -f $list ]] && grep -q bookworm "$list" || continue
        sed -E -e '/^deb-src /d' -e 's/^deb /deb-src /' -e 's/^Types:.*/Types: deb-src/' "$list" \
            >"$work/sources/${list##*/}"
    done
    local apt=(apt-get -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
        -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")
    # An unrelated archive without sources may fail to update; the download below is what must work.
    "${apt[@]}" update >/dev/null 2>&1 || true
    (cd "$work" && quietly "${apt[@]}" source --download-only "$2")

    local archive
    archive=$(find "$work" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc')
    [[ -z ${3:-} ]] || sha256sum --check --status <<<"$3  $archive" || fail "the $1 archive is not the expected one"
    tar -xf "$archive" -C "$work/unpacked" --strip-components=1 --no-same-owner
    mv "$work/unpacked" "$target"
    rm -rf "$work"
}

need_toolchain() {
    need_packages clang-19 lld-19 llvm-19 g++-mingw-w64-x86-64-posix cmake ninja-build googletest libboost1.81-dev \
        libfmt-dev librsvg2-bin
    mkdir -p "$build/deps/include"
    ln -sfn /usr/include/boost "$build/deps/include/boost"
    ln -sfn /usr/include/fmt "$build/deps/include/fmt"
    need_source jsoncpp libjsoncpp f409856e5920c18d0c2fb85276e24ee607d2a09b5e7d5f0a371368903c275da2
    # For the stand-in lookup server only; any version that Debian 12 offers will do.
    need_source mbedtls mbedtls
}

need_wine() { need_packages wine wine64 iproute2; }

# Chromium and the Node modules that drive it. This needs the network, so it comes before scripts/with-wine.
need_browser() {
    local driver=$root/standins/host/driver modules=$build/node packages=(chromium fonts-dejavu-core)
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
    need_packages "${packages[@]}"
    cmp -s "$driver/package-lock.json" "$modules/installed.json" && return

    say "Installing the Node modules"
    mkdir -p "$modules"
    cp "$driver"/package{,-lock}.json "$modules"
    (cd "$modules" && quietly npm ci --ignore-scripts --no-audit --no-fund --cache "$modules/cache")
    cp "$driver/package-lock.json" "$modules/installed.json"
}

# configure PRESET
configure() {
    need_toolchain
    [[ $1 != fuzz ]] || need_packages libclang-rt-19-dev
    [[ -f $build/$1/build.ninja ]] || quietly cmake -S "$root" --preset "$1"
}

# compile PRESET [TARGET...]
compile() {
    configure "$1"
    say "Building $1"
    cmake --build "$build/$1" ${2:+--target "${@:2}"} >&2
}
