// An interactive drawing over the host's viewer, made by a plug-in's
// avxNewOverlay_v1 and tied by the host to one instance.
#pragma once

#include "avx_image.h"
#include "avx_instance.h"
#include "avx_types.h"

struct avxHostOverlay;  // the host's record behind each overlay

// Mouse flags passed to the handlers.
enum avxMouseFlags : uint32_t {
    avxMouseLeft = 1u << 0,
    avxMouseRight = 1u << 1,
    avxMouseShift = 1u << 8,
    avxMouseControl = 1u << 9,
};

class AVX_API avxOverlay_v1 {
public:
    avxOverlay_v1();
    // Virtual operations, in the host's slot order. Positions are fractions of
    // the overlay's width and height.
    virtual ~avxOverlay_v1();
    // Draws into GetOverlayBuffer(); draw false means the overlay is not shown.
    virtual void Draw(bool draw);
    virtual bool OnMouseDown(double x, double y, uint32_t flags);
    virtual bool OnMouseMove(double x, double y, uint32_t flags);
    virtual bool OnMouseUp(double x, double y, uint32_t flags);
    virtual bool OnMouseDrag(double x, double y, uint32_t flags);
    virtual bool OnMouseIdle(double x, double y, uint32_t flags);
    virtual bool OnKeyDown(uint32_t key, uint32_t flags);
    virtual bool OnKeyUp(uint32_t key, uint32_t flags);
    virtual void OnNewNativeWindow(void* window);
    virtual void SetDisplayMode(int32_t mode);
    virtual void Invalidate();

    avxInstance_v1* GetInstance();
    // The host's picture of the viewer area, blue, green, red, alpha.
    avxImage* GetOverlayBuffer();

    avxHostOverlay* Host() const { return mHost; }

private:
    friend struct avxHostOverlay;
    avxHostOverlay* mHost;
};
