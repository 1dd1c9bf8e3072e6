#!/bin/sh
# The lines of a zqx log a player cares about (the match's score and end,
# script errors, dialogs), without the loader's file-by-file chatter.
log="$1"
[ -r "$log" ] || exit 0
echo "--- from $log:"
grep -E 'score |game over|Javascript (error|warning|refusal)|dialog [0-9]+ |alert |zqx: ' "$log" | sed -E 's/^[0-9-]+ [0-9:.]+ zqx\[[0-9]+\] //' | tail -n 40
