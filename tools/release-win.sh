# Sourced by the tools: the release build of the Windows program, in one
# folder configured one way (tools/package, tools/screenshots, tools/bench).
#
#   release_win_build ROOT TARGET...   configures ROOT/build/release-win
#                                      (Release, cross-built, no tests, with
#                                      the benchmarks' one-dialog program)
#                                      and builds the targets
#
# The folder is in RELEASE_WIN_DIR afterwards.

RELEASE_WIN_DIR=

release_win_build() {
    local root=$1
    shift
    RELEASE_WIN_DIR=$root/build/release-win
    cmake -S "$root" -B "$RELEASE_WIN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
        -DQUILLFEN_BENCH=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$RELEASE_WIN_DIR" --target "$@" >/dev/null
}
