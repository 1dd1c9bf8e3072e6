#!/bin/sh
# Prints, for each tree given, a short account of the tests its last ctest
# run failed: each failed program, the test case and file:line of its first
# failure (or sanitizer report) with the lines that say what was expected,
# and the names of its other failed cases. A CI log shows only a part of
# the suites' output; this comes last so that the part holds it.
#
#   scripts/failed-tests.sh TREE...
for tree in "$@"; do
    log="$tree/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || continue
    awk -v tree="$tree" '
        function cut(s, most) { return length(s) > most ? substr(s, 1, most) "..." : s }
        function report(   i, k, first, others) {
            if (result ~ /^Test Pass/ || name == "") return
            printf "%s: %s (%s, %s)\n", tree, name, result == "" ? "no result" : result, took
            first = 0
            for (i = 1; i <= n && !first; ++i) {
                if (out[i] ~ /: Failure$/) {
                    sub(/^.*\//, "", out[i])
                    printf "  %s %s\n", testcase[i], out[i]
                    for (k = i + 1; k <= i + 4 && k <= n && out[k] !~ /^\[ /; ++k)
                        printf "    %s\n", cut(out[k], 150)
                    first = i
                } else if (out[i] ~ /ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|^SUMMARY: /) {
                    printf "  %s %s\n", testcase[i], cut(out[i], 150)
                    first = i
                }
            }
            if (!first)
                for (i = (n > 3 ? n - 2 : 1); i <= n; ++i)
                    printf "    %s\n", cut(out[i], 150)
            others = ""
            for (i = 1; i <= n; ++i)
                if (out[i] ~ /^\[  FAILED  \] .* \([0-9]+ ms\)$/) {
                    k = out[i]
                    sub(/^\[  FAILED  \] /, "", k)
                    sub(/(, where GetParam.*)? \([0-9]+ ms\)$/, "", k)
                    if (k != testcase[first]) others = others (others == "" ? "" : ", ") k
                }
            if (others != "") printf "  also failed: %s\n", cut(others, 400)
        }
        / Test: / && !inout { report(); name = $NF; n = 0; result = ""; took = ""; current = ""; next }
        /^Output:$/ { inout = 1; getline; next }
        /^<end of output>$/ { inout = 0; next }
        inout {
            if ($0 ~ /^\[ RUN      \] /) current = $4
            out[++n] = $0
            testcase[n] = current
            next
        }
        /^Test time = / { took = $4 " s"; next }
        /^Test (Passed|Failed)\.$|^Test (Pass|Fail) Reason:$|^Test not run/ {
            if (result == "") result = $0
        }
        END { report() }
    ' "$log"
done
