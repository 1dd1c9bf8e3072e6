#pragma once
// Answers every HTTP exchange of the process from memory, as an offline
// machine would: a fuzzer must not reach other machines, and a real
// transfer (a host lookup, a socket and the client's threads for each
// download an input names) took most of an input's time. The readers
// still hear a failed transfer the way the engine's client reports one.
#include "ZQXHttpExchange.h"

inline void FuzzOffline() {
    ZQXHttpExchange::SetTransport([](const ZQXHttpExchange&, const std::string&, ZQXHttpExchange::Reply&) {
        return static_cast<int>(ZQXHttpExchange::kCannotFindHost);
    });
}
