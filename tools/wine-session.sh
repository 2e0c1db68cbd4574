# Sourced by the tools: a private Wine session on its own X display.
#
#   wine_session_start DIR   starts Xvfb on a free display and a fresh
#                            WINEPREFIX under DIR; exports DISPLAY,
#                            WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES
#   wine_session_stop        ends that wineserver and that Xvfb, and
#                            removes the prefix
#
# Call wine_session_stop from an EXIT trap so that nothing outlives the
# script.

WINE_SESSION_DIR=
WINE_SESSION_XVFB_PID=

# The bounds of the starts, in seconds: room to spare over the longest seen
# with every core kept busy by another process (README, "How long the tests
# take").
WINE_SESSION_XVFB_SECONDS=60
WINE_SESSION_BOOT_SECONDS=300
WINE_SESSION_REG_SECONDS=120  # wineserver -p, and each wine reg

# wine_session_run SECONDS WHAT COMMAND...: runs a step of the start, quiet,
# and says what failed, or what was still not done after SECONDS.
wine_session_run() {
    local seconds=$1 what=$2 rc=0
    shift 2
    timeout -k 10 "$seconds" "$@" </dev/null >/dev/null 2>&1 || rc=$?
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        echo "$what: not done in $seconds s" >&2
    elif [ "$rc" -ne 0 ]; then
        echo "$what failed (exit status $rc)" >&2
    fi
    return "$rc"
}

wine_session_start() {
    local base=$1
    mkdir -p "$base"
    WINE_SESSION_DIR=$(mktemp -d "$base/wine-session.XXXXXX")
    local displayfile="$WINE_SESSION_DIR/display"
    : >"$displayfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
    WINE_SESSION_XVFB_PID=$!
    # Xvfb writes the display number and a newline once it accepts clients.
    local display= end=$((SECONDS + WINE_SESSION_XVFB_SECONDS))
    while :; do
        if IFS= read -r display <"$displayfile"; then
            break
        fi
        display=
        if ! kill -0 "$WINE_SESSION_XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not start" >&2
            return 1
        fi
        if [ "$SECONDS" -ge "$end" ]; then
            break
        fi
        sleep 0.1
    done
    if ! [[ "$display" =~ ^[0-9]+$ ]]; then
        echo "Xvfb gave no display number in $WINE_SESSION_XVFB_SECONDS s" >&2
        return 1
    fi
    export DISPLAY=":$display"
    export WINEPREFIX="$WINE_SESSION_DIR/prefix"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wine_session_run "$WINE_SESSION_REG_SECONDS" "wineserver -p (the prefix's server started)" wineserver -p || return 1
    # The first Wine program in a new prefix runs "wineboot --init" by itself;
    # an explicit "wineboot -i" on top of it starts a second services.exe, and
    # the two leave RpcSs failing (10 s stalls at every cold start). So the
    # prefix is initialised once, by the loader, and "-u" only waits for it.
    wine_session_run "$WINE_SESSION_BOOT_SECONDS" "wineboot -u (the new prefix made)" wineboot -u || return 1
    # Without a window manager Wine waits 2 s for every closing window to be
    # withdrawn; unmanaged windows close at once.
    wine_session_run "$WINE_SESSION_REG_SECONDS" "wine reg add (unmanaged windows)" \
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f || return 1
    # A program that crashes ends at once, its backtrace on stderr, instead
    # of waiting behind Wine's crash dialog until its time runs out.
    wine_session_run "$WINE_SESSION_REG_SECONDS" "wine reg add (no crash dialog)" \
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
}

wine_session_stop() {
    if [ -n "$WINE_SESSION_DIR" ] && [ -d "$WINE_SESSION_DIR/prefix" ]; then
        WINEPREFIX="$WINE_SESSION_DIR/prefix" timeout 30 wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX="$WINE_SESSION_DIR/prefix" timeout 30 wineserver -w >/dev/null 2>&1 || true
    fi
    if [ -n "$WINE_SESSION_XVFB_PID" ]; then
        kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        WINE_SESSION_XVFB_PID=
    fi
    if [ -n "$WINE_SESSION_DIR" ]; then
        rm -rf "$WINE_SESSION_DIR"
        WINE_SESSION_DIR=
    fi
}
