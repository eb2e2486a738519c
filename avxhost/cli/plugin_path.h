// Finding an effect's library: a path to a .avx file, or a deliverable name
// looked up on the plug-in path.
#pragma once

#include <string>
#include <vector>

namespace avxhost {

// The folders searched, in order: $AVX_PLUGIN_PATH (colon-separated), then the
// plugins folder beside this program's build, then ./build/plugins.
std::vector<std::string> PluginPath();

// The file of an effect; throws Error listing what the path holds when nothing matches.
std::string FindPlugin(const std::string& effect);

}  // namespace avxhost
