// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the whole program over the fuzzer's bytes (see fuzz_session.h for the
// layout), checked after every taken letter.

#include "fuzz_session.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool echo = std::getenv("TRAVOLINDE_FUZZ_ECHO") != nullptr;
    travolinde::fuzz::runSession(data, size, echo);
    return 0;
}
