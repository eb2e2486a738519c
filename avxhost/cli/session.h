// An effect made ready from a project: its library loaded, its clips opened,
// its timeline, keyframes, values and instance data set. And the way back:
// what the effect changed, written into the project.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect.h"
#include "project.h"

namespace avxhost {

struct Session {
    Project project;
    std::unique_ptr<Effect> effect;
    Timeline timeline;  // resolved: every field filled
};

// Values given on the command line on top of the project's (--set KEY=VALUE).
struct Overrides {
    std::vector<std::string> sets;
    std::vector<double> keys;  // --keys; empty keeps the project's
    std::optional<int> videoType, fieldMode, dominance;
};

// Throws Error naming the project field or the input that is wrong.
std::unique_ptr<Session> OpenSession(Project project, const Overrides& overrides = {});

// Parks the editor on a frame as a user would: the frame is rendered (the
// editor shows it before the user acts) and becomes the current one, with the
// given field or, by default, the first field for field rendering. Returns
// the rendered frame.
Picture Park(Session& session, int frame, std::optional<int> field);

// Writes the effect's parameter values and instance data back into the
// project, atomically; returns false (and writes nothing) when nothing changed.
bool WriteBack(Session& session);

}  // namespace avxhost
