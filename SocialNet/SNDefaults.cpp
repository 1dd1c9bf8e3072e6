/*
 * Holds typed entries in memory and mirrors them to a text file, one entry a line. Load fills
 * iEntries from the file; it and the setters go through Put, the typed getters through Find. A
 * change stays in memory until Synchronize writes the whole list beside the old file and renames
 * it into place.
 */
#include "SNDefaults.h"

#include "PlatformPrivateFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// A raw tab ends the key and a raw newline ends the entry, so neither may reach the file. The
// backslash is doubled so that Unescape can tell an escape from real text.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// The longest 64-bit value, -9223372036854775808, has 20 characters. strtoll stops at the first
// character it can't use, so "12x" leaves end on the x and fails.
bool IsInteger(const std::string& s) {
    if (s.empty() || s.size() > 20) return false;
    char* end = nullptr;
    std::strtoll(s.c_str(), &end, 10);
    return *end == 0;
}

} // namespace

void SNDefaults::Load() {
    iEntries.clear();
    std::ifstream in(sPath, std::ios::binary);
    std::string line;
    // "<type> <key>\t<value>", key and value escaped.
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (line.size() < 3 || line[1] != ' ' || tab == std::string::npos) continue;
        Entry e;
        e.type = line[0];
        if (e.type != 'i' && e.type != 's' && e.type != 'd') continue;
        // With the tab at index 3 the key is substr(2, 1). The tab can't be before index 2: the
        // type letter and the space were checked above.
        if (!Unescape(line.substr(2, tab - 2), e.key) || !Unescape(line.substr(tab + 1), e.value)) continue;
        if (e.type != 's' && !IsInteger(e.value)) continue;
        Put(e.key, e.type, e.value);
    }
}

int SNDefaults::Synchronize() const {
    std::string temp = sPath + ".new";
    if (PlatformPrivateFile::PrepareFile(temp.c_str()) != 0) return -1;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const Entry& e : iEntries)
            out << e.type << ' ' << Escape(e.key) << '\t' << Escape(e.value) << '\n';
        out.flush();
        // Tested after the flush, so a failed write shows before the rename and the old file
        // stays.
        if (!out) {
            std::remove(temp.c_str());
            return -1;
        }
    }
    return std::rename(temp.c_str(), sPath.c_str()) == 0 ? 0 : -1;
}

// A key has one entry whatever its type: a string set over an integer replaces it, and GetInt64
// then returns false.
void SNDefaults::Put(const std::string& key, char type, const std::string& value) {
    for (Entry& e : iEntries) {
        if (e.key == key) {
            e.type = type;
            e.value = value;
            return;
        }
    }
    iEntries.push_back({key, type, value});
}

void SNDefaults::Remove(const std::string& key) {
    for (size_t i = 0; i < iEntries.size(); ++i) {
        if (iEntries[i].key == key) {
            iEntries.erase(iEntries.begin() + static_cast<long>(i));
            return;
        }
    }
}

const SNDefaults::Entry* SNDefaults::Find(const std::string& key, char type) const {
    for (const Entry& e : iEntries)
        if (e.key == key && e.type == type) return &e;
    return nullptr;
}

bool SNDefaults::GetInt64(const std::string& key, int64_t& out) const {
    const Entry* e = Find(key, 'i');
    if (e) out = std::strtoll(e->value.c_str(), nullptr, 10);
    return e != nullptr;
}

bool SNDefaults::GetString(const std::string& key, std::string& out) const {
    const Entry* e = Find(key, 's');
    if (e) out = e->value;
    return e != nullptr;
}

bool SNDefaults::GetDate(const std::string& key, int64_t& out) const {
    const Entry* e = Find(key, 'd');
    if (e) out = std::strtoll(e->value.c_str(), nullptr, 10);
    return e != nullptr;
}
