#!/bin/sh
# Measures what README.md and docs/building.md quote: the wall and CPU time
# of a clean build (what `make run` builds, then the rest) and the size of
# the build folder after each, from the tree it runs in, without the
# compiler cache.
#
#   scripts/measure-build.sh [--jobs N] [--dir DIR] [--tools-only] [--keep]
#
# DIR (default: a new temporary folder) must not exist yet; it is removed
# at the end unless --keep is given. Prints one line per phase (configure,
# tools, full), each "PHASE: W s wall, C s CPU, J jobs, build/ SIZE".
set -eu

jobs=$(nproc)
dir=""
toolsOnly=0
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --tools-only) toolsOnly=1; shift ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure-build: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
if [ -z "$dir" ]; then
    dir=$(mktemp -d)/build
elif [ -e "$dir" ]; then
    echo "measure-build: $dir exists; a clean build needs a new folder" >&2
    exit 2
fi
[ "$keep" = 1 ] || trap 'rm -rf "$dir"' EXIT

# Sets CPU to the CPU seconds (user + system) of this shell's finished
# children so far. `times` goes through a file and `read`: in a pipe or in
# $(...) it would speak for a subshell, which has no children.
cpu() {
    times > "$dir.times"
    { read -r _ _; read -r user system; } < "$dir.times"
    rm -f "$dir.times"
    CPU=$(echo "$user $system" | sed 's/m/ /g; s/s//g' | awk '{ print $1 * 60 + $2 + $3 * 60 + $4 }')
}

size() { du -sh "$dir" | cut -f1; }

# One phase: the command timed, then its line.
phase() {
    name=$1; shift
    start=$(date +%s); cpu; before=$CPU
    "$@" > "$dir.$name.log" 2>&1 || { echo "measure-build: $name failed, see $dir.$name.log" >&2; trap - EXIT; exit 1; }
    rm -f "$dir.$name.log"
    end=$(date +%s); cpu; after=$CPU
    echo "$name: $((end - start)) s wall, $(awk "BEGIN { printf \"%d\", $after - $before }") s CPU, $jobs jobs, build/ $(size)"
}

export CCACHE_DISABLE=1
phase configure cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase tools cmake --build "$dir" -j "$jobs" --target zqx zqx-js zqx-fetch zqx-load zqx-scene zqx-model zqx-heightmap
[ "$toolsOnly" = 1 ] || phase full cmake --build "$dir" -j "$jobs"
