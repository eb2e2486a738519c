// The headless dialog layer: a scripted user for the dialogs an effect opens.
#pragma once

#include <string>
#include <vector>

#include "effect.h"

namespace avxhost {

// Installed by Effect::ShowUI for the length of one ShowUIWindow call.
struct DialogDriver {
    std::vector<DialogStep> script;
    size_t next = 0;               // the next step to play
    std::vector<DialogReport> reports;
    std::string error;             // a step the dialog could not take
};

// The driver of the calling thread, or null outside ShowUI.
DialogDriver*& CurrentDialogDriver();

// Dialog units to pixels, for a dialog in an 8-point font.
inline int DialogUnitsToPixelsX(int units) { return units * 3 / 2; }
inline int DialogUnitsToPixelsY(int units) { return units * 13 / 8; }
constexpr int kListItemHeight = 13;

}  // namespace avxhost
