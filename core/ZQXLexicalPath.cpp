/*
 * Splits a path into parts and resolves "." and ".." by text alone, without asking the file
 * system. Join() leaves out the leading slash, so callers add it when absolute is set.
 */
#include "ZQXLexicalPath.h"

ZQXLexicalPath::ZQXLexicalPath(const std::string& path) : absolute(!path.empty() && path[0] == '/') {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        // "a/../../b" keeps its second ".." and gives "../b", whereas "/../b" drops it at the root
        // and gives b.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
}

std::string ZQXLexicalPath::Join(size_t from) const {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) {
        if (!out.empty()) out += '/';
        out += parts[i];
    }
    return out;
}
