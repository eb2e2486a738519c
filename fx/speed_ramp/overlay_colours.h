// The colours of the speed graph overlay: blue, green, red, alpha.
#pragma once

#include "tempix_pen.h"

constexpr uint32_t kOverlayBackdrop = TempixColour(16, 16, 16, 119);    // translucent
constexpr uint32_t kOverlayEnabled = TempixColour(230, 230, 230, 255);  // button text
constexpr uint32_t kOverlayDisabled = TempixColour(128, 128, 128, 255);
constexpr uint32_t kOverlayGreen = TempixColour(16, 255, 16, 255);      // time code, source position
constexpr uint32_t kOverlayYellow = TempixColour(16, 230, 230, 255);    // the trace
constexpr uint32_t kOverlayBlue = TempixColour(230, 16, 16, 255);       // current time
constexpr uint32_t kOverlayBand = TempixColour(200, 16, 200, 180);      // translucent magenta
constexpr uint32_t kOverlayDark = TempixColour(16, 16, 16, 255);        // marker outlines
constexpr uint32_t kOverlayMagenta = TempixColour(230, 16, 230, 255);   // highlighted marker
constexpr uint32_t kOverlayGrey = TempixColour(80, 80, 80, 255);        // other markers
constexpr uint32_t kOverlayLabel = TempixColour(230, 230, 230, 255);    // marker label boxes
constexpr uint32_t kOverlayLabelBlue = TempixColour(180, 16, 16, 255);  // highlighted label
