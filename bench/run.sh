#!/usr/bin/env bash
# Lumivo against a bare Win32 window under Wine: start-up, memory, idle CPU and file size, each
# reported as a ratio to the bare program measured in the same run. Not a test: nothing runs it
# automatically and the numbers depend on the machine.
#
# Usage:
#   bench/run.sh                      build Lumivo into $BENCH_BUILD_DIR, then measure
#   bench/run.sh path/to/Lumivo.exe   measure an existing build (its assets/ folder beside it)
#
# Settings (environment):
#   BENCH_RUNS=5             launches of each program; every figure is the median over them
#   BENCH_CPU_SECONDS=60     idle window for the CPU figure (e.g. 10 for a quick run)
#   BENCH_CPU_RUNS=5         how many of the launches also measure CPU (at most BENCH_RUNS)
#   BENCH_BUILD_DIR=/tmp/build-bench   build folder when no executable is given
#
# Every launch: start the program, time until its window is mapped (xdotool), read VmRSS of the
# Windows process 10 s after the start, then count its utime+stime over the idle window.
# The two programs take turns so that cache and machine load affect both alike.
# Wine runs in a private prefix and a private Xvfb display, both made once per script run; the
# wineserver is kept alive across launches so no launch pays for starting it.

set -euo pipefail

runs=${BENCH_RUNS:-5}
cpuSeconds=${BENCH_CPU_SECONDS:-60}
cpuRuns=${BENCH_CPU_RUNS:-5}
buildDir=${BENCH_BUILD_DIR:-/tmp/build-bench}
memoryDelaySeconds=10
windowTimeoutSeconds=60
settleSeconds=${BENCH_SETTLE_SECONDS:-3}
benchDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repoDir=$(dirname "$benchDir")
(( cpuRuns > runs )) && cpuRuns=$runs

work=""
xvfbPid=""
launcherPid=""

