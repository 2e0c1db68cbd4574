# Sourced by the tools: installs the Debian packages the build needs.

# ensure_packages PACKAGE...: installs those that are not installed yet,
# running apt-get update once first, one install on the machine at a time;
# uses sudo unless run as root.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    # One install at a time: tools/reproduce packs two clones side by side.
    (
        if ! flock -w 900 9; then
            echo "ensure_packages: another install holds /tmp/quillfen-packages.lock" >&2
            exit 1
        fi
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    ) 9>/tmp/quillfen-packages.lock
}
