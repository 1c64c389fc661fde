#!/usr/bin/env bash
# Installs, with apt, whatever the build and the tests need and this machine lacks. Safe to rerun.
set -euo pipefail

packages=(
    cmake make g++ ccache python3
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev nlohmann-json3-dev libssl-dev zlib1g-dev
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
    wine wine64 xvfb xdotool x11-utils
    python3-jsonschema python3-yaml osslsigncode openssl msitools wixl
    # Faces with Japanese, Chinese and Korean glyphs, as Windows ships its own; DejaVu Sans, which
    # Wine's packages bring, has the Arabic ones.
    fonts-wqy-microhei fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
