// libFuzzer target: the record reader and the analysis of what it accepts, over the fuzzer's
// bytes taken as a records file (see record_check.h).

#include "record_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    travolinde::fuzz::checkRecordFile(data, size);
    return 0;
}
