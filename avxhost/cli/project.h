// Project files: what effect, on which media, with which values. Loaded with
// validation that names the bad field; written back atomically.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "clip.h"

namespace avxhost {

using json = nlohmann::ordered_json;

struct Project {
    std::string path;  // the file it came from; empty for a command-line render
    json doc = json::object();  // the document as read, kept so that writing back loses nothing

    std::string effect;
    int model = 0;
    // Input key and media; the key is empty for a clip the command line did not name.
    std::vector<std::pair<std::string, std::string>> inputs;
    std::string output;
    std::optional<int> videoType, fieldMode, dominance, length;
    std::optional<Rational> rate;
    std::optional<std::vector<double>> keyframes;
    json parameters = json::object();  // key -> a value, or one value per keyframe
    std::optional<std::vector<uint8_t>> instanceData;
    std::optional<std::array<std::string, 4>> description;
    std::optional<int> instanceType;
};

// Reads and checks a project file; throws Error "FILE: FIELD: problem".
Project LoadProject(const std::string& path);

// Writes the project to its file through a temporary file and a rename.
void SaveProject(Project& project);

// "30000/1001", "25" or 29.97 as a rate; throws Error naming the field.
Rational ParseRate(const json& j, const std::string& field);

// Instance data in a project: a string is the text and its terminating zero
// byte, as effects store text; {"hex": "..."} is any bytes.
std::vector<uint8_t> InstanceDataFromJson(const json& j, const std::string& field);
json InstanceDataToJson(const std::vector<uint8_t>& data);

}  // namespace avxhost
