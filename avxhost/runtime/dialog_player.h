// Playing a dialog script on dialogs the plug-in shows itself. The headless
// layer plays the script in dialog.cpp; on Windows the deliverables show
// real dialogs through the Windows dialog manager, and the script is played
// on them through window messages (win32/dialog_player.cpp) for as long as
// one ShowUI call runs.
#pragma once

#include <functional>

#include "dialog_driver.h"

namespace avxhost {

class DialogPlayer {
public:
    explicit DialogPlayer(DialogDriver& driver);
    ~DialogPlayer();
    DialogPlayer(const DialogPlayer&) = delete;
    DialogPlayer& operator=(const DialogPlayer&) = delete;
};

// The window the host's dialogs belong to, handed out by GetPlatformUIInfo:
// a placeholder where there are no real windows, the host's own (hidden)
// window on Windows.
void* HostWindow();

// Called with the dialog's window (an HWND on Windows) before each step of
// the script is played on a real dialog, and with the step count when the
// script has run out; for tests that look at the dialog (screenshots).
void SetDialogStepObserver(std::function<void(void* window, size_t step)> observer);

}  // namespace avxhost
