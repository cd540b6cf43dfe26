// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the record reader and the analysis of what it accepts, over the fuzzer's
// bytes taken as a records file (see record_check.h).

#include "record_check.h"

// Each run parses a few lines of JSON into many small blocks. AddressSanitizer's defaults
// record 30 frames at every allocation and hold 256 MB of freed blocks back, whose pages the
// system then hands out afresh: most of a run's time. Four frames still name the allocating
// function in a report (replay a failing input with ASAN_OPTIONS=malloc_context_size=30 for
// the whole stack), and 16 MB of held-back blocks still catch a block used right after it
// was freed.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=4:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    travolinde::fuzz::checkRecordFile(data, size);
    return 0;
}
