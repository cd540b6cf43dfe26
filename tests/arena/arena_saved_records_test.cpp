// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the record reader's saved fuzz inputs as ordinary tests: the seed files (records the
// game and the arena wrote, and the broken ones) and every input that once broke the reader or
// the analysis (kept in fuzz/record_regressions). Also checks that the checks notice a reader
// that lets a wrong record through.

#include "fuzz/record_check.h"

#include "fuzz/saved_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class SavedRecords : public ::testing::TestWithParam<std::string> { };

TEST_P(SavedRecords, AreReadAndAnalysedWithEveryCheckKept)
{
    const std::optional<std::string> bytes = travolinde::fuzz::savedBytes(GetParam());
    ASSERT_TRUE(bytes) << GetParam();
    travolinde::fuzz::checkRecordFile(
        reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedRecords,
    ::testing::ValuesIn(travolinde::fuzz::savedInputs({"record_corpus", "record_regressions"})),
    [](const ::testing::TestParamInfo<std::string>& info) {
        return travolinde::fuzz::testName(info.param);
    });

// A record as the reader would hand it, each fault the reader must refuse planted in turn:
// the checks must stop on every one.
TEST(RecordChecksDeathTest, StopOnARecordTheGameCouldNotHaveWritten)
{
    using travolinde::MatchRecord;
    MatchRecord sound;
    for (int i = 0; i < travolinde::kLetters; ++i)
        sound.cells[i] = {i / 5, 2 * (i % 5)};
    sound.letters = "ABCD"; // the player A then C (4 m), the computer B then D (4 m)
    sound.playerTotal = 4;
    sound.computerTotal = 4;
    travolinde::fuzz::checkAccepted(sound, "sound");

    struct Case {
        const char* name;
        void (*plant)(MatchRecord&);
        const char* message;
    };
    const Case cases[] = {
        {"total", [](MatchRecord& r) { r.computerTotal = 5; }, "totals"},
        {"result", [](MatchRecord& r) { r.result = travolinde::Result::Draw; }, "result"},
        {"level", [](MatchRecord& r) { r.level = 9; }, "level"},
        {"letter twice", [](MatchRecord& r) { r.letters = "ABCA"; }, "taken twice"},
        {"shared cell", [](MatchRecord& r) { r.cells[3] = r.cells[2]; }, "one cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecord broken = sound;
        c.plant(broken);
        EXPECT_DEATH(travolinde::fuzz::checkAccepted(broken, c.name), c.message);
    }
}

} // namespace
