#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The social client's user defaults: a typed key-value file (64-bit
// integers, strings, dates in milliseconds since 1970) in the save folder.
// Every write goes to a file readable by its owner only (mode 0600), whole
// or not at all, since it holds session secrets.
class SNDefaults {
public:
    explicit SNDefaults(const std::string& path) : sPath(path) { Load(); }

    const std::string& Path() const { return sPath; }
    // Reads the file again; a missing file reads as empty. Lines that are
    // not well formed are skipped.
    void Load();
    // Writes every value; 0, or -1 when the file could not be written (the
    // values stay in memory).
    int Synchronize() const;

    void SetInt64(const std::string& key, int64_t value) { Put(key, 'i', std::to_string(value)); }
    void SetString(const std::string& key, const std::string& value) { Put(key, 's', value); }
    void SetDate(const std::string& key, int64_t ms) { Put(key, 'd', std::to_string(ms)); }
    void Remove(const std::string& key);

    // Whether key holds a value of that type (out written).
    bool GetInt64(const std::string& key, int64_t& out) const;
    bool GetString(const std::string& key, std::string& out) const;
    bool GetDate(const std::string& key, int64_t& out) const;

private:
    struct Entry {
        std::string key;
        char type;
        std::string value;
    };
    void Put(const std::string& key, char type, const std::string& value);
    const Entry* Find(const std::string& key, char type) const;
    std::string sPath;
    std::vector<Entry> iEntries;
};
