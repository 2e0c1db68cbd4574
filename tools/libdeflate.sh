#!/usr/bin/env bash
# Debian's source of libdeflate, the version of its libdeflate-dev, for the
# builds that compile it themselves (the Windows program, the browser
# edition). Fetched once with `apt-get source` into build/libdeflate and
# unpacked there; prints the unpacked folder (the one holding libdeflate.h
# and lib/).
#
#   tools/libdeflate.sh            fetches if need be, prints the folder
#
# When Debian's sources are not in apt's list, a deb-src entry for them is
# added for the fetch and removed again afterwards. Called by CMake
# (cmake/libdeflate.cmake) when the folder is missing, so that a configure
# of any build fetches it.
set -euo pipefail

version=1.14
cd "$(dirname "$0")/.."
root=$(pwd)
cache=$root/build/libdeflate
source_dir=$cache/libdeflate-$version

if [ -f "$source_dir/libdeflate.h" ]; then
    echo "$source_dir"
    exit 0
fi

. "$root/tools/packages.sh"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

mkdir -p "$cache"
# One fetch at a time on this machine: the deb-src entry and apt's lists
# are shared by every build.
exec 9>"/tmp/quillfen-libdeflate-source.lock"
if ! flock -w 600 9; then
    echo "tools/libdeflate.sh: another fetch holds /tmp/quillfen-libdeflate-source.lock" >&2
    exit 1
fi

entry=/etc/apt/sources.list.d/quillfen-debian-src.sources
added=0
remove_entry() {
    if [ "$added" -eq 1 ]; then
        "${sudo[@]}" rm -f "$entry"
    fi
}
trap remove_entry EXIT

fetch() {
    (cd "$cache" && timeout 300 apt-get source --download-only libdeflate >&2)
}

if ! fetch 2>/dev/null; then
    if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        "${sudo[@]}" tee "$entry" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        added=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive timeout 300 apt-get update -q >&2
    fetch
fi

orig=$(ls "$cache"/libdeflate_"$version".orig.tar.* 2>/dev/null | head -n 1)
if [ -z "$orig" ]; then
    echo "tools/libdeflate.sh: apt-get source left no libdeflate_$version.orig.tar in $cache" >&2
    exit 1
fi
unpacked=$(mktemp -d "$cache/unpack.XXXXXX")
tar -xf "$orig" -C "$unpacked"
top=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d | head -n 1)
if [ ! -f "$top/libdeflate.h" ]; then
    echo "tools/libdeflate.sh: $orig holds no libdeflate.h at its top" >&2
    rm -rf "$unpacked"
    exit 1
fi
rm -rf "$source_dir"
mv "$top" "$source_dir"
rm -rf "$unpacked"
echo "$source_dir"
