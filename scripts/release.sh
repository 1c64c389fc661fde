#!/usr/bin/env bash
# Builds the release: Lumivo.exe, then the ZIP in build/windows/release with its SHA-256 and the
# matching latest.json (the site's address is the LUMIVO_SITE_URL cache variable).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target release_package
