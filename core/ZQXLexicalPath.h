#pragma once
#include <string>
#include <vector>

// The lexical form of a path: its parts without empty and "." ones, ".."
// taking the part before it away. A relative path keeps a leading ".." it
// cannot take away; an absolute one drops it (nothing is above "/").
struct ZQXLexicalPath {
    bool absolute = false;
    std::vector<std::string> parts;

    explicit ZQXLexicalPath(const std::string& path);
    // The parts from index `from` on, joined with "/".
    std::string Join(size_t from) const;
};
