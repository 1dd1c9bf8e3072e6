#pragma once
// Fixture files of game levels, made with the engine's own writers: unit
// and sky models (the model writer), height maps (HeightMapWriter) and
// short sounds (canonical WAV).
#include <cstdint>
#include <string>
#include <vector>

namespace gamefix {

// Node ids of the unit model.
enum UnitNode { kRoot = 1, kBody = 2, kLeg = 3, kTurret = 4, kMuzzle = 5 };
// Frames of the unit model's transform animation (on the leg).
const int kLegFrames = 8;

// A unit: a root holding a body box (1.0 wide, its top at z 1.0) with a leg
// under it that swings over an 8-frame transform animation, and a turret on
// top with a muzzle 0.75 ahead of it on +x.
std::string UnitModel();
// A sky stand-in: one square of side 1.0 facing +z.
std::string SkyModel();
// A side x side height map, flat but for the heights given as (x, y, h).
std::string HeightMap(int side, const std::vector<std::vector<int>>& heights = {});
// A short mono sound: samples of value level at 8000 Hz.
std::string Sound(int samples = 400, int16_t level = 8000);

} // namespace gamefix
