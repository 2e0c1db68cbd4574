#!/usr/bin/env bash
# Debian's source of a library the builds that compile it themselves (the
# Windows program, the browser edition) take from Debian: the version of its
# -dev package. Fetched once with `apt-get source` into build/PACKAGE and
# unpacked there; prints the unpacked folder (the one holding MARKER).
#
#   tools/debian-source.sh PACKAGE VERSION MARKER
#   tools/debian-source.sh libdeflate 1.14 libdeflate.h
#   tools/debian-source.sh libzstd 1.5.4+dfsg2 lib/zstd.h
#
# VERSION is the upstream part of Debian's version (the .orig tarball's).
# When Debian's sources are not in apt's list, a deb-src entry for them is
# added for the fetch and removed again afterwards. Called by CMake
# (cmake/debian-source.cmake) when the folder is missing, so that a configure
# of any build fetches it.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: tools/debian-source.sh PACKAGE VERSION MARKER" >&2
    exit 2
fi
package=$1
version=$2
marker=$3
cd "$(dirname "$0")/.."
root=$(pwd)
cache=$root/build/$package
source_dir=$cache/$package-$version

if [ -f "$source_dir/$marker" ]; then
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
exec 9>"/tmp/quillfen-debian-source.lock"
if ! flock -w 600 9; then
    echo "tools/debian-source.sh: another fetch holds /tmp/quillfen-debian-source.lock" >&2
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
    (cd "$cache" && timeout 300 apt-get source --download-only "$package" >&2)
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

orig=$(ls "$cache"/"$package"_"$version".orig.tar.* 2>/dev/null | head -n 1)
if [ -z "$orig" ]; then
    echo "tools/debian-source.sh: apt-get source left no ${package}_$version.orig.tar in $cache" >&2
    exit 1
fi
# zstd's .orig tarball is xz-compressed; tar needs xz for it.
case $orig in
*.xz) ensure_packages xz-utils >&2 ;;
esac
unpacked=$(mktemp -d "$cache/unpack.XXXXXX")
tar -xf "$orig" -C "$unpacked"
top=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d | head -n 1)
if [ ! -f "$top/$marker" ]; then
    echo "tools/debian-source.sh: $orig holds no $marker at its top" >&2
    rm -rf "$unpacked"
    exit 1
fi
rm -rf "$source_dir"
mv "$top" "$source_dir"
rm -rf "$unpacked"
echo "$source_dir"
