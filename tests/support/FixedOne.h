#pragma once
// One in the engine's 16.16 fixed-point values, as the tests write them.
const int kOne = 65536;
