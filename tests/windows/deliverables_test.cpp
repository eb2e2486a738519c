// The deliverables as files: 32-bit Windows DLLs that import from avx.dll and
// the system only (the C++ runtime linked in) and export exactly their entry
// points under plain C names. Read from the files' own headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct PeFile {
    uint16_t machine = 0, characteristics = 0;
    std::set<std::string> imports, exports;
};

PeFile Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes past the end read as 0, so a truncated file yields zero fields instead of an
    // out-of-range read. dword joins two little-endian words.
    auto word = [&](size_t at) { return at + 2 <= b.size() ? uint32_t(b[at] | b[at + 1] << 8) : 0u; };
    auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    PeFile f;
    // A file that is too short or lacks "MZ" returns all zeros and empty sets, which fails the
    // machine check below.
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') return f;
    // 0x3c holds the PE header's offset. The COFF header follows the 4-byte signature; the
    // optional header starts at pe + 24, and the section table follows it, whose size is stored at
    // pe + 20.
    const size_t pe = dword(0x3c), optional = pe + 24, sections = pe + 24 + word(pe + 20);
    f.machine = static_cast<uint16_t>(word(pe + 4));
    f.characteristics = static_cast<uint16_t>(word(pe + 22));
    // Maps an RVA to a file offset through the section whose range holds it (each section header
    // is 40 bytes). The result is 0 when no section matches, which ends the loops below.
    auto offset = [&](uint32_t rva) -> size_t {
        for (uint32_t s = 0; s < word(pe + 6); s++) {
            const size_t h = sections + 40 * s;
            if (rva >= dword(h + 12) && rva < dword(h + 12) + dword(h + 16)) return dword(h + 20) + rva - dword(h + 12);
        }
        return 0;
    };
    // Reads a NUL-terminated name; offset 0 or a position past the end gives an empty string.
    auto text = [&](size_t at) {
        std::string s;
        while (at != 0 && at < b.size() && b[at] != 0) s += static_cast<char>(b[at++]);
        return s;
    };
    // Data directories of a PE32 header: 0 exports, 1 imports.
    if (const size_t e = offset(dword(optional + 96))) {
        // In the export directory, +24 is the number of names and +32 the RVA of the array of name
        // RVAs.
        for (uint32_t i = 0; i < dword(e + 24); i++) f.exports.insert(text(offset(dword(offset(dword(e + 32)) + 4 * i))));
    }
    // Import descriptors are 20 bytes each, with the DLL name's RVA at +12; a zero name ends the
    // table. Names are lowercased so the set matches regardless of case.
    for (size_t d = offset(dword(optional + 104)); d != 0 && dword(d + 12) != 0; d += 20) {
        std::string name = text(offset(dword(d + 12)));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        f.imports.insert(name);
    }
    return f;
}

TEST(WindowsDeliverables, ArePe32DllsWithTheirEntryPointsAndSystemImportsOnly) {
    const struct {
        const char* name;
        std::set<std::string> exports;
    } deliverables[] = {
        {"Tempix", {"avxNewModel_v1", "avxNewOverlay_v1"}},
        {"Gratix", {"avxNewModel_v1", "avxNumModels_v1"}},
        {"Chromalt", {"avxNewModel_v1"}},
        {"Specklo", {"avxNewModel_v1", "avxNumModels_v1"}},
        {"Steadon", {"avxNewModel_v1", "avxNumModels_v1"}},
    };
    // Every import must appear in this set, and avx.dll must be one of them.
    const std::set<std::string> allowed = {"avx.dll", "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"};
    for (const auto& d : deliverables) {
        const PeFile f = Read(std::string(PLUGIN_DIR) + "/" + d.name + ".avx");
        EXPECT_EQ(f.machine, 0x14c) << d.name << ": 32-bit x86";
        EXPECT_NE(f.characteristics & 0x2000, 0) << d.name << ": a DLL";
        EXPECT_EQ(f.exports, d.exports) << d.name;
        EXPECT_EQ(f.imports.count("avx.dll"), 1u) << d.name << " is bound to avx.dll";
        for (const std::string& dll : f.imports) EXPECT_EQ(allowed.count(dll), 1u) << d.name << " imports " << dll;
    }
}

}  // namespace
