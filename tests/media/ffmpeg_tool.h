// The ffmpeg and ffprobe programs as independent witnesses: they make the
// media the tests read and decode what the writer wrote.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture.h"

namespace avxhost::test {

// Runs ffmpeg with ARGS (already quoted); fails the test if it fails.
void Ffmpeg(const std::string& args);
// Every frame of MEDIA (a file or pattern) as decoded by ffmpeg to blue, green, red, alpha.
std::vector<Picture> FfmpegFrames(const std::string& media, int width, int height);
// One field of the first video stream, as ffprobe prints it ("tt", "ffv1", ...).
std::string Probe(const std::string& media, const std::string& field);

// A folder of its own for the running test, emptied first.
std::string TestFolder();
// Names in a folder, hidden ones too, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace avxhost::test
