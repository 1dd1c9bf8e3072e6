#!/bin/bash
# Runs every fuzz target of a fuzz build for a while and fails on any
# finding (crash, sanitizer report, leak, time-out or memory blow-up).
#
#   scripts/fuzz-run.sh [build-folder]   (make fuzz-run FUZZ_SECONDS=60 FUZZ_JOBS=4)
#
# Each target starts from a copy of its seeds in fuzz/corpus/<name> (when
# there are any) and runs FUZZ_SECONDS seconds (default 60); FUZZ_JOBS
# targets (default 1) run at once, each at low priority. A clean verdict
# names the inputs run and their rate. Logs, grown corpora and the inputs
# of findings are left in <build-folder>/fuzz-run; a finding's verdict
# names its log and input there.
#
# The targets make their scratch folders (fuzz/support/FuzzFolder.h) under
# one folder of this run on /dev/shm (ZQX_FUZZ_DIR). A target stopped by a
# finding does not remove its own, so the run does: a target's when it
# ends (the files it had written kept beside its log when it had a finding)
# and the whole of it when the run ends, is interrupted or is stopped.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
out="$build/fuzz-run"
rm -rf "$out"
mkdir -p "$out"

scratch=$(mktemp -d /dev/shm/zqx-fuzz-run-XXXXXX 2>/dev/null || mktemp -d "${TMPDIR:-/tmp}/zqx-fuzz-run-XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
# Interrupted or stopped: the running targets end first (the children of
# each target's shell), then the EXIT trap removes their folders.
# shellcheck disable=SC2317 # run by the traps
stop() {
    trap - INT TERM
    local shell
    : > "$scratch/stopped"
    for shell in $(jobs -p); do pkill -TERM -P "$shell"; done
    wait
    echo "fuzz-run: stopped; what had finished is in $out" >&2
    exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM

# The inputs a target ran, a second of wall time and a second of its CPU
# time (user and system, from <name>.cpu): on a busy machine the first
# falls with the share of the cores the target got, the second does not.
speed() {
    local name=$1 runs wall cpu
    runs=$(grep -a '^Done [0-9]* runs in' "$out/$name.log" | tail -n 1 | awk '{print $2}')
    wall=$(grep -a '^Done [0-9]* runs in' "$out/$name.log" | tail -n 1 | awk '{print $5}')
    cpu=$(awk '{print $1 + $2}' "$out/$name.cpu" 2>/dev/null)
    [ -n "$runs" ] || return 0
    awk -v r="$runs" -v w="$wall" -v c="$cpu" 'BEGIN {
        printf ", %d inputs (%d a second", r, (w > 0 ? r / w : r)
        if (c > 0) printf ", %d a CPU second", r / c
        printf ")" }'
}

# One target; its verdict goes to <name>.verdict.
run_one() {
    local target=$1 name=${1##*/fuzz_}
    local corpus="$out/$name"
    local files="$scratch/$name"
    mkdir -p "$corpus" "$files"
    if [ -d "$here/fuzz/corpus/$name" ]; then cp -r "$here/fuzz/corpus/$name/." "$corpus/"; fi
    local TIMEFORMAT='%U %S'
    # A 16 MB quarantine instead of 256: a page load frees what it allocated,
    # and with the default every allocation got memory last used some
    # thousands of inputs before (out of the caches, often handed back to
    # the system and faulted in again), which took about half of zml_page's
    # time. A use after free is still caught while the block is among the
    # last 16 MB freed: within the input, and some dozens of inputs after.
    if { time ZQX_FUZZ_DIR="$files" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS=suppressions="$here/scripts/lsan.supp" \
        nice "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
            -artifact_prefix="$out/$name-" "$corpus" > "$out/$name.log" 2>&1; } 2> "$out/$name.cpu"; then
        echo "fuzz_$name: clean after ${seconds}s$(speed "$name")" | tee "$out/$name.verdict"
    elif [ -e "$scratch/stopped" ]; then
        echo "fuzz_$name: stopped before its time was up, see $out/$name.log" | tee "$out/$name.verdict"
    else
        local where="log $out/$name.log" input
        for input in "$out/$name"-{crash,leak,timeout,oom,slow-unit}-*; do
            [ -e "$input" ] && where="$where, input $input"
        done
        if [ -n "$(ls -A "$files")" ]; then
            cp -r "$files" "$out/$name-files"
            where="$where, its files $out/$name-files"
        fi
        echo "fuzz_$name: FINDING: $where" | tee "$out/$name.verdict"
    fi
    rm -rf "$files"
}

ran=0
for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    ran=$((ran + 1))
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_one "$target" &
done
wait
if [ "$ran" -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz: run make fuzz first" >&2
    exit 2
fi
if grep -q FINDING "$out"/*.verdict; then
    echo "findings:"
    grep -h FINDING "$out"/*.verdict
    exit 1
fi
exit 0
