// The overlay object: which view it draws, the source picture it keeps, the
// time code, and the mouse presses on the play-order buttons.
#include "tempix_overlay.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "conversion.h"
#include "fetch.h"
#include "key_records.h"
#include "overlay_colours.h"
#include "tempix.h"
#include "tempix_font.h"
#include "time_code.h"
#include "truncate.h"
#include "zoom.h"

namespace {

// Video levels: 16 .. 235 in every colour channel.
const uint8_t* LegalRange() {
    // Filled once on first use. Each byte is clamped: 10 maps to 16, 240 to 235, and 100 stays
    // 100.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; i++) t[i] = static_cast<uint8_t>(std::min(235, std::max(16, i)));
        return t;
    }();
    return table.data();
}

ZoomImage ZoomImageOf(uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes) {
    return ZoomImage{pixels, 0, width, height, rowBytes};
}

// Blue, green and red of every overlay pixel brought to video levels.
void LimitToLegalRange(const ImageRef& overlay) {
    const uint8_t* legal = LegalRange();
    for (int32_t y = 0; y < overlay.height; y++) {
        uint8_t* p = overlay.Row(y);
        // Alpha, byte 3, is left as drawn.
        for (int32_t x = 0; x < overlay.width; x++, p += 4) {
            p[0] = legal[p[0]];
            p[1] = legal[p[1]];
            p[2] = legal[p[2]];
        }
    }
}

}  // namespace

TempixOverlay::TempixOverlay() = default;
TempixOverlay::~TempixOverlay() = default;

avxOverlay_v1* NewTempixOverlay() { return new (std::nothrow) TempixOverlay(); }

// With draw false nothing happens. Running out of memory while drawing, including a failed zoom
// turned into bad_alloc, is logged, and the overlay stays as far as it got.
void TempixOverlay::Draw(bool draw) {
    if (!draw) return;
    auto* tempix = dynamic_cast<Tempix*>(GetInstance());
    avxImage* buffer = GetOverlayBuffer();
    if (tempix == nullptr || buffer == nullptr) return;
    // Until the graph is drawn again, a press has no buttons to hit.
    mGraphShown = false;
    try {
        DrawViews(*tempix, *buffer);
    } catch (const std::bad_alloc&) {
        tempix->ConsolePrintf("Tempix: out of memory drawing the overlay\n");
    }
}

// Picks one view. If asked and the adaptive deinterlacer has a mask, the mask is drawn alone.
// Otherwise the source picture, graph and time code are drawn, each behind its own switch, in that
// order so later ones sit on top.
void TempixOverlay::DrawViews(Tempix& tempix, avxImage& buffer) {
    // The records and the curve are made at every render; the overlay may be
    // drawn before the first one, or after keys were added since.
    avxParameter* order = tempix.FindParameter("order");
    // A record count different from the number of keys on order means keys changed since the
    // records were built.
    if (order != nullptr && order->GetNumKeys() != static_cast<int32_t>(tempix.KeyRecords().size()))
        tempix.RebuildKeyRecords();
    if (tempix.Curve().Size() == 0) tempix.ComputeCurve();
    if (tempix.KeyRecords().empty()) return;
    mSpeedParam = tempix.FindParameter("speed");

    const ImageRef overlay(&buffer);
    if (overlay.Empty()) return;
    tempix.ConsolePrintf("Overlay size: %dx%d\n", overlay.width, overlay.height);
    // The margins must be set before DrawGraph runs and before any press uses GraphRect.
    SetMargins();

    if (tempix.ShowMotion() && tempix.Deinterlace() == kDeinterlaceAdaptive && tempix.MotionMask()) {
        DrawMotionView(tempix, overlay);
        return;
    }
    // Also updates mCurrentPosition for the playhead unit without touching the render plan; a
    // negative position hides the time code.
    const double position = tempix.SourcePositionOfUnit(tempix.CurrentUnit());
    if (tempix.ShowSource()) DrawSourceView(tempix, overlay, buffer.GetFormat());
    if (tempix.ShowGraph()) {
        DrawGraph(tempix, overlay, position);
        mGraphShown = true;
    }
    if (tempix.ShowTimeCode() && position >= 0.0) DrawTimeCode(tempix, overlay);
}

