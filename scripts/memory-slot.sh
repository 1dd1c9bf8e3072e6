#!/bin/sh
# Runs a test that holds much memory once it holds one of the machine's
# memory slots: a lock on one of SLOTS files in FOLDER, free again when the
# test ends, however it ends. ctest hands out its own run's slots
# (`--resource-spec-file`), so a run alone never waits here; two runs given
# the same folder (ZQX_TEST_MEMORY_SLOTS_DIR, as .ci/run does for the two
# suites side by side) share the slots between them.
#
#   scripts/memory-slot.sh FOLDER SLOTS COMMAND [ARGUMENT...]
set -eu
folder=${ZQX_TEST_MEMORY_SLOTS_DIR:-$1}
slots=$2
shift 2
mkdir -p "$folder"
while :; do
    slot=0
    while [ "$slot" -lt "$slots" ]; do
        exec 9>>"$folder/slot-$slot"
        if flock -n 9; then
            # The test gets no copy of the lock: a child process it leaves
            # behind does not hold the slot.
            status=0
            "$@" 9>&- || status=$?
            # A test a signal ended ends so here too, for ctest to name.
            [ "$status" -le 128 ] || kill -$((status - 128)) $$
            exit "$status"
        fi
        slot=$((slot + 1))
    done
    exec 9>&-
    sleep 1
done
