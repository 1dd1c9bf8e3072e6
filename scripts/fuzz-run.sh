#!/bin/sh
# Runs every fuzz target of a fuzz build for a while and fails on any
# finding (crash, sanitizer report, leak, time-out or memory blow-up).
#
#   scripts/fuzz-run.sh [build-folder]      (make fuzz-run FUZZ_SECONDS=60)
#
# Each target starts from a copy of its seeds in fuzz/corpus/<name> (when
# there are any) and runs FUZZ_SECONDS seconds (default 60). Logs, grown
# corpora and the inputs of findings are left in <build-folder>/fuzz-run.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
out="$build/fuzz-run"
rm -rf "$out"
mkdir -p "$out"
found=0
ran=0
for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    corpus="$out/$name"
    mkdir -p "$corpus"
    if [ -d "$here/fuzz/corpus/$name" ]; then cp -r "$here/fuzz/corpus/$name/." "$corpus/"; fi
    ran=$((ran + 1))
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS=suppressions="$here/scripts/lsan.supp" \
        "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
            -artifact_prefix="$out/$name-" "$corpus" > "$out/$name.log" 2>&1; then
        echo "fuzz_$name: clean after ${seconds}s"
    else
        echo "fuzz_$name: FINDING, see $out/$name.log"
        found=1
    fi
done
if [ "$ran" -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz: run make fuzz first" >&2
    exit 2
fi
exit $found
