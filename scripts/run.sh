#!/usr/bin/env bash
# Builds Lumivo for Windows and starts it under Wine, on this display or on a private Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"
source "$root/scripts/wine_env.sh"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Lumivo

XVFB_PID=""
trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_private_xvfb
    echo "No display: Lumivo runs on the private Xvfb display $DISPLAY"
fi
wine "$root/build/windows/src/app/Lumivo.exe"
