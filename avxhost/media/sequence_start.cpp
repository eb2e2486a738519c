/*
 * Finds the lowest frame number that exists on disk for a printf-style picture pattern.
 * SplitPattern breaks the pattern into its folder, the text before and after its single number
 * field, and the field's padding width. Unescaped turns "%%" back into "%" so that the fixed text
 * can be compared with real file names. FirstSequenceNumber then scans the folder once and keeps
 * the smallest number that fits the padding rules.
 */
#include "sequence_start.h"

#include <dirent.h>

#include <cctype>
#include <cstdlib>

namespace avxhost {

namespace {

// The pattern's one number field, "%d" or "%0Nd", split out of its file name.
struct NumberField {
    std::string folder, before, after;
    size_t digits = 0;  // zero-padded width; 0 when not padded
};

// The folder keeps its trailing slash and is "." when there is none. For example,
// "shots/a_%04d.png" gives folder "shots/", before "a_", after ".png" and digits 4. The pattern
// fails when it has no number field, more than one, or any '%' in the folder.
bool SplitPattern(const std::string& pattern, NumberField& field) {
    size_t slash = pattern.find_last_of('/');
    field.folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    size_t percent = std::string::npos;
    size_t end = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%')
            continue;
        if (i + 1 < name.size() && name[i + 1] == '%') {  // a literal percent sign
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j])))
            ++j;
        // Any conversion other than a run of digits followed by 'd' rejects the whole pattern, so
        // "%s" and a trailing "%" both fail here.
        if (j >= name.size() || name[j] != 'd' || percent != std::string::npos)
            return false;  // not a number field, or a second one
        percent = i;
        end = j + 1;
        field.digits = j > i + 1 ? std::strtoul(name.substr(i + 1, j - i - 1).c_str(), nullptr, 10) : 0;
    }
    if (percent == std::string::npos || field.folder.find('%') != std::string::npos)
        return false;
    field.before = name.substr(0, percent);
    field.after = name.substr(end);
    return true;
}

// "100%%_" becomes "100%_". A lone '%' is kept as it is.
std::string Unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%')
            ++i;
        out += s[i];
    }
    return out;
}

}  // namespace

long FirstSequenceNumber(const std::string& pattern) {
    NumberField field;
    if (!SplitPattern(pattern, field))
        return -1;
    const std::string before = Unescaped(field.before), after = Unescaped(field.after);
    DIR* dir = opendir(field.folder.c_str());
    if (!dir)
        return -1;
    // This stays -1 when no entry fits, and that -1 is the "matches nothing" result.
    long first = -1;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The name must be longer than the two fixed parts together, so that at least one
        // character is left for the number.
        if (name.size() <= before.size() + after.size() || name.compare(0, before.size(), before) != 0 ||
            name.compare(name.size() - after.size(), after.size(), after) != 0)
            continue;
        const std::string number = name.substr(before.size(), name.size() - before.size() - after.size());
        // At most 9 digits, so the value fits a 32-bit long. With "%04d", "12" is too short. With
        // plain "%d", "007" is skipped, but "0" itself is kept.
        if (number.size() > 9 || number.size() < field.digits ||
            (field.digits == 0 && number.size() > 1 && number[0] == '0'))
            continue;
        bool allDigits = true;
        for (char c : number)
            allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
        if (!allDigits)
            continue;
        // Zero padded to exactly the width, unless the number needs more digits.
        if (field.digits > 0 && number.size() > field.digits && number[0] == '0')
            continue;
        long n = std::strtol(number.c_str(), nullptr, 10);
        if (first < 0 || n < first)
            first = n;
    }
    closedir(dir);
    return first;
}

}  // namespace avxhost
