// The avxhost commands. Each returns the process exit code and throws Error
// for a failure the user should read about.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effect.h"

namespace avxhost {

struct InfoOptions {
    std::string effect;
    bool json = false;
};

struct RenderOptions {
    std::string target;  // PROJECT.json or EFFECT
    std::vector<std::string> inputs;  // [KEY=]MEDIA
    std::string output;
    std::string frames;   // A-B
    std::string console;  // file for the effect's console lines
    std::string codec;
    std::vector<std::string> sets;
    std::string keys;     // T1,T2,...
    std::optional<int> videoType, fieldMode, dominance;
    std::optional<int> model;  // model index within the library
    bool serial = false;  // encode on the render thread, not behind it
};

struct EditOptions {
    std::string project;
    std::vector<std::string> sets;
    int at = -1;
    int frame = 0;
};

struct UIOptions {
    std::string project;
    int frame = 0;
    std::optional<int> field;
    std::vector<DialogStep> script;
    std::string png;
};

struct OverlayOptions {
    std::string project;
    int frame = 0;
    std::optional<int> field;
    std::vector<std::pair<double, double>> clicks;  // pixels of the frame
    std::string output;
};

int RunInfo(const InfoOptions& o);
int RunRender(const RenderOptions& o);
int RunEdit(const EditOptions& o);
int RunUI(const UIOptions& o);
int RunOverlay(const OverlayOptions& o);

// Where the effect's console lines go: standard error, or a file.
class ConsoleOut {
public:
    explicit ConsoleOut(const std::string& file);
    ~ConsoleOut();
    void Write(const std::string& text);
    bool ToFile() const { return mFile != nullptr; }
    // Called before text goes to standard error, to clear a progress line.
    std::function<void()> beforeWrite;

private:
    FILE* mFile = nullptr;
};

}  // namespace avxhost