cleanup() {
    set +e
    stopLaunch
    if [[ -n "${WINEPREFIX:-}" && -d "${WINEPREFIX:-}" ]]; then wineserver -k 2>/dev/null; fi
    if [[ -n "$xvfbPid" ]]; then kill "$xvfbPid" 2>/dev/null; wait "$xvfbPid" 2>/dev/null; fi
    if [[ -n "$work" ]]; then rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

die() { echo "bench: $*" >&2; exit 1; }
nowNs() { date +%s%N; }
# A sleep that an interrupt cuts short, so the clean-up runs at once.
pause() { sleep "$1" & wait $!; }

# The Windows process running the executable: a process of ours, in our prefix, whose command
# line names the executable. Other people's Wine sessions have other prefixes.
windowsPid() {
    local exeName=$1 pid
    for pid in $(pgrep -u "$(id -u)" -f "$exeName" || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rssKb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

stopLaunch() {
    [[ -n "$launcherPid" ]] || return 0
    local pid=$launcherPid
    launcherPid=""
    if [[ -n "${exePid:-}" ]]; then kill "$exePid" 2>/dev/null || true; fi
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    if [[ -n "${exePid:-}" ]]; then kill -KILL "$exePid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
    exePid=""
    # Wine needs a moment to tidy up after a killed process (its tray icon, its windows); a
    # launch straight after one stalls for about two seconds.
    pause "$settleSeconds"
}

# measure <result prefix> <exe> <window title> <run index> [skip-cpu]: appends one value per metric to
# "$work/<prefix>.<metric>".
measure() {
    local label=$1 exe=$2 title=$3 index=$4 cpu=${5:-}
    local start visible deadline

    start=$(nowNs)
    (cd "$(dirname "$exe")" && exec wine "$exe") >/dev/null 2>&1 &
    launcherPid=$!
    deadline=$((start + windowTimeoutSeconds * 1000000000))
    until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
        kill -0 "$launcherPid" 2>/dev/null || die "$label exited before showing its window"
        (( $(nowNs) < deadline )) || die "$label showed no window within ${windowTimeoutSeconds} s"
        sleep 0.01
    done
    visible=$(nowNs)
    echo $(((visible - start) / 1000000)) >>"$work/$label.startup"

    exePid=$(windowsPid "$(basename "$exe")") || die "no process found for $label"

    pause "$(awk -v s="$start" -v n="$(nowNs)" -v d="$memoryDelaySeconds" \
        'BEGIN { r = d - (n - s) / 1e9; print (r > 0 ? r : 0) }')"
    rssKb "$exePid" >>"$work/$label.memory"

    if [[ "$cpu" != skip-cpu ]] && (( index <= cpuRuns )); then
        local before after
        before=$(cpuTicks "$exePid")
        pause "$cpuSeconds"
        after=$(cpuTicks "$exePid")
        echo $(((after - before) * 1000 / $(getconf CLK_TCK))) >>"$work/$label.cpu"
    fi
    stopLaunch
    echo "bench: $label run $index: start-up $(tail -1 "$work/$label.startup") ms," \
        "VmRSS $(tail -1 "$work/$label.memory") KiB" >&2
}

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

for tool in wine wineboot wineserver Xvfb xdotool x86_64-w64-mingw32-g++-posix; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done

if [[ $# -ge 1 ]]; then
    lumivoExe=$(realpath "$1")
else
    echo "bench: building Lumivo in $buildDir" >&2
    (cd "$repoDir" && cmake --preset windows -B "$buildDir" >/dev/null &&
        cmake --build "$buildDir" -j2 --target Lumivo >/dev/null) || die "build failed"
    lumivoExe=$buildDir/src/app/Lumivo.exe
fi
[[ -f "$lumivoExe" ]] || die "$lumivoExe not found"

work=$(mktemp -d /tmp/lumivo-bench.XXXXXX)
bareExe=$work/bare/LumivoBenchBare.exe
mkdir -p "$work/bare"
x86_64-w64-mingw32-g++-posix -O2 -static -municode -mwindows -o "$bareExe" \
    "$benchDir/bare_window.cpp" || die "bare window program did not build"

display=""
for n in $(seq 140 199); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || die "no free X display number"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfbPid=$!
export DISPLAY=":$display"
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
xwininfo -root >/dev/null 2>&1 || die "Xvfb did not start on $DISPLAY"

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
echo "bench: preparing a Wine prefix in $WINEPREFIX" >&2
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1 || die "wineboot failed"

settingsDir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Lumivo"
mkdir -p "$settingsDir"
printf '{\n    "onboarding_seen": true\n}\n' >"$settingsDir/settings.json"

# Untimed launches first: the first start in a new prefix pays for one-off set-up work in Wine.
echo "bench: warm-up launches" >&2
measure warmup-bare "$bareExe" LumivoBenchBare 0 skip-cpu
measure warmup-lumivo "$lumivoExe" Lumivo 0 skip-cpu

for i in $(seq "$runs"); do
    echo "bench: run $i of $runs" >&2
    measure bare "$bareExe" LumivoBenchBare "$i"
    measure lumivo "$lumivoExe" Lumivo "$i"
done
stat -c %s "$bareExe" >"$work/bare.size"
stat -c %s "$lumivoExe" >"$work/lumivo.size"

row() {
    local metric=$1 key=$2 unit=$3 target=$4 base lumivo ratio verdict
    base=$(median "$work/bare.$key")
    lumivo=$(median "$work/lumivo.$key")
    ratio=$(awk -v b="$base" -v l="$lumivo" 'BEGIN { if (b > 0) printf "%.2f", l / b; else print "n/a" }')
    verdict="-"
    if [[ "$target" != "-" ]]; then
        verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r == "n/a" ? "n/a" : r <= t ? "met" : "missed") }')
        target="<= ${target}x"
    fi
    printf '%-22s %14s %14s %7s  %-8s %s\n' "$metric" "$base $unit" "$lumivo $unit" "$ratio" \
        "$target" "$verdict"
}

echo
echo "Lumivo vs bare Win32 window, medians of $runs runs ($cpuRuns for CPU) under $(wine --version 2>/dev/null)"
printf '%-22s %14s %14s %7s  %-8s %s\n' metric baseline Lumivo ratio target result
row "start-up" startup ms 1.3
row "memory (VmRSS @ ${memoryDelaySeconds}s)" memory KiB 1.3
row "CPU over ${cpuSeconds}s idle" cpu ms 2
row "file size" size B -
