// Without real dialogs every script is played by the headless layer.
#include "dialog_player.h"

namespace avxhost {

DialogPlayer::DialogPlayer(DialogDriver&) {}
DialogPlayer::~DialogPlayer() {}
void* HostWindow() { return reinterpret_cast<void*>(0x1); }
void SetDialogStepObserver(std::function<void(void*, size_t)>) {}

}  // namespace avxhost
