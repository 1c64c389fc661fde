# Sourced by the run and test scripts: a quiet Wine and, when there is no display, a private Xvfb.
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompts: Lumivo needs neither. No menu entries on the Linux desktop for the
# shortcuts an installer writes: winemenubuilder would also outlive the installer.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}"

# Starts Xvfb on the first free display and exports DISPLAY; sets XVFB_PID.
start_private_xvfb() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
}
