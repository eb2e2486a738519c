/*
 * Locates an effect's plug-in library. PluginPath builds an ordered folder list from the
 * environment variable, the executable's location and a fixed relative folder. FindPlugin either
 * takes its argument as a file path or searches that list, first for the exact file name and then
 * for a case-insensitive stem match. When nothing matches, it throws an Error listing every folder
 * and every .avx stem it saw.
 */
#include "plugin_path.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "error.h"

namespace fs = std::filesystem;

namespace avxhost {

std::vector<std::string> PluginPath() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("AVX_PLUGIN_PATH")) {
        std::string s = env;
        size_t start = 0;
        // Splits on colons and drops empty pieces, so "a::b:" yields only "a" and "b".
        while (start <= s.size()) {
            size_t colon = s.find(':', start);
            std::string dir = s.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!dir.empty()) dirs.push_back(dir);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    char exe[PATH_MAX];
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        // Goes up two levels from the executable: /opt/x/bin/avxhost gives /opt/x/plugins.
        dirs.push_back((fs::path(exe).parent_path().parent_path() / "plugins").string());
    }
    dirs.push_back("build/plugins");
    return dirs;
}

std::string FindPlugin(const std::string& effect) {
    std::error_code ec;
    // A slash, or a ".avx" ending with at least one character before it, means a path that is used
    // as given without searching.
    if (effect.find('/') != std::string::npos ||
        (effect.size() > 4 && effect.compare(effect.size() - 4, 4, ".avx") == 0)) {
        if (!fs::exists(effect, ec)) throw Error("no plug-in file " + effect);
        return effect;
    }
    std::vector<std::string> known;
    for (const auto& dir : PluginPath()) {
        fs::path exact = fs::path(dir) / (effect + ".avx");
        if (fs::is_regular_file(exact, ec)) return exact.string();
        // With an error code, a missing or unreadable folder yields no entries instead of
        // throwing.
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".avx") continue;
            std::string stem = entry.path().stem().string();
            if (strcasecmp(stem.c_str(), effect.c_str()) == 0) return entry.path().string();
            known.push_back(stem);
        }
    }
    std::string list;
    for (const auto& k : known) list += (list.empty() ? "" : ", ") + k;
    std::string where;
    for (const auto& d : PluginPath()) where += (where.empty() ? "" : ":") + d;
    throw Error("no effect \"" + effect + "\" on the plug-in path (" + where + ")" +
                (list.empty() ? "" : "; found: " + list));
}

}  // namespace avxhost
