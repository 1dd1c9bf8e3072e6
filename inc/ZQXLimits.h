#pragma once
#include <cstdint>

class ZQXEngine;

// The engine's guards against hostile pages, archives and servers. Each
// limit is an engine property (config.xml "/ZQX/Property" attribute or a
// property the application sets), read when the service it guards starts;
// a missing, unreadable or non-positive value gives the default.
namespace ZQXLimits {

// Seconds of engine-thread CPU one script run may take (decimals allowed).
constexpr const char* kScriptTimeProperty = "ScriptTimeLimit";
constexpr double kScriptTimeSeconds = 10.0;

// Mebibytes the process may hold (resident) while scripts run; past it the
// running script ends with an out-of-memory error. Also the script heap's
// own maximum.
constexpr const char* kScriptMemoryProperty = "ScriptMemoryLimit";
constexpr double kScriptMemoryMiB = 1024.0;

// Seconds of CPU one frame of a 3D layer's world may take to update and
// draw (ZQXWorldWatch); past it the application is stopped.
constexpr const char* kWorldFrameProperty = "WorldFrameLimit";
constexpr double kWorldFrameSeconds = 2.0;

// Seconds an HTTP request may wait for its next byte (decimals allowed).
constexpr const char* kHttpIdleProperty = "HttpIdleTimeout";
constexpr double kHttpIdleSeconds = 60.0;

// Seconds an HTTP request may take in all, however steadily its server
// sends (decimals allowed).
constexpr const char* kHttpDeadlineProperty = "HttpDeadline";
constexpr double kHttpDeadlineSeconds = 1200.0;

// Bytes a second an HTTP answer must average over each rate window, so a
// server that trickles a byte now and then cannot hold a request for ever.
constexpr const char* kHttpMinRateProperty = "HttpMinRate";
constexpr double kHttpMinRateBytes = 64.0;
constexpr const char* kHttpRateWindowProperty = "HttpRateWindow";
constexpr double kHttpRateWindowSeconds = 30.0;

// Seconds after which a running pool request counts as slow: while every
// pool worker is held by a slow one and requests wait, the pool grows.
constexpr const char* kHttpSlowProperty = "HttpSlowSeconds";
constexpr double kHttpSlowSeconds = 5.0;

// Mebibytes of one HTTP answer body kept in memory (after inflating).
constexpr const char* kHttpBodyProperty = "HttpBodyLimit";
constexpr double kHttpBodyMiB = 64.0;

// Mebibytes one archive may unpack to, all entries together.
constexpr const char* kUnpackProperty = "UnpackLimit";
constexpr double kUnpackMiB = 256.0;

// The property's number, or fallback when it is absent, unreadable or not
// above zero.
double Number(ZQXEngine* engine, const char* name, double fallback);

// A MiB property in bytes.
int64_t Bytes(ZQXEngine* engine, const char* name, double fallbackMiB);

} // namespace ZQXLimits
