#include "reference_record.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr const char* kRecordFormat =
    "Light=(%d,%d,%d) Dark=(%d,%d,%d) ChromaPos=(%d,%d) ChromaNeg=(%d,%d)";

// Reads the text as that format would be scanned: literal characters match
// themselves, a blank in the format matches any run of blanks, and each
// number may be preceded by blanks and a sign. The cursor never passes `end`,
// so a block without its zero byte is read no further than its size.
class RecordReader {
public:
    RecordReader(const char* text, const char* end) : mAt(text), mEnd(end) {}

    bool Literal(char c) {
        if (c == ' ') {
            SkipBlanks();
            return true;
        }
        if (mAt == mEnd || *mAt != c) return false;
        mAt++;
        return true;
    }

    // A whole number; a long run of digits saturates (and fails the range
    // check later) instead of overflowing.
    bool Number(int64_t* value) {
        SkipBlanks();
        bool negative = false;
        if (mAt != mEnd && (*mAt == '-' || *mAt == '+')) negative = *mAt++ == '-';
        if (mAt == mEnd || !std::isdigit(static_cast<unsigned char>(*mAt))) return false;
        int64_t v = 0;
        for (; mAt != mEnd && std::isdigit(static_cast<unsigned char>(*mAt)); mAt++)
            if (v < 1000000000) v = v * 10 + (*mAt - '0');
        *value = negative ? -v : v;
        return true;
    }

private:
    void SkipBlanks() {
        while (mAt != mEnd && std::isspace(static_cast<unsigned char>(*mAt))) mAt++;
    }
    const char* mAt;
    const char* mEnd;
};

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

}  // namespace

std::string FormatReferenceRecord(const SteadonReference& r) {
    char text[160];
    std::snprintf(text, sizeof text, kRecordFormat, r.light[0], r.light[1], r.light[2], r.dark[0],
                  r.dark[1], r.dark[2], r.chromaPos[0], r.chromaPos[1], r.chromaNeg[0], r.chromaNeg[1]);
    return text;
}

bool ParseReferenceRecord(const void* data, int32_t size, SteadonReference* reference) {
    if (data == nullptr || size < 0) return false;
    const char* text = static_cast<const char*>(data);
    const char* end = text;
    while (end != text + size && *end != 0) end++;  // the text stops at its zero byte

    RecordReader reader(text, end);
    int64_t values[10];
    int count = 0;
    for (const char* f = kRecordFormat; *f != 0 && count < 10; f++) {
        if (f[0] == '%' && f[1] == 'd') {
            if (!reader.Number(&values[count])) break;
            count++;
            f++;
        } else if (!reader.Literal(*f)) {
            break;
        }
    }
    if (count < 10) return false;

    // Levels outside the 12-bit scale come only from damage, and would
    // overflow the correction's arithmetic.
    for (int i = 0; i < 8; i++)
        if (!InRange(values[i], 0, 4095)) return false;
    for (int i = 8; i < 10; i++)
        if (!InRange(values[i], -4095, 0)) return false;

    SteadonReference r;
    for (int c = 0; c < 3; c++) {
        r.light[c] = static_cast<int32_t>(values[c]);
        r.dark[c] = static_cast<int32_t>(values[3 + c]);
    }
    for (int c = 0; c < 2; c++) {
        r.chromaPos[c] = static_cast<int32_t>(values[6 + c]);
        r.chromaNeg[c] = static_cast<int32_t>(values[8 + c]);
    }
    *reference = r;
    return true;
}
