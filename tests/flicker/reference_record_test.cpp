// The reference record: written as the project keeps it, and read back from
// whatever a project may hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference_record.h"

namespace {

// Passes the string's exact byte count, with no terminating zero added, so each case decides for
// itself whether the record ends in a zero byte.
bool Parse(const std::string& bytes, SteadonReference* r) {
    return ParseReferenceRecord(bytes.data(), static_cast<int32_t>(bytes.size()), r);
}

TEST(ReferenceRecord, IsWrittenAsOneLineOfText) {
    SteadonReference r;
    r.light[0] = 4095;
    r.light[1] = 2000;
    r.light[2] = 17;
    r.dark[0] = 0;
    r.dark[1] = 5;
    r.dark[2] = 300;
    r.chromaPos[0] = 868;
    r.chromaPos[1] = 0;
    r.chromaNeg[0] = -673;
    r.chromaNeg[1] = 0;
    // The written record has no zero byte of its own; the round trip below passes size + 1 so the
    // terminator from c_str() is included, as a project holding the record would have it.
    EXPECT_EQ(FormatReferenceRecord(r),
              "Light=(4095,2000,17) Dark=(0,5,300) ChromaPos=(868,0) ChromaNeg=(-673,0)");
    SteadonReference back;
    const std::string text = FormatReferenceRecord(r);
    ASSERT_TRUE(ParseReferenceRecord(text.c_str(), static_cast<int32_t>(text.size() + 1), &back));
    EXPECT_EQ(FormatReferenceRecord(back), text);
}

// The cases fix the accepted ranges: light and dark levels and positive chroma means 0 to 4095,
// negative chroma means -4095 to 0, both ends included; blanks and a plus sign are allowed before
// numbers only.
TEST(ReferenceRecord, ReadsWhatAProjectHolds) {
    const std::string good = "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-10)";
    // 3 << 20 gives 3,145,728 digits in the first number, which is expected to be rejected rather
    // than read or overflowed.
    const std::string megabyteOfDigits = "Light=(" + std::string(3 << 20, '7') +
                                         ",2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-10)";
    // The "past 32 bits" case uses 4294967303, which is 2^32 + 7: truncated to 32 bits it would
    // read as 7, so it is expected to fail instead.
    struct Case {
        const char* what;
        std::string bytes;
        bool parses;
    } cases[] = {
        {"with its zero byte", good + std::string(1, '\0'), true},
        {"without its zero byte", good, true},
        {"text after the tenth number", good + " and more" + std::string(1, '\0'), true},
        {"blanks before numbers", "Light=( 1, 2,3) Dark=(4,5,6)  ChromaPos=(7,+8) ChromaNeg=(-9,-10)", true},
        {"nine numbers", "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9)", false},
        {"cut short", good.substr(0, good.size() - 4), false},
        {"a zero byte in the middle", "Light=(1,2,3) Dark=(4,5,6)" + std::string(1, '\0') + " ChromaPos=(7,8) ChromaNeg=(-9,-10)", false},
        {"a blank where the format has none", "Light =(1,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-10)", false},
        {"megabytes of digits", megabyteOfDigits, false},
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\xff\x00\x01", 11), false},
        {"empty", "", false},
        {"a light level above 4095", "Light=(4096,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-10)", false},
        {"a dark level below 0", "Light=(1,2,3) Dark=(4,-5,6) ChromaPos=(7,8) ChromaNeg=(-9,-10)", false},
        {"a positive mean below 0", "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(-7,8) ChromaNeg=(-9,-10)", false},
        {"a negative mean above 0", "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(9,-10)", false},
        {"a negative mean below -4095", "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-4096)", false},
        {"a level past 32 bits", "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(4294967303,8) ChromaNeg=(-9,-10)", false},
        {"the ends of the scale", "Light=(4095,4095,4095) Dark=(0,0,0) ChromaPos=(4095,0) ChromaNeg=(-4095,0)", true},
    };
    for (const Case& c : cases) {
        SteadonReference r;
        // 99 is a sentinel: after a failed parse it must still be there, showing a rejected record
        // writes nothing into the reference, not even the values read before the fault.
        r.light[0] = 99;
        EXPECT_EQ(Parse(c.bytes, &r), c.parses) << c.what;
        if (!c.parses) {
            EXPECT_EQ(r.light[0], 99) << c.what << ": a bad record leaves the reference alone";
        }
    }
    // Parsing and formatting the valid text again reproduces it exactly, so no value is lost
    // between the two directions.
    SteadonReference r;
    ASSERT_TRUE(Parse(good, &r));
    EXPECT_EQ(FormatReferenceRecord(r), good);
    // A null buffer with a nonzero length is expected to be rejected, not read.
    EXPECT_FALSE(ParseReferenceRecord(nullptr, 10, &r));
}

}  // namespace
