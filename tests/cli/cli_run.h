// Running avxhost and ffmpeg as a user would, and reading what they wrote.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cli {

struct Run {
    int code = -1;
    std::string out;  // standard output and standard error together
};

inline Run Shell(const std::string& command) {
    Run r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline Run Avxhost(const std::string& args) { return Shell(std::string(AVXHOST) + " " + args); }

// A fresh folder for one test.
inline std::string Folder(const std::string& name) {
    std::string dir = ::testing::TempDir() + "/avxhost_cli_" + name;
    Shell("rm -rf " + Quote(dir) + " && mkdir -p " + Quote(dir));
    return dir;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every frame of a media file as FFmpeg decodes it, blue, green, red, alpha.
inline std::string DecodeBGRA(const std::string& media, const std::string& input_options = "") {
    std::string raw = media + ".raw";
    Run r = Shell("ffmpeg -v error -y " + input_options + " -i " + Quote(media) +
                  " -f rawvideo -pix_fmt bgra " + Quote(raw));
    EXPECT_EQ(r.code, 0) << r.out;
    return ReadFile(raw);
}

inline std::string Probe(const std::string& media, const std::string& entries) {
    return Shell("ffprobe -v error -select_streams v:0 -show_entries stream=" + entries +
                 " -of default=noprint_wrappers=1 " + Quote(media))
        .out;
}

}  // namespace cli
