#!/usr/bin/env bash
# Builds both presets and runs every test: the core natively under the sanitizers, then the core
# and the Win32 suites under Wine in a private prefix, display and user profile.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"
source "$root/scripts/wine_env.sh"
jobs=$(nproc)

work=$(mktemp -d /tmp/lumivo-test.XXXXXX)
export WINEPREFIX="$work/wineprefix"
export USERPROFILE="$work/profile"
mkdir -p "$USERPROFILE"
XVFB_PID=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
start_private_xvfb

# The prefix is created while the native suite builds and runs.
wineboot --init >"$work/wineboot.log" 2>&1 &
wineboot_pid=$!

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
wait "$wineboot_pid" || { cat "$work/wineboot.log"; exit 1; }
ctest --preset windows
