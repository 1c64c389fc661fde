#!/usr/bin/env bash
# Runs each fuzz target for SECONDS (default 60) on its seed corpus plus what earlier runs found.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 14400 zip_reader_fuzzer
# FUZZ_JOBS targets run at a time (default 1). New inputs go to build/fuzz/corpus/<target>,
# inputs that break a reader to build/fuzz/findings/<target>, each run's log to build/fuzz/logs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-1}

"$root/scripts/deps.sh"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in tests/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

out="$root/build/fuzz"
# The staging target writes and removes files at every run: in memory where the system has it.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
run_one() {
    local target=$1
    local corpus="$out/corpus/$target" findings="$out/findings/$target"
    mkdir -p "$corpus" "$findings" "$out/logs"
    local dict=()
    [ -f "tests/fuzz/dictionaries/$target.dict" ] && dict=("-dict=$root/tests/fuzz/dictionaries/$target.dict")
    # New inputs land in the first folder only: the seed corpus in the repository stays as it is.
    "$out/tests/fuzz/$target" "$corpus" "$root/tests/fuzz/corpus/$target" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$out/logs/$target.log" 2>&1 || true
    echo "$target: $(grep -E '^#[0-9]+' "$out/logs/$target.log" | tail -1)"
}
export -f run_one
export out seconds root
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

found=$(find "$out/findings" -type f | sort)
if [ -n "$found" ]; then
    echo "Inputs that broke a reader (see build/fuzz/logs for the reports):"
    echo "$found"
    exit 1
fi
echo "No findings. Saved under $out/findings when there are."
