#include "ZQXAudioItem.h"
#include "ZQXStream.h"

#include <climits>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV samples are read in place as host shorts");

namespace {

uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

unsigned short Le16(const unsigned char* p) {
    return static_cast<unsigned short>(p[0] | (p[1] << 8));
}

bool IsId(const unsigned char* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// The RIFF walk over a stream: chunks are found by their declared sizes,
// so chunks of other kinds (LIST, JUNK, fact ...) before or between the
// ones we read are passed over whatever their size.
class ChunkReader {
public:
    explicit ChunkReader(ZQXStream* stream) : lpStream(stream) {}

    bool ReadExact(void* dst, int bytes) { return bytes <= 0 || lpStream->Read(dst, bytes, 1) == 1; }

    // Reads up to bytes into dst; returns what the stream delivered.
    int ReadSome(void* dst, int bytes) { return bytes > 0 ? lpStream->Read(dst, 1, bytes) : 0; }

    // Passes over bytes (plus the pad byte of an odd-sized chunk) by reading
    // them, so streams that cannot seek work too; stops at the stream's end.
    void Skip(uint64_t bytes) {
        unsigned char scratch[4096];
        while (bytes > 0) {
            const int piece = bytes < sizeof scratch ? static_cast<int>(bytes) : int{sizeof scratch};
            const int got = ReadSome(scratch, piece);
            if (got <= 0) return;
            bytes -= static_cast<uint64_t>(got);
        }
    }

    static uint64_t Padded(uint32_t size) { return uint64_t{size} + (size & 1); }

    // Bytes left in the stream, or -1 when it cannot tell.
    int Remaining() { return lpStream->Remaining(); }

private:
    ZQXStream* lpStream;
};

// Appends up to size bytes of sample data to the item's block, growing it
// only by what the stream can still deliver. -1 when the block cannot grow.
int AppendData(ZQXWavAudioItem& item, ChunkReader& in, uint32_t size, int& total) {
    uint64_t left = size;
    while (left > 0) {
        const int remaining = in.Remaining();
        if (remaining == 0) break;
        // Known length: grow once by what is there. Unknown: grow in pieces,
        // doubling, so a hostile declared size never becomes one huge block.
        uint64_t want = left;
        if (remaining > 0 && want > static_cast<uint64_t>(remaining)) want = static_cast<uint64_t>(remaining);
        if (remaining < 0) {
            const uint64_t piece = total < 65536 ? 65536 : static_cast<uint64_t>(total);
            if (want > piece) want = piece;
        }
        const uint64_t room = static_cast<uint64_t>(INT_MAX) - static_cast<uint64_t>(total);
        if (want > room) want = room;
        if (want == 0) break; // the block cannot count more bytes than this

        void* grown = ZQXMem::Realloc(item.lpData, static_cast<int>(total + want));
        if (!grown) return -1;
        item.lpData = static_cast<short*>(grown);
        const int got =
            in.ReadSome(reinterpret_cast<unsigned char*>(item.lpData) + total, static_cast<int>(want));
        if (got <= 0) break;
        total += got;
        item.iDataSize = total;
        left -= static_cast<uint64_t>(got);
        if (static_cast<uint64_t>(got) < want) break; // the stream ended
    }
    in.Skip(left + (size & 1)); // data the block could not take, and the pad
    return 0;
}

// Unsigned 8-bit samples become signed 16-bit ones, the only kind mixed.
int WidenBytes(ZQXWavAudioItem& item) {
    const int bytes = item.iDataSize;
    if (bytes <= 0 || bytes > INT_MAX / 2) return bytes <= 0 ? 0 : -1;
    auto* wide = static_cast<short*>(ZQXMem::Alloc(bytes * 2));
    if (!wide) return -1;
    const auto* narrow = reinterpret_cast<const unsigned char*>(item.lpData);
    for (int i = 0; i < bytes; ++i)
        wide[i] = static_cast<short>((narrow[i] - 128) * 256);
    ZQXMem::Free(item.lpData);
    item.lpData = wide;
    item.iDataSize = bytes * 2;
    return 0;
}

} // namespace

int ZQXWavAudioItem::LoadFmStream(ZQXStream* stream) {
    lpRefusal = nullptr;
    const int loaded = Read(stream);
    if (loaded != 0 && !lpRefusal) lpRefusal = "not a whole RIFF WAVE file";
    return loaded;
}

// The format tags a WAVE file may name that this engine does not play.
static const char* UnplayableFormat(unsigned tag) {
    switch (tag) {
    case 2:
    case 0x11:
        return "ADPCM samples are not played (16-bit PCM and 8-bit PCM are)";
    case 3:
        return "floating-point samples are not played (16-bit PCM and 8-bit PCM are)";
    case 6:
    case 7:
        return "A-law and mu-law samples are not played (16-bit PCM and 8-bit PCM are)";
    case 0xFFFE:
        return "the extensible format is not played (16-bit PCM and 8-bit PCM are)";
    default:
        return "its sample format is not PCM";
    }
}

int ZQXWavAudioItem::Read(ZQXStream* stream) {
    Free();
    iStereo = 0;
    iSampleRate = 0;
    iChannelNum = iBlockAlign = iBitsPerSample = iExtSize = 0;
    iByteRate = 0;
    if (!stream) return -1;
    ChunkReader in(stream);

    unsigned char head[12];
    if (!in.ReadExact(head, 12) || !IsId(head, "RIFF") || !IsId(head + 8, "WAVE")) return -1;

    unsigned char chunk[8];
    for (;;) {
        if (!in.ReadExact(chunk, 8)) return -1;
        if (IsId(chunk, "fmt ")) break;
        in.Skip(ChunkReader::Padded(Le32(chunk + 4)));
    }
    const uint32_t fmtSize = Le32(chunk + 4);
    unsigned char fmt[16];
    if (fmtSize < 16 || !in.ReadExact(fmt, 16)) return -1;
    if (Le16(fmt) != 1) return lpRefusal = UnplayableFormat(Le16(fmt)), -1; // PCM only
    iChannelNum = Le16(fmt + 2);
    if (iChannelNum < 1 || iChannelNum > 2) return lpRefusal = "only mono and stereo sounds are played", -1;
    iStereo = iChannelNum - 1;
    iSampleRate = static_cast<int>(Le32(fmt + 4));
    iByteRate = Le32(fmt + 8);
    iBlockAlign = Le16(fmt + 12);
    iBitsPerSample = Le16(fmt + 14);
    uint64_t fmtLeft = ChunkReader::Padded(fmtSize) - 16;
    if (fmtSize >= 18) {
        unsigned char ext[2];
        if (!in.ReadExact(ext, 2)) return -1;
        iExtSize = Le16(ext);
        fmtLeft -= 2;
    }
    in.Skip(fmtLeft);
    // 9 to 15 bits sit in 16-bit containers of no agreed alignment, and the
    // mixer has no path for wider samples: refuse both rather than guess.
    if ((iBitsPerSample > 8 && iBitsPerSample < 16) || iBitsPerSample > 16)
        return lpRefusal = "samples wider than 8 bits other than 16-bit ones are not played", -1;

    int total = 0;
    for (;;) {
        const int got = in.ReadSome(chunk, 8);
        if (got < 8) {
            // A "data" id whose size is cut off is a broken file; any other
            // short read is the end of the stream.
            if (got >= 4 && IsId(chunk, "data")) return -1;
            break;
        }
        const uint32_t size = Le32(chunk + 4);
        if (IsId(chunk, "data")) {
            if (AppendData(*this, in, size, total) != 0) return -1;
        } else {
            in.Skip(ChunkReader::Padded(size));
        }
    }

    if (iBitsPerSample == 8 && WidenBytes(*this) != 0) return -1;
    // Widths below 8 bits load, with no samples to play.
    if (iBitsPerSample >= 8) iSampleNum = iDataSize / (2 * iChannelNum);
    return 0;
}
