// Feeds arbitrary bytes to the movie player's header reader (the length of
// a QuickTime / MP4 file from its "moov"/"mvhd" box).
// Seeds: fuzz/corpus/movie_header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MPMoviePlayerController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MPMoviePlayerController::DurationOfMovie(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
