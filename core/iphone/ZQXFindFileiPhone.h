#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZQXOSKit.h"

// A directory search over a snapshot of one folder's names, taken at Start.
class ZQXFindFileiPhone : public ZQXFindFile {
public:
    explicit ZQXFindFileiPhone(uint32_t attrib);

    ZQXString Name() override;
    uint32_t Attribute() override;
    int FindNext() override;
    void Close() override;

    // Splits the pattern, takes the listing and moves to the first match;
    // 0 when there is one.
    int Start(const ZQXString& pattern);

private:
    ZQXString iName;
    uint32_t dwAttrib;
    ZQXString iPrefix;
    ZQXString iSuffix;
    std::string sFolder; // UTF-8
    std::vector<std::string> iEntries;
    bool iListed = false;
    size_t iIndex = 0;
};
