#!/bin/sh
# Compiles library sources one by one in a tree with the unity build off
# (ZQX_UNITY_BUILD=OFF), so that a file which compiles only beside the
# other files of its batch (an include, a `using` or a helper it takes from
# a neighbour) fails here instead of hiding.
#
#   check-file-by-file.sh BUILD_DIR [BASE]
#
# With BASE (a git revision) only the library .cpp files changed since
# BASE's common ancestor with HEAD (committed or not) are compiled, plus
# those that include a changed header by name: the files a change can
# break, seconds to minutes of work. With BASE "all", every target of the
# tree is built. The caller configures BUILD_DIR (see the Makefile's
# check-file-by-file).
set -eu
build=$1
base=${2:-main}
jobs=${JOBS:-$(nproc)}
root=$(pwd)

if [ "$base" = all ]; then
    exec ninja -C "$build" -j "$jobs"
fi

if ! since=$(git merge-base "$base" HEAD 2>/dev/null); then
    echo "check-file-by-file: no common ancestor of $base and HEAD (name another with BASE=, or BASE=all)" >&2
    exit 2
fi
changed=$(git diff --name-only --diff-filter=AMR "$since" --)
untracked=$(git ls-files --others --exclude-standard)
sources=""
for file in $changed $untracked; do
    case "$file" in
    *.cpp) sources="$sources $file" ;;
    *.h)
        # Library files that include the header by name.
        name=$(basename "$file")
        sources="$sources $(git grep -l -F "#include \"$name\"" -- '*.cpp' || true)"
        ;;
    esac
done

# Only the files the tree compiles one by one: the libraries', the tools'
# and the test support libraries' (test files are compiled in groups, so
# the tree does not name them as inputs).
targets=""
# shellcheck disable=SC2086 # one word a file name
for file in $(printf '%s\n' $sources | sort -u); do
    [ -f "$file" ] || continue
    if grep -qF " $root/$file" "$build/build.ninja"; then
        targets="$targets $root/$file^"
    fi
done
if [ -z "$targets" ]; then
    echo "check-file-by-file: no library file changed since $base"
    exit 0
fi
echo "check-file-by-file: $(echo "$targets" | wc -w) library files, one by one"
# shellcheck disable=SC2086 # one word a target
ninja -C "$build" -j "$jobs" $targets
