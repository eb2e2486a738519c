// The speed graph: source position (up) against effect time (across), with
// the limits of the source, the position shown now, the curve, the playhead,
// a marker where each segment of the play path starts, and the play-order
// buttons of the key under the playhead.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "key_records.h"
#include "overlay_colours.h"
#include "tempix.h"
#include "tempix_font.h"
#include "tempix_overlay.h"
#include "truncate.h"

namespace {

// Where a source position and an effect time fall on the graph. A clip of a
// single unit has no span of positions: everything of it lies on the bottom row.
struct GraphScale {
    int32_t left, bottom, width, height;
    int32_t units;

    int32_t Y(double position) const {
        if (units <= 1) return bottom;
        return bottom - PixelCoordinate(height * position / (units - 1) + 0.5);
    }
    int32_t X(double time) const { return left + PixelCoordinate(width * time + 0.5); }
    // The time of a unit, 0 at the first and 1 at the last.
    double TimeOfUnit(int32_t unit) const { return units <= 1 ? 0.0 : static_cast<double>(unit) / (units - 1); }
};

// The marker sprite, pointing up at its point: an outline and its interior,
// 14 x 7, '#' fully inked. Drawn above a point it is turned upside down.
constexpr int kSpriteWidth = 14, kSpriteHeight = 7;
constexpr const char* kMarkerOutline[kSpriteHeight] = {
    "......##......",
    ".....#..#.....",
    "....#....#....",
    "...#......#...",
    "..#........#..",
    ".#..........#.",
    "##############",
};
constexpr const char* kMarkerInterior[kSpriteHeight] = {
    "..............",
    "......##......",
    ".....####.....",
    "....######....",
    "...########...",
    "..##########..",
    "..............",
};

uint8_t MaskAt(const char* const* mask, int row, int column) { return mask[row][column] == '#' ? 255 : 0; }

// A mask value m writes the colour where it is 255 and mixes every byte of
// the pixel with it by m / 255 where it lies between.
void Stamp(const ImageRef& overlay, const char* const* mask, bool upsideDown, int32_t left, int32_t top,
           uint32_t colour) {
    for (int r = 0; r < kSpriteHeight; r++) {
        const int64_t y = int64_t{top} + r;
        if (y < 0 || y >= overlay.height) continue;
        const int maskRow = upsideDown ? kSpriteHeight - 1 - r : r;
        for (int c = 0; c < kSpriteWidth; c++) {
            const int64_t x = int64_t{left} + c;
            const uint32_t m = MaskAt(mask, maskRow, c);
            if (m == 0 || x < 0 || x >= overlay.width) continue;
            uint8_t* p = overlay.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
            for (int i = 0; i < 4; i++) {
                const uint32_t ink = (colour >> (8 * i)) & 255;
                p[i] = static_cast<uint8_t>(m == 255 ? ink : ((255 - m) * p[i] + m * ink) / 255);
            }
        }
    }
}

// Path segments are numbered from 1 on the markers and the buttons; one
// digit is all there is room for, so 10 and above show as "0".
char SegmentDigit(int32_t number) { return number >= 1 && number <= 9 ? static_cast<char>('0' + number) : '0'; }

void DrawMarker(const ImageRef& overlay, int32_t x, int32_t y, int32_t number, bool highlighted) {
    const int32_t glyph = 15 + 2;  // a glyph and its margins
    const bool below = !(int64_t{y} + glyph + 8 > overlay.height);
    const int32_t left = x - 6;
    const int32_t spriteTop = below ? y + 1 : y - 8;
    Stamp(overlay, kMarkerOutline, !below, left, spriteTop, kOverlayDark);
    Stamp(overlay, kMarkerInterior, !below, left, spriteTop, highlighted ? kOverlayMagenta : kOverlayGrey);

    const int32_t boxTop = below ? y + 8 : y - 25;
    const TempixRect box = {boxTop, left, boxTop + glyph, left + 14};
    PenFillRect(TempixPen{overlay, kOverlayLabel}, box);
    PenFrameRect(TempixPen{overlay, kOverlayDark}, box);
    const char label[2] = {SegmentDigit(number), 0};
    FontDrawText(overlay, box.left + 2, box.top + 2, label, highlighted ? kOverlayLabelBlue : kOverlayDark);
}

}  // namespace

