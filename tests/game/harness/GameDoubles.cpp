/*
 * Keeps one process-wide trace, so earlier entries stay until a caller clears them.
 */
#include "GameDoubles.h"

std::vector<std::string>& GameTrace() {
    static std::vector<std::string> trace;
    return trace;
}