// Scales the mask to the buffer with zoom_image and paints it grey at video levels: mask 255 shows
// as 235, and 0 as 16.
void TempixOverlay::DrawMotionView(Tempix& tempix, const ImageRef& overlay) {
    TempixImagePtr mask = tempix.MotionMask();
    TempixImagePtr scaled = TempixImage::Make(overlay.width, overlay.height, 1);
    ZoomImage from = ZoomImageOf(mask->pixels.data(), mask->width, mask->height, mask->rowBytes);
    ZoomImage to = ZoomImageOf(scaled->pixels.data(), scaled->width, scaled->height, scaled->rowBytes);
    // A failed zoom is treated as out of memory and caught in Draw.
    if (zoom_image(&from, &to, 5) != ZOOM_DONE) throw std::bad_alloc();
    const uint8_t* legal = LegalRange();
    for (int32_t y = 0; y < overlay.height; y++) {
        const uint8_t* m = scaled->Row(y);
        uint8_t* p = overlay.Row(y);
        for (int32_t x = 0; x < overlay.width; x++, p += 4) {
            p[0] = p[1] = p[2] = legal[m[x]];
            // The mask is the whole view: opaque, so that it shows over a
            // buffer that starts transparent.
            p[3] = 255;
        }
    }
}

// The source picture is fetched again only when the frame or field changed or the last fetch
// failed. After a failure both keys are -1.
void TempixOverlay::DrawSourceView(Tempix& tempix, const ImageRef& overlay, const avxFormat& format) {
    const int32_t frame = tempix.GetCurrentFrame();
    const int32_t field = tempix.GetField();
    if (!mSourcePicture || frame != mCachedFrame || field != mCachedField) {
        mSourcePicture = FetchPicture(tempix, 1, frame, field, format);
        mCachedFrame = mSourcePicture ? frame : -1;
        mCachedField = mSourcePicture ? field : -1;
    }
    if (!mSourcePicture) return;
    TempixImage& source = *mSourcePicture;
    ZoomImage from = ZoomImageOf(source.pixels.data(), source.width, source.height, source.rowBytes);
    ZoomImage to = ZoomImageOf(overlay.pixels, overlay.width, overlay.height, overlay.rowBytes);
    // The whole source onto the whole overlay, each rect given as top, left, bottom, right.
    const ZoomRect fromRect = {0, 0, source.height, source.width};
    const ZoomRect toRect = {0, 0, overlay.height, overlay.width};
    // Example: a 720-wide source on a 360-wide overlay gives sx 0.5.
    const double sx = static_cast<double>(overlay.width) / source.width;
    const double sy = static_cast<double>(overlay.height) / source.height;
    if (zoom_rect(&from, &fromRect, &to, &toRect, sx, sy, -0.5, 1.0, 5) != ZOOM_DONE) throw std::bad_alloc();
    // Blue, green and red are clamped, and alpha stays as the zoom wrote it.
    LimitToLegalRange(overlay);
}

// Shows the source time code at the playhead: the clip's start code plus field / 2 frames,
// suffixed .1 or .2 by field parity, or dashes without a source field. Example: start at frame 0
// and field 51 give frame 25 with .2.
void TempixOverlay::DrawTimeCode(Tempix& tempix, const ImageRef& overlay) {
    const int32_t field = tempix.SourceFieldOfUnit(tempix.CurrentUnit());
    std::string text;
    if (field < 0) {
        text = "--:--:--.-";
    } else {
        TimeCode timeCode(tempix.GetFrameRate());
        const int32_t start = timeCode.Parse(tempix.SourceTimeCode());
        const int64_t frames = int64_t{timeCode.FramesOf(start)} + field / 2;
        std::string code;
        // The frame count is capped at INT32_MAX. If Format fails, text stays empty.
        if (timeCode.Format(timeCode.PackedOf(static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX))), code))
            text = code + (field % 2 != 0 ? ".2" : ".1");
    }

    // A dimmed box under the text, so that it reads over any picture.
    const int32_t x = 40, y = 2;
    // A box two pixels around the 15-row glyph line: rows 0 to 18 for y 2, clipped to the overlay.
    const int32_t top = std::max(y - 2, 0), bottom = std::min(y + 15 + 2, overlay.height);
    const int32_t left = std::max(x - 2, 0);
    const int32_t right = static_cast<int32_t>(
        std::min<int64_t>(int64_t{x} + FontTextWidth(text.c_str()) + 2, overlay.width));
    for (int32_t row = top; row < bottom; row++) {
        uint8_t* p = overlay.Row(row) + 4 * left;
        for (int32_t col = left; col < right; col++, p += 4) {
            // Darkens each colour to p * 136 / 255 plus about 9: 255 becomes 145 and 0 becomes 9.
            for (int c = 0; c < 3; c++) p[c] = static_cast<uint8_t>((p[c] * 136 + 2380) / 255);
            // Alpha below 120 becomes 119, so the box shows over a transparent buffer.
            if (p[3] < 120) p[3] = 119;
        }
    }
    FontDrawText(overlay, x, y, text.c_str(), kOverlayGreen);
}

