// What the Windows loader is offered that it cannot use: each gets one
// message naming the file and what is wrong with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effect.h"

namespace {

std::string LoadError(const std::string& path) {
    try {
        avxhost::Plugin::Load(path);
    } catch (const avxhost::Error& e) {
        return e.what();
    }
    return "(loaded)";
}

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Write(const std::string& name, const std::vector<char>& bytes) {
    const std::string path = std::string(SCRATCH_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A working 32-bit plug-in with its PE header's machine changed.
std::vector<char> WithMachine(uint16_t machine) {
    std::vector<char> b = Bytes(PROBE_PLUGIN);
    const size_t pe = static_cast<uint8_t>(b.at(0x3c)) | static_cast<uint8_t>(b.at(0x3d)) << 8;
    b.at(pe + 4) = static_cast<char>(machine & 0xff);
    b.at(pe + 5) = static_cast<char>(machine >> 8);
    return b;
}

// The start of a 64-bit Linux shared library (ELF header, x86-64, ET_DYN).
std::vector<char> ElfLibrary() {
    std::vector<char> b(4096, 0);
    const char ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1, 0};
    std::copy(ident, ident + sizeof ident, b.begin());
    b[16] = 3;     // shared object
    b[18] = 0x3e;  // x86-64
    return b;
}

TEST(WindowsLoader, AWorkingPluginLoads) {
    auto plugin = avxhost::Plugin::Load(PROBE_PLUGIN);
    EXPECT_GE(plugin->ModelCount(), 1);
}

TEST(WindowsLoader, EachBadLibraryGetsOneClearMessage) {
    struct Case {
        std::string path, says;
    };
    const Case cases[] = {
        {NO_ENTRY_PLUGIN, "it does not export avxNewModel_v1"},
        {Write("Wide.avx", WithMachine(0x8664)), "a 64-bit Windows DLL; this host loads 32-bit (x86) DLLs"},
        {Write("Linux.avx", ElfLibrary()), "a Linux (ELF) library, not a Windows DLL"},
        {Write("Text.avx", {'h', 'e', 'l', 'l', 'o', '\n'}), "not a Windows DLL"},
        {MISSING_DLL_PLUGIN, "it needs vanishing.dll, which is not installed beside it or on the system"},
        {MISSING_FUNCTION_PLUGIN, "a function it imports is missing from the DLLs it needs"},
    };
    for (const Case& c : cases) {
        const std::string message = LoadError(c.path);
        EXPECT_EQ(message.rfind("cannot load plug-in " + c.path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
    }
}

TEST(WindowsLoader, TheSameLibrariesLoadWhereTheirImportsAre) {
    // The missing-function plug-in beside the DLL it was linked against.
    EXPECT_NO_THROW(avxhost::Plugin::Load(COMPLETE_PLUGIN)) << LoadError(COMPLETE_PLUGIN);
}

}  // namespace
