// The "Mode" list's string table. The list shows the entries before the empty
// one; the line feed after it separates the two lines of the reference
// dialog's clipping text.
#pragma once

inline const char* const kSteadonModeList[] = {"Composite", "Component", "", "\n"};
constexpr int kSteadonSeparator = 3;