void TempixOverlay::DrawGraph(Tempix& tempix, const ImageRef& overlay, double position) {
    const TempixRect graph = GraphRect(overlay.width, overlay.height);
    const int32_t units = tempix.UnitCount();
    const GraphScale scale = {graph.left, graph.bottom, graph.right - graph.left, graph.bottom - graph.top, units};

    // The source's first and last units, across the whole overlay.
    const TempixPen band = {overlay, kOverlayBand};
    PenFillRect(band, {graph.top, 0, graph.top + 2, overlay.width});
    PenFillRect(band, {graph.bottom - 1, 0, graph.bottom + 1, overlay.width});

    // The position shown now.
    const int32_t shown = scale.Y(position);
    PenFillRect(TempixPen{overlay, kOverlayGreen}, {shown - 1, 0, shown + 1, overlay.width});

    // The curve, sampled at no more points than the graph has columns.
    const TempixPen trace = {overlay, kOverlayYellow};
    const int32_t samples = std::min(scale.width, units);
    if (samples == 1) {
        const int32_t y = scale.Y(tempix.SourcePositionOfUnit(0));
        PenFillRect(trace, {y, scale.left, y + 1, scale.left + 1});
    }
    int32_t lastX = 0, lastY = 0;
    for (int32_t i = 0; samples >= 2 && i < samples; i++) {
        const double along = static_cast<double>(i) / (samples - 1);
        const int32_t unit = PixelCoordinate((units - 1) * along + 0.5);
        const int32_t x = scale.X(along), y = scale.Y(tempix.SourcePositionOfUnit(unit));
        if (i > 0) PenLine(trace, lastX, lastY, x, y);
        lastX = x;
        lastY = y;
    }

    // The playhead.
    const int32_t now = scale.X(tempix.GetTime());
    PenFillRect(TempixPen{overlay, kOverlayBlue}, {0, now, overlay.height, now + 1});

    // The key under the playhead, if any: the last within half a frame.
    mSelectedKey = -1;
    int32_t selectedOrder = 0;
    double selectedTime = 0.0;
    const TempixKeyRecords& records = tempix.KeyRecords();
    const int32_t frames = tempix.GetTotalFrames();
    const int32_t keys = mSpeedParam != nullptr && frames > 0 ? mSpeedParam->GetNumKeys() : 0;
    for (int32_t i = 0; i < keys; i++) {
        avxParamKey* key = mSpeedParam->GetKey(i);
        if (key == nullptr || std::fabs(key->GetTime() - tempix.GetTime()) >= 0.5 / frames) continue;
        mSelectedKey = i;
        selectedTime = key->GetTime();
        if (i < static_cast<int32_t>(records.size()) && records[i].order > 0) selectedOrder = records[i].order;
    }

    // Where each segment of the path starts.
    const TempixCurve& curve = tempix.Curve();
    const int32_t tabled = std::min(units, static_cast<int32_t>(curve.segmentStart.size()));
    for (int32_t u = 0; u < tabled; u++) {
        const int32_t segment = curve.segmentStart[u];
        if (segment < 0) continue;
        const int32_t number = segment + 1;
        const int32_t x = scale.X(scale.TimeOfUnit(u));
        const int32_t y = scale.Y(std::floor(tempix.SourcePositionOfUnit(u)));
        DrawMarker(overlay, x, y, number, number == selectedOrder);
    }

    // "+" moves the key later on the path, "-" earlier; its order between them.
    if (mSelectedKey == -1) return;
    const TempixRect box = ButtonBox(graph, selectedTime);
    PenFillRect(TempixPen{overlay, kOverlayBackdrop}, box);
    const int32_t row = 15 + 2;
    const bool later = IsNotLast(records, mSelectedKey), earlier = CanMoveEarlier(records, mSelectedKey);
    const char order[2] = {SegmentDigit(selectedOrder), 0};
    FontDrawText(overlay, box.left + 2, box.top + 2, "+", later ? kOverlayEnabled : kOverlayDisabled);
    FontDrawText(overlay, box.left + 2, box.top + 2 + row, order, kOverlayEnabled);
    FontDrawText(overlay, box.left + 2, box.top + 2 + 2 * row, "-", earlier ? kOverlayEnabled : kOverlayDisabled);
}
