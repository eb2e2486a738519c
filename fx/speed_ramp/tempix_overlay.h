// The speed graph over the editor's viewer. It shows either the motion mask
// of the adaptive deinterlacer, or the source picture with the speed curve,
// its segment markers and the source time code; on the graph, two buttons
// move the keyframe under the playhead along the play path.
#pragma once

#include <cstdint>

#include "avx.h"
#include "image_ref.h"
#include "tempix_image.h"
#include "tempix_pen.h"

class Tempix;

class TempixOverlay : public avxOverlay_v1 {
public:
    TempixOverlay();
    ~TempixOverlay() override;

    void Draw(bool draw) override;
    // A press on "+" or "-" of the key under the playhead moves it; true when it did.
    bool OnMouseDown(double x, double y, uint32_t flags) override;
    // After a press that moved a key: the host is told that parameters changed.
    bool OnMouseUp(double x, double y, uint32_t flags) override;

    // The key (index among the keys of "speed") under the playhead at the last draw, or -1.
    int32_t SelectedKey() const { return mSelectedKey; }

private:
    void DrawViews(Tempix& tempix, avxImage& buffer);
    void DrawMotionView(Tempix& tempix, const ImageRef& overlay);
    void DrawSourceView(Tempix& tempix, const ImageRef& overlay, const avxFormat& format);
    void DrawGraph(Tempix& tempix, const ImageRef& overlay, double position);
    void DrawTimeCode(Tempix& tempix, const ImageRef& overlay);
    void SetMargins();
    TempixRect GraphRect(int32_t width, int32_t height) const;
    // The box of the "+", order and "-" buttons of the key at that time.
    TempixRect ButtonBox(const TempixRect& graph, double keyTime) const;

    avxParameter* mSpeedParam = nullptr;  // looked up at each draw and click
    int32_t mSelectedKey = -1;
    bool mModified = false;    // a press moved a key since the last release
    bool mGraphShown = true;   // the last draw drew the graph; presses act only then
    int32_t mMarginLeft = -1;  // graph margins, set on first use
    int32_t mMarginRight = -1;
    int32_t mCachedField = -1;
    int32_t mCachedFrame = -1;
    TempixImagePtr mSourcePicture;  // the source picture of the cached frame and field
};

// The library's overlay factory; null when there is no memory for it.
avxOverlay_v1* NewTempixOverlay();
