#!/usr/bin/env bash
# Lumivo against a bare Win32 window under Wine: start-up, memory, CPU and file size, each
# reported as a ratio to the bare program measured in the same run. Not a test: nothing runs it
# automatically and the numbers depend on the machine.
#
# Usage:
#   bench/run.sh              build Lumivo and the simulated-hour driver into $BENCH_BUILD_DIR
#   bench/run.sh BUILD_DIR    measure an existing windows-preset build folder (after
#                             `cmake --build BUILD_DIR --target Lumivo bench_simulated_hour`)
#
# Settings (environment):
#   BENCH_RUNS=5             launches of each program; every figure is the median over them
#   BENCH_CPU_SECONDS=60     length of each CPU window (e.g. 10 for a quick run)
#   BENCH_CPU_RUNS=5         how many of the launches also measure CPU (at most BENCH_RUNS)
#   BENCH_BUILD_DIR=/tmp/build-bench   build folder when none is given
#   BENCH_RULES=0            1: Lumivo runs with all three rules on, watching but never holding
#                            (a schedule with no days, a program that never runs, thresholds
#                            that are never crossed), to measure what watching costs
#
# Every launch: start the program, time until its window is mapped (xdotool), and read its
# working set (VmRSS) and private bytes (Private_Dirty in smaps_rollup) 10 s after the start.
# On CPU launches, the bare program idles with its one-second timer for one window; Lumivo is
# hidden to the tray (its page timer still running) for one window, then switched on with
# Ctrl+Shift+A at a 5-second nudge interval for another, and switched off again.
# Tray launches: both programs start hidden (--tray) and are never shown until their memory is
# read 10 s after the start (and, on CPU launches, their CPU over one window); then they are asked
# to show, as a second copy of Lumivo asks, and the time from that request to the first frame
# (the window visible and nothing in it waiting for WM_PAINT) is the show-to-frame figure.
# Memory after an hour: bench_simulated_hour runs Lumivo's real window, tray, page and engine
# through one hour of use on a manual clock (see bench/simulated_hour.cpp), then holds still
# while its memory is read: once with the window shown, once after it went to the tray.
# The programs take turns so that cache and machine load affect both alike. Wine runs in a
# private prefix and a private Xvfb display, both made once per script run; the wineserver is
# kept alive across launches so no launch pays for starting it.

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

# Nanoseconds on a CPU, all threads: the scheduler's own count, far finer than the 10 ms ticks of
# utime and stime, which an idle minute barely reaches.
cpuNs() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
rssKb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Pages this process wrote and shares with no one. (Private_Clean is left out: it counts a DLL's
# untouched pages as private whenever no other process happens to map that DLL.)
privateKb() { awk '/^Private_Dirty:/ { print $2 }' "/proc/$1/smaps_rollup"; }

# readMemory <pid> <result prefix>: appends the working set and the private bytes.
readMemory() {
    rssKb "$1" >>"$work/$2.rss"
    privateKb "$1" >>"$work/$2.private"
}

# cpuOver <pid> <result file>: the process's CPU time over one window, in ms.
cpuOver() {
    local before after
    before=$(cpuNs "$1")
    pause "$cpuSeconds"
    after=$(cpuNs "$1")
    awk -v b="$before" -v a="$after" 'BEGIN { printf "%.1f\n", (a - b) / 1e6 }' >>"$work/$2"
}

remote() { wine "$remoteExe" "$1" >/dev/null 2>&1 || die "lumivo_remote $1 failed"; }

historyCount() {
    python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["sessions"]))' \
        "$dataDir/analytics.json" 2>/dev/null || echo 0
}

# Lumivo hidden to the tray, then on at a 5-second nudge, then off; the history must have
# gained the session, or the keystroke did not reach it.
measureLumivoCpu() {
    local pid=$1 sessionsBefore
    remote hide
    pause 3  # Wine's hide without a window manager
    cpuOver "$pid" lumivo.cpuHidden
    sessionsBefore=$(historyCount)
    remote hotkey
    pause 1
    cpuOver "$pid" lumivo.cpuSession
    remote hotkey
    for _ in $(seq 50); do (($(historyCount) > sessionsBefore)) && return 0; sleep 0.1; done
    die "the hotkey did not start and end a session (history did not grow)"
}

