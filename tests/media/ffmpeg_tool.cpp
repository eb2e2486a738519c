/*
 * Runs the ffmpeg and ffprobe programs through a shell pipe and turns their output into test
 * results. A failing exit either stops or flags the running test, raw BGRA output is cut into
 * pictures, and probe output is trimmed to one value. TestFolder and FolderEntries give each test
 * an emptied folder and a sorted listing of it.
 */
#include "ffmpeg_tool.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace avxhost::test {

namespace {

// Reads until fread returns 0, then reports pclose's wait status, which is 0 only on a clean exit;
// -1 means the pipe never opened.
std::string Capture(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    *status = pclose(pipe);
    return out;
}

}  // namespace

void Ffmpeg(const std::string& args) {
    int status = 0;
    // Folding stderr into the captured text puts ffmpeg's own errors in the failure message.
    std::string out = Capture(std::string(FFMPEG_PROGRAM) + " -nostdin -v error -y " + args + " 2>&1", &status);
    // ASSERT_EQ returns only from this function, not from the calling test.
    ASSERT_EQ(status, 0) << "ffmpeg " << args << "\n" << out;
}

std::vector<Picture> FfmpegFrames(const std::string& media, int width, int height) {
    int status = 0;
    std::string raw = Capture(std::string(FFMPEG_PROGRAM) + " -nostdin -v error -i '" + media +
                                  "' -f rawvideo -pix_fmt bgra -",
                              &status);
    std::vector<Picture> frames;
    EXPECT_EQ(status, 0) << "ffmpeg could not decode " << media;
    // Four bytes a pixel, so 37x21 gives 3108 bytes a frame.
    const size_t frameBytes = static_cast<size_t>(width) * height * 4;
    // A remainder means the size given is wrong, and the loop below drops those trailing bytes.
    EXPECT_EQ(raw.size() % frameBytes, 0u) << media << " did not decode to " << width << "x" << height;
    for (size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        Picture p(width, height);
        std::copy(raw.begin() + at, raw.begin() + at + frameBytes, p.pixels.begin());
        frames.push_back(std::move(p));
    }
    return frames;
}

std::string Probe(const std::string& media, const std::string& field) {
    int status = 0;
    std::string out = Capture(std::string(FFPROBE_PROGRAM) + " -v error -select_streams v:0 -show_entries stream=" +
                                  field + " -of default=noprint_wrappers=1:nokey=1 '" + media + "'",
                              &status);
    EXPECT_EQ(status, 0) << "ffprobe could not read " << media;
    // ffprobe ends its value with a line break, which is trimmed so that "tt\n" compares equal to
    // "tt".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string TestFolder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized names such as "Media/ClipProperties" would otherwise become nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    std::filesystem::path folder = std::filesystem::path(MEDIA_TEST_ROOT) / name;
    // Emptied first so files from an earlier run cannot show up in the FolderEntries checks.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace avxhost::test
