// avxOverlay_v1: the host's defaults and its two services.
#include "host_state.h"

namespace avxhost {
// This is defined in model.cpp. The overlay base constructor reads it the same way the model
// constructor does, but it takes the overlay record.
extern thread_local HostState* gConstructing;
}

avxOverlay_v1::avxOverlay_v1()
    : mHost(avxhost::gConstructing ? &avxhost::gConstructing->overlayRecord : nullptr) {}
avxOverlay_v1::~avxOverlay_v1() = default;

// Default handlers: drawing and the window calls do nothing, and every mouse or key handler
// returns false, meaning the event was not taken.
void avxOverlay_v1::Draw(bool) {}
bool avxOverlay_v1::OnMouseDown(double, double, uint32_t) { return false; }
bool avxOverlay_v1::OnMouseMove(double, double, uint32_t) { return false; }
bool avxOverlay_v1::OnMouseUp(double, double, uint32_t) { return false; }
bool avxOverlay_v1::OnMouseDrag(double, double, uint32_t) { return false; }
bool avxOverlay_v1::OnMouseIdle(double, double, uint32_t) { return false; }
bool avxOverlay_v1::OnKeyDown(uint32_t, uint32_t) { return false; }
bool avxOverlay_v1::OnKeyUp(uint32_t, uint32_t) { return false; }
void avxOverlay_v1::OnNewNativeWindow(void*) {}
void avxOverlay_v1::SetDisplayMode(int32_t) {}
void avxOverlay_v1::Invalidate() {}

// Null when the overlay has no record or the record has no state; otherwise it is whatever
// instance the host state holds, which may itself be null.
avxInstance_v1* avxOverlay_v1::GetInstance() {
    return mHost && mHost->state ? mHost->state->instance : nullptr;
}

avxImage* avxOverlay_v1::GetOverlayBuffer() {
    return mHost && mHost->state ? mHost->state->overlayBuffer : nullptr;
}
