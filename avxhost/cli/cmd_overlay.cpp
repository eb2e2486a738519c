// avxhost overlay: the effect's overlay drawn over the rendered frame, with
// clicks on it as the user would make them.
#include <cstdio>

#include "commands.h"
#include "session.h"
#include "writer.h"

namespace avxhost {

int RunOverlay(const OverlayOptions& o) {
    auto session = OpenSession(LoadProject(o.project));
    Effect& e = *session->effect;
    const Timeline& t = session->timeline;
    if (!e.HasOverlay()) throw Error(e.Identity().name + " has no overlay");
    // The viewer shows the rendered frame; the overlay is drawn over it.
    Picture frame = Park(*session, o.frame, o.field);
    Picture overlay(t.width, t.height);
    e.DrawOverlay(overlay);
    bool changed = false;
    for (const auto& [x, y] : o.clicks) {
        if (x < 0 || y < 0 || x >= t.width || y >= t.height)
            throw Error("--click " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                        " is outside the " + std::to_string(t.width) + "x" + std::to_string(t.height) + " frame");
        double fx = x / t.width, fy = y / t.height;
        e.OverlayMouse(Mouse::Down, fx, fy);
        bool released = e.OverlayMouse(Mouse::Up, fx, fy);
        changed = changed || released;
        std::printf("click %g,%g: %s\n", x, y, released ? "the effect changed its parameters" : "no change");
        if (released) {
            // The runtime has run the effect's update; the editor renders the
            // frame again with the changed parameters and redraws the overlay,
            // so the next click meets what the user sees.
            frame = Park(*session, o.frame, o.field);
            overlay = Picture(t.width, t.height);
            e.DrawOverlay(overlay);
        }
    }

    // The overlay over the frame, by its alpha.
    Picture shown = frame;
    for (size_t i = 0; i + 3 < shown.pixels.size(); i += 4) {
        int a = overlay.pixels[i + 3];
        for (int c = 0; c < 3; c++)
            shown.pixels[i + c] = static_cast<uint8_t>((overlay.pixels[i + c] * a + frame.pixels[i + c] * (255 - a)) / 255);
        shown.pixels[i + 3] = 255;
    }
    WriterOptions w;
    w.width = shown.width;
    w.height = shown.height;
    auto writer = MediaWriter::Open(o.output, w);
    writer->Write(shown);
    writer->Finish();
    std::printf("drew %s\n", o.output.c_str());
    if (changed || e.ParametersModified()) {
        if (WriteBack(*session)) std::printf("wrote %s\n", o.project.c_str());
    }
    return 0;
}

}  // namespace avxhost
