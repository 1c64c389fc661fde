#!/usr/bin/env bash
# Builds the presets and runs every test: the core natively under the sanitizers, every fuzz
# corpus replayed, then the core and the Win32 suites under Wine in a private prefix, display and
# user profile.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"
source "$root/scripts/wine_env.sh"
# The suites read Lumivo's English texts: Wine's display language follows the host's locale,
# which must not be the tester's own.
export LC_ALL=C.UTF-8
jobs=$(nproc)

work=$(mktemp -d /tmp/lumivo-test.XXXXXX)
export WINEPREFIX="$work/wineprefix"
export USERPROFILE="$work/profile"
mkdir -p "$USERPROFILE"
XVFB_PID=""
SERVER_PID=""
TINY_TEMP=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$TINY_TEMP" ] && umount -l "$TINY_TEMP" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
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

# Every fuzz corpus replayed once under the sanitizers: an input that once broke a reader stays
# a test. scripts/fuzz.sh is what looks for new ones.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
wait "$wineboot_pid" || { cat "$work/wineboot.log"; exit 1; }
# One Wine server for every suite: when the last program of a suite ends, the server would shut
# down, and the first program of the next can race that shutdown (it fails to start, or a server
# started anew holds on to a test's output pipes until it times out). cleanup() ends it.
wineserver -p

# The loopback web site of the update and crash-report tests; only ctest learns its port.
python3 "$root/tests/server/lumivo_test_server.py" --port-file "$work/server-port" &
SERVER_PID=$!
for _ in $(seq 100); do
    [ -s "$work/server-port" ] && break
    sleep 0.1
done
[ -s "$work/server-port" ] || { echo "The test server did not start" >&2; exit 1; }

# A temporary folder too small for an update package, for the tests of a full disk. Mounting
# needs root; without it those tests skip.
tiny_temp_windows=""
mkdir -p "$work/tiny-temp"
if mount -t tmpfs -o size=256k tmpfs "$work/tiny-temp" 2>/dev/null; then
    TINY_TEMP="$work/tiny-temp"
    tiny_temp_windows=$(winepath -w "$TINY_TEMP" 2>/dev/null) || tiny_temp_windows=""
fi

LUMIVO_TEST_SERVER_PORT=$(cat "$work/server-port") LUMIVO_TEST_TINY_TEMP="$tiny_temp_windows" \
    ctest --preset windows