# measureTray <result prefix> <exe> <window class> <run index>: a launch hidden in the tray, as
# described above; appends to "$work/<prefix>-tray.<metric>" and "$work/<prefix>.showFrame".
measureTray() {
    local label=$1 exe=$2 windowClass=$3 index=$4 start
    start=$(nowNs)
    (cd "$(dirname "$exe")" && exec wine "$exe" --tray) >/dev/null 2>&1 &
    launcherPid=$!
    wine "$remoteExe" wait "$windowClass" >/dev/null 2>&1 || die "$label made no window in the tray"
    exePid=$(windowsPid "$(basename "$exe")") || die "no process found for $label in the tray"
    pause "$(awk -v s="$start" -v n="$(nowNs)" -v d="$memoryDelaySeconds" \
        'BEGIN { r = d - (n - s) / 1e9; print (r > 0 ? r : 0) }')"
    readMemory "$exePid" "$label-tray"
    if (( index <= cpuRuns )); then cpuOver "$exePid" "$label-tray.cpu"; fi
    wine "$remoteExe" show "$windowClass" 2>/dev/null >>"$work/$label.showFrame" ||
        die "$label did not show its first frame"
    stopLaunch
    echo "bench: $label in the tray run $index: working set $(tail -1 "$work/$label-tray.rss") KiB," \
        "private $(tail -1 "$work/$label-tray.private") KiB, show to first frame" \
        "$(tail -1 "$work/$label.showFrame") ms" >&2
}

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

# measure <result prefix> <exe> <window title> <run index> [skip-cpu]: appends one value per
# metric to "$work/<prefix>.<metric>".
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
    readMemory "$exePid" "$label"

    if [[ "$cpu" != skip-cpu ]] && (( index <= cpuRuns )); then
        if [[ $label == lumivo ]]; then measureLumivoCpu "$exePid"; else cpuOver "$exePid" "$label.cpu"; fi
    fi
    stopLaunch
    echo "bench: $label run $index: start-up $(tail -1 "$work/$label.startup") ms," \
        "working set $(tail -1 "$work/$label.rss") KiB, private $(tail -1 "$work/$label.private") KiB" >&2
}

# measureHour <result prefix> <run index> [--end-hidden]: the simulated hour, then its memory.
measureHour() {
    local label=$1 index=$2 output=$work/hour.out deadline
    : >"$output"
    (cd "$(dirname "$hourExe")" && exec wine "$hourExe" ${3:-}) >"$output" 2>/dev/null &
    launcherPid=$!
    deadline=$(($(nowNs) + 600 * 1000000000))
    until grep -q '^ready' "$output"; do
        kill -0 "$launcherPid" 2>/dev/null || die "the simulated hour ended early"
        (( $(nowNs) < deadline )) || die "the simulated hour took over 10 minutes"
        sleep 0.2
    done
    exePid=$(windowsPid "$(basename "$hourExe")") || die "no process found for the simulated hour"
    readMemory "$exePid" "$label"
    stopLaunch
    echo "bench: simulated hour $index${3:+ ($3)}: working set $(tail -1 "$work/$label.rss") KiB," \
        "private $(tail -1 "$work/$label.private") KiB" >&2
}

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

for tool in wine wineboot wineserver Xvfb xdotool x86_64-w64-mingw32-g++-posix; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done