// Runs once, since a negative mMarginLeft means unset. The right margin is 11 only when the host's
// first description string equals the constant, and 10 otherwise.
void TempixOverlay::SetMargins() {
    if (mMarginLeft >= 0) return;
    char description[4][256] = {};
    avxGlobal::GetHostDescription(description[0], description[1], description[2], description[3]);
    // One editor's viewer crops a pixel more on the right.
    static const char kCroppingHost[] = "Studio Xpress" "\xAA" " DV";
    mMarginLeft = 23;
    mMarginRight = std::strcmp(description[0], kCroppingHost) == 0 ? 11 : 10;
}

// Graph rows 1 to height - 4, columns between the margins. Example: width 720 with right margin 10
// ends at column 709.
TempixRect TempixOverlay::GraphRect(int32_t width, int32_t height) const {
    return TempixRect{1, mMarginLeft, height - 3, width - mMarginRight};
}

// Three 17-row button slots spanning columns x - 6 to x + 7, starting 76 rows above the graph's
// bottom. Example: bottom 477 gives top 401 and box rows 401 to 451.
TempixRect TempixOverlay::ButtonBox(const TempixRect& graph, double keyTime) const {
    const int32_t row = 15 + 2;  // one button: a glyph and its margins
    // The key time is taken as a fraction of the graph width and turned into a pixel column.
    const int32_t x = mMarginLeft + PixelCoordinate(keyTime * (graph.right - graph.left));
    const int32_t top = graph.bottom - (4 * row + 8);
    return TempixRect{top, x - 6, top + 3 * row, x + 8};
}

// Acts only when the last draw showed the graph and a key is selected. A press in the top 17 rows
// moves the key later in play order, and a press in the bottom 16 rows moves it earlier. Elsewhere
// in the box nothing changes.
bool TempixOverlay::OnMouseDown(double x, double y, uint32_t) {
    mModified = false;
    if (!mGraphShown) return false;
    auto* tempix = dynamic_cast<Tempix*>(GetInstance());
    if (tempix == nullptr) return false;
    mSpeedParam = tempix->FindParameter("speed");
    if (mSelectedKey == -1 || mSpeedParam == nullptr) return false;
    // The key may have gone since the draw.
    TempixKeyRecords& records = tempix->KeyRecords();
    avxParamKey* key = mSpeedParam->GetKey(mSelectedKey);
    if (key == nullptr || mSelectedKey >= static_cast<int32_t>(records.size())) return false;
    avxImage* buffer = GetOverlayBuffer();
    if (buffer == nullptr || buffer->GetWidth() <= 0 || buffer->GetHeight() <= 0) return false;

    // x and y arrive as fractions of the buffer size.
    const int32_t px = PixelCoordinate(x * buffer->GetWidth());
    const int32_t py = PixelCoordinate(y * buffer->GetHeight());
    const TempixRect box = ButtonBox(GraphRect(buffer->GetWidth(), buffer->GetHeight()), key->GetTime());
    if (px < box.left || px >= box.right || py < box.top || py >= box.bottom) return false;
    const int32_t row = 15 + 2;
    // IsNotLast and CanMoveEarlier guard the ends, so a press on a button that cannot act returns
    // false.
    if (IsNotLast(records, mSelectedKey) && py < box.top + row) {
        MoveKeyLater(records, mSelectedKey);
        mModified = true;
    } else if (CanMoveEarlier(records, mSelectedKey) && py > box.bottom - 2 - 15) {
        MoveKeyEarlier(records, mSelectedKey);
        mModified = true;
    }
    return mModified;
}

// The host hears of the change only here, once per press that moved a key.
bool TempixOverlay::OnMouseUp(double, double, uint32_t) {
    if (!mModified) return false;
    if (avxInstance_v1* instance = GetInstance()) {
        instance->SetHostParametersModified(1);
        instance->SetChanged(true);
    }
    mModified = false;
    return true;
}
