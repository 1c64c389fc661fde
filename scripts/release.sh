#!/usr/bin/env bash
# Builds the release: Lumivo.exe, then the ZIP and the two MSIs in build/windows/release, the
# matching latest.json and the winget and Scoop manifests (the site's address is the
# LUMIVO_SITE_URL cache variable), each printed with its SHA-256. With LUMIVO_SIGN_PFX and
# LUMIVO_SIGN_PASSWORD in the environment the packaged Lumivo.exe and the MSIs are signed; without
# them they are not, and the output says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target release_package
