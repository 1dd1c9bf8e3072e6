#pragma once
// Reads a grey PNG picture as a terrain height map: pixel (x, y) is the
// height byte of cell (x, y), 0 lowest, 255 highest. Colour pictures are
// read through their grey value. The picture must be square with a side
// the terrain accepts (a power of two from 16 to 1024). An optional second
// picture gives the shade layer (square, no larger than the heights).
#include <string>

#include "HeightMapWriter.h"

namespace zqxtool {

// The grey bytes of a square PNG picture, row by row; false with error set
// when the bytes are not a PNG picture or it is not square.
bool ReadGreyPicture(const std::string& png, int& side, std::vector<unsigned char>& grey, std::string& error);

// A height map from the heights picture and, when shadesPng is not empty,
// the shades picture.
bool HeightMapFromPictures(const std::string& heightsPng, const std::string& shadesPng, HeightMapWriter& map,
                           std::string& error);

} // namespace zqxtool
