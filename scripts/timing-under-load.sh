#!/bin/sh
# Runs every test that touches time ROUNDS times in a row while two busy
# loops hold the cores the tests run on, in each tree given (built
# beforehand: `make build`, `make test-asan`). A test that decides by the
# wall clock against a tight figure fails here; the suites must not.
#
#   scripts/timing-under-load.sh [TREE...]          (default: build build-asan)
#
# Settings (environment): ROUNDS (10), CORES (the two cores, "0,1"), JOBS
# (tests at once, 4: as many as `make test` runs on two cores, the
# memory-heavy ones limited by the tree's memory slots), TIMED (a ctest
# regex of the tests; default below), LOG (the ctest log's name in each
# tree, timing-under-load.log: runs of parts of the list side by side on
# other cores each want their own).
set -eu
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-10}
cores=${CORES:-0,1}
jobs=${JOBS:-4}
log=${LOG:-timing-under-load.log}
# The programs whose tests time the engine (frame costs, stops, hangs),
# wait on servers or on the wall clock (signals, trickles, silences),
# measure a thread's CPU (the page work, pictures and the ad client's
# decoding, the chooser's picture), time each call of a sweep, or drive a
# window through Xvfb.
timed=${TIMED:-'HostilePeers|HostileSocial|HostileWebView|HostileGlobals|RuiningValues|PhotoPick|ReaderBounds|HugeValues|GrowingPages|SlowServers|StoppedRuns|QuitSignal|NativeLimits|UnendingValues|ZQXRunTest|GenDataChannel|HttpExchange|JSWatchdog|BindingRules|PageWorkRun|PictureDecodingRun|PageGrowthRun|WorldBounds|QueueFlood|GuestPage|GuestPartitionRun|JSDataChannel|DataChannelSocket|AdNetPictureRead|ZQXAdRun|PublicCookies|LongURLs|PrivateNetwork|FileDoors|RemoteRights|MetaPostFile|AmrRecording|HttpHub|Dialogios|FrameCostLog|ZQXThreadTest|test_window_'}
[ $# -gt 0 ] || set -- build build-asan

busy=""
stop_busy() {
    for pid in $busy; do kill "$pid" 2>/dev/null || true; done
}
trap stop_busy EXIT INT TERM
for _ in 1 2; do
    taskset -c "$cores" sh -c 'while :; do :; done' &
    busy="$busy $!"
done

status=0
for tree in "$@"; do
    [ -f "$tree/CTestTestfile.cmake" ] || { echo "timing-under-load: $tree is not a built tree" >&2; status=1; continue; }
    echo "timing-under-load: $tree, $rounds rounds on cores $cores beside two busy loops"
    start=$(date +%s)
    if ZQX_WINDOW_TESTS=required \
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp \
        taskset -c "$cores" ctest --test-dir "$tree" -R "$timed" -j "$jobs" --output-on-failure \
            --resource-spec-file "$(cd "$tree" && pwd)/tests/test-resources.json" \
            --repeat until-fail:"$rounds" > "$tree/$log" 2>&1; then
        echo "timing-under-load: $tree passed ($(( $(date +%s) - start )) s)"
    else
        echo "timing-under-load: $tree FAILED ($(( $(date +%s) - start )) s): see $tree/$log"
        status=1
    fi
    tail -n 4 "$tree/$log"
done
exit $status
