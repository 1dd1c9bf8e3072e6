/*
 * Keeps one on/off bit for each debug channel, 0 to 31, and passes formatted lines to the platform
 * log. The mask starts from ZQX_LOG at first use, and SetChannels can replace it later. Write does
 * not look at the mask: testing IsOn is up to its caller.
 */
#include "ZQXDebug.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PlatformDebugLog.h"
#include "ZQXDebugFormat.h"

namespace {

// Every channel but the trace channel is on, unless ZQX_LOG says otherwise.
const uint32_t kDefaultMask = ~(1u << ZQXDebug::kTraceChannel);

uint32_t MaskFromEnvironment() {
    const char* text = std::getenv("ZQX_LOG");
    uint32_t mask = 0;
    // An unset or malformed variable gives the default.
    return text && ZQXDebug::ParseChannels(text, mask) ? mask : kDefaultMask;
}

std::atomic<uint32_t>& ChannelMask() {
    // A function-local static is built at first use, so a call made while other globals are being
    // set up finds the mask ready.
    static std::atomic<uint32_t> mask{MaskFromEnvironment()};
    return mask;
}

} // namespace

int ZQXDebug::IsOn(int channel) {
    // Checked before shifting: a shift by -1 or 32 is undefined.
    if (channel < 0 || channel > 31) return 0;
    // Relaxed order is enough, since the mask guards no other data.
    return (ChannelMask().load(std::memory_order_relaxed) >> channel) & 1u ? 1 : 0;
}

// Words adjust the default from left to right: "4,-7" sets bit 4 and clears bit 7, and in "4,-4"
// the last wins. "all" works only as the entire text, so "all,-7" is refused. mask is written only
// on success.
bool ZQXDebug::ParseChannels(const char* text, uint32_t& mask) {
    const std::string all(text);
    if (all == "all") {
        mask = 0xFFFFFFFFu;
        return true;
    }
    uint32_t result = kDefaultMask;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(',', at);
        if (end == std::string::npos) end = all.size();
        std::string word = all.substr(at, end - at);
        at = end + 1;
        const bool off = !word.empty() && word[0] == '-';
        if (off || (!word.empty() && word[0] == '+')) word.erase(0, 1);
        // One or two digits are all that reach stoi, so it cannot throw. "4,,7" fails on its empty
        // word, but a trailing comma ends the loop first.
        if (word.empty() || word.size() > 2 || word.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int channel = std::stoi(word);
        if (channel > 31) return false;
        result = off ? (result & ~(1u << channel)) : (result | (1u << channel));
    }
    mask = result;
    return true;
}

void ZQXDebug::SetChannels(uint32_t mask) {
    ChannelMask().store(mask, std::memory_order_relaxed);
}

uint32_t ZQXDebug::Channels() {
    return ChannelMask().load(std::memory_order_relaxed);
}

void ZQXDebug::SetCapture(Capture fn, void* context) {
    PlatformDebugLog::SetCapture(fn, context);
}

void ZQXDebug::Write(int channel, const unsigned short* format, const ZQXDebugArg* args, int count) {
    std::string line;
    ZQXDebugFormat(line, format, args, count);
    PlatformDebugLog::WriteLine(channel, line.data(), line.size());
}
