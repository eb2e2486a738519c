// Setting up FFmpeg's libraries once and putting their failures in our words.
#pragma once

#include <string>

namespace avxhost::libav {

// Registers the input devices (for lavfi: sources) and silences FFmpeg's own
// log, so our one-line messages are all the user sees. Cheap after the first call.
void Setup();

// FFmpeg's text for an error code, followed by the first error line FFmpeg
// logged since ForgetLog() when that line says more ("No such filter: 'x'").
std::string ErrorText(int code);

// Start a new operation: error lines logged before now belong to an older one.
void ForgetLog();

}  // namespace avxhost::libav