if [[ $# -ge 1 ]]; then
    buildDir=$(realpath "$1")
else
    echo "bench: building Lumivo in $buildDir" >&2
    (cd "$repoDir" && cmake --preset windows -B "$buildDir" >/dev/null &&
        cmake --build "$buildDir" -j2 --target Lumivo bench_simulated_hour >/dev/null) ||
        die "build failed"
fi
lumivoExe=$buildDir/src/app/Lumivo.exe
hourExe=$buildDir/bench/bench_simulated_hour.exe
[[ -f "$lumivoExe" ]] || die "$lumivoExe not found"
[[ -f "$hourExe" ]] || die "$hourExe not found"
# A file written moments ago is still dirty in the page cache, and its mapped pages count as
# private bytes until the kernel writes them out: a fresh build would look 2 MB bigger.
sync

work=$(mktemp -d /tmp/lumivo-bench.XXXXXX)
bareExe=$work/bare/LumivoBenchBare.exe
mkdir -p "$work/bare"
x86_64-w64-mingw32-g++-posix -O2 -static -municode -mwindows -o "$bareExe" \
    "$benchDir/bare_window.cpp" || die "bare window program did not build"
remoteExe=$work/lumivo_remote.exe
x86_64-w64-mingw32-g++-posix -O2 -static -municode -o "$remoteExe" \
    -I "$repoDir/tests" "$benchDir/lumivo_remote.cpp" || die "lumivo_remote did not build"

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

dataDir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Lumivo"
mkdir -p "$dataDir"
if [[ "${BENCH_RULES:-0}" == 1 ]]; then
    cat >"$dataDir/settings.json" <<'JSON'
{
    "onboarding_seen": true,
    "interval_seconds": 5,
    "rule_schedule_enabled": true,
    "rule_schedule_days": [],
    "rule_apps_enabled": true,
    "rule_apps": ["lumivo-bench-never-runs.exe"],
    "rule_activity_enabled": true,
    "rule_activity_network_kbps": 10000000,
    "rule_activity_cpu_percent": 100
}
JSON
else
    printf '{\n    "onboarding_seen": true,\n    "interval_seconds": 5\n}\n' >"$dataDir/settings.json"
fi

# Untimed launches first: a new prefix keeps setting itself up for a while after wineboot, and
# in that time launches stall for about 10 s; two rounds of both programs outlast it.
echo "bench: warm-up launches" >&2
for round in 1 2; do
    measure warmup-bare "$bareExe" LumivoBenchBare "$round" skip-cpu
    measure warmup-lumivo "$lumivoExe" Lumivo "$round" skip-cpu
done

for i in $(seq "$runs"); do
    echo "bench: run $i of $runs" >&2
    measure bare "$bareExe" LumivoBenchBare "$i"
    measure lumivo "$lumivoExe" Lumivo "$i"
    measureTray bare "$bareExe" LumivoBenchBareWindow "$i"
    measureTray lumivo "$lumivoExe" LumivoMainWindow "$i"
    measureHour hour "$i"
    measureHour hour-tray "$i" --end-hidden
done
stat -c %s "$bareExe" >"$work/bare.size"
stat -c %s "$lumivoExe" >"$work/lumivo.size"

# row <metric> <baseline file> <Lumivo file> <unit> <target ratio or ->
row() {
    local metric=$1 base lumivo ratio verdict target=$5 unit=$4
    base=$(median "$work/$2")
    lumivo=$(median "$work/$3")
    ratio=$(awk -v b="$base" -v l="$lumivo" 'BEGIN { if (b > 0) printf "%.2f", l / b; else print "n/a" }')
    verdict="-"
    if [[ "$target" != "-" ]]; then
        verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r == "n/a" ? "n/a" : r <= t ? "met" : "missed") }')
        target="<= ${target}x"
    fi
    printf '%-38s %14s %14s %7s  %-8s %s\n' "$metric" "$base $unit" "$lumivo $unit" "$ratio" \
        "$target" "$verdict"
}

echo
echo "Lumivo vs bare Win32 window, medians of $runs runs ($cpuRuns for CPU) under $(wine --version 2>/dev/null)"
printf '%-38s %14s %14s %7s  %-8s %s\n' metric baseline Lumivo ratio target result
row "start-up" bare.startup lumivo.startup ms 1.3
row "show to first frame, from the tray" bare.showFrame lumivo.showFrame ms -
row "working set @ ${memoryDelaySeconds}s, shown" bare.rss lumivo.rss KiB -
row "private bytes @ ${memoryDelaySeconds}s, shown" bare.private lumivo.private KiB 2
row "working set @ ${memoryDelaySeconds}s, tray" bare-tray.rss lumivo-tray.rss KiB 1.3
row "private bytes @ ${memoryDelaySeconds}s, tray" bare-tray.private lumivo-tray.private KiB 1.5
row "working set, simulated hour, shown" bare.rss hour.rss KiB -
row "private bytes, simulated hour, shown" bare.private hour.private KiB 2
row "working set, simulated hour, tray" bare-tray.rss hour-tray.rss KiB 1.3
row "private bytes, simulated hour, tray" bare-tray.private hour-tray.private KiB 1.5
row "CPU over ${cpuSeconds}s, tray from start" bare-tray.cpu lumivo-tray.cpu ms 1.1
row "CPU over ${cpuSeconds}s, hidden after shown" bare.cpu lumivo.cpuHidden ms 1.1
row "CPU over ${cpuSeconds}s, session on at 5 s" bare.cpu lumivo.cpuSession ms -
row "file size" bare.size lumivo.size B -
