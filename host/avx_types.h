// Small value types shared by every part of the AVX interface.
#pragma once

#include <cstdint>

// Where the host library's symbols come from. On Windows a plug-in imports
// them from avx.dll, and the dialog layer is linked into each plug-in (over
// the Windows dialog manager), so its functions are never imported. Elsewhere
// the host library's symbols are exported even when a plug-in hides its own.
#if defined(_WIN32)
#if defined(AVX_BUILDING_HOST)
#define AVX_API __declspec(dllexport)
#else
#define AVX_API __declspec(dllimport)
#endif
#define AVX_DIALOG_API
#else
#define AVX_API __attribute__((visibility("default")))
#define AVX_DIALOG_API AVX_API
#endif

// The rectangle handed to Execute and ShowUIWindow; all four edges inclusive.
struct avxBounds {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Colour spaces a picture can be in.
enum avxColorspace : int32_t {
    avxColorspaceRGB = 0,
    avxColorspaceYCbCr422 = 1,
};

// Channel ids answered by avxImage::GetChannel.
enum avxChannel : int32_t {
    avxChannelAlpha = 0,
    avxChannelRed = 1,
    avxChannelGreen = 2,
    avxChannelBlue = 3,
    avxChannelY0 = 5,
    avxChannelY1 = 6,
    // In YCbCr 4:2:2 pictures Cb is read through the blue id and Cr through the red id.
    avxChannelCb = avxChannelBlue,
    avxChannelCr = avxChannelRed,
};

// Fields as GetField, GetFieldDominance and GetAlternateFrame count them.
enum avxField : int32_t {
    avxFieldOdd = 0,   // picture rows 0, 2, 4, ... (the top field)
    avxFieldEven = 1,  // rows 1, 3, 5, ...
    avxFieldBoth = 2,  // a whole frame
};

// How the host hands interlaced material to an effect (GetFieldMode).
enum avxFieldMode : int32_t {
    avxFieldModeFrames = 0,       // whole frames, GetField answers avxFieldBoth
    avxFieldModeInterlaced = 1,   // whole interlaced frames, GetField answers the dominant field
    avxFieldModeFields = 2,       // one field at a time, dominant field first
};

// GetVideoType.
enum avxVideoType : int32_t {
    avxVideoProgressive = 0,
    avxVideo525 = 1,
    avxVideo625 = 2,
};

// The pixel layout of a picture: what AddFormat registers and GetFormat/SetFormat carry.
struct avxFormat {
    int32_t colorspace;   // avxColorspace
    int32_t bits;         // bits per channel
    int32_t imageFormat;  // host's layout code; 6 is 8-bit blue, green, red, alpha
};

// Parent window and other platform details for effects that open dialogs.
struct avxPlatformUIInfo {
    void* parentWindow;
};
