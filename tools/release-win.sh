# Sourced by the tools: the release build of the Windows program, in one
# folder configured one way (tools/package, tools/screenshots, tools/bench).
#
#   release_win_build ROOT TARGET...   configures ROOT/build/release-win
#                                      (Release, cross-built, no tests, with
#                                      the benchmarks' one-dialog program)
#                                      and builds the targets
#
# The folder is in RELEASE_WIN_DIR afterwards, and the time the build is of
# in RELEASE_WIN_EPOCH: SOURCE_DATE_EPOCH when it is set, else the time of
# ROOT's last commit (empty outside a git clone: then the link's time). The
# executables' headers carry that time, so every build of a commit makes the
# same bytes.

RELEASE_WIN_DIR=
RELEASE_WIN_EPOCH=

release_win_build() {
    local root=$1
    shift
    RELEASE_WIN_DIR=$root/build/release-win
    RELEASE_WIN_EPOCH=${SOURCE_DATE_EPOCH:-}
    if [ -z "$RELEASE_WIN_EPOCH" ] && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
        RELEASE_WIN_EPOCH=$(git -C "$root" log -1 --format=%ct)
    fi
    if ! [[ "$RELEASE_WIN_EPOCH" =~ ^[0-9]+$ ]]; then
        RELEASE_WIN_EPOCH=
    fi
    cmake -S "$root" -B "$RELEASE_WIN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
        -DQUILLFEN_BENCH=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DQUILLFEN_SOURCE_DATE_EPOCH="$RELEASE_WIN_EPOCH" >/dev/null
    cmake --build "$RELEASE_WIN_DIR" --target "$@" >/dev/null
}
