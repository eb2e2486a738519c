// Loading plug-ins with the Windows loader. Its own reasons for refusing a
// file are terse (and the same for a Linux library as for a 64-bit DLL), so
// a refused file's headers are read to say what it is and what it lacks.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library.h"

namespace avxhost {
namespace {

uint16_t Word(const std::vector<char>& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t Dword(const std::vector<char>& b, size_t at) {
    return static_cast<uint32_t>(Word(b, at)) | static_cast<uint32_t>(Word(b, at + 2)) << 16;
}

std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What kind of file this is, when it is not a 32-bit x86 Windows DLL; empty when it is one.
std::string WrongKind(const std::vector<char>& b) {
    if (b.size() >= 4 && b[0] == 0x7f && b[1] == 'E' && b[2] == 'L' && b[3] == 'F')
        return "a Linux (ELF) library, not a Windows DLL";
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') return "not a Windows DLL";
    const uint32_t pe = Dword(b, 0x3c);
    if (pe > b.size() - 24 || b[pe] != 'P' || b[pe + 1] != 'E' || b[pe + 2] != 0 || b[pe + 3] != 0)
        return "not a Windows DLL";
    const uint16_t machine = Word(b, pe + 4);
    if (machine == 0x8664) return "a 64-bit Windows DLL; this host loads 32-bit (x86) DLLs";
    if (machine != 0x14c) return "a Windows DLL for another processor; this host loads 32-bit (x86) DLLs";
    const uint16_t characteristics = Word(b, pe + 22);
    if ((characteristics & 0x2000) == 0) return "a Windows program, not a DLL";
    return "";
}

// One DLL a 32-bit PE file imports, with the functions it takes from it by name.
struct Import {
    std::string library;
    std::vector<std::string> functions;
};

// The file's import directory, read defensively: a damaged table ends the walk.
std::vector<Import> Imports(const std::vector<char>& b) {
    std::vector<Import> imports;
    const uint32_t pe = Dword(b, 0x3c);
    const size_t optional = pe + 24;
    const uint16_t sections = Word(b, pe + 6);
    const uint16_t optionalSize = Word(b, pe + 20);
    if (optionalSize < 112 || optional + optionalSize > b.size()) return imports;
    const size_t table = optional + optionalSize;
    auto offsetOf = [&](uint32_t rva) -> size_t {
        for (uint16_t s = 0; s < sections; s++) {
            const size_t h = table + s * 40u;
            if (h + 40 > b.size()) break;
            const uint32_t va = Dword(b, h + 12), size = Dword(b, h + 16), raw = Dword(b, h + 20);
            if (rva >= va && rva < va + size) return raw + (rva - va);
        }
        return 0;
    };
    auto text = [&](size_t at) {
        std::string s;
        while (at != 0 && at < b.size() && b[at] != 0) s += b[at++];
        return s;
    };
    // Data directory 1 of a PE32 header; one 20-byte descriptor a DLL.
    for (size_t d = offsetOf(Dword(b, optional + 104)); d != 0 && d + 20 <= b.size(); d += 20) {
        if (Dword(b, d + 12) == 0) break;
        Import import{text(offsetOf(Dword(b, d + 12))), {}};
        const uint32_t lookup = Dword(b, d) != 0 ? Dword(b, d) : Dword(b, d + 16);
        for (size_t t = offsetOf(lookup); t != 0 && t + 4 <= b.size(); t += 4) {
            const uint32_t entry = Dword(b, t);
            if (entry == 0) break;
            if (entry & 0x80000000u) continue;  // by ordinal
            import.functions.push_back(text(offsetOf(entry) + 2));
        }
        imports.push_back(std::move(import));
    }
    return imports;
}

std::string SystemMessage(DWORD code) {
    char text[512] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.'))
        text[--n] = 0;
    std::string s = n > 0 ? text : "error";
    return s + " (Windows error " + std::to_string(code) + ")";
}

std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void* OpenLibrary(const std::string& path, std::string& why) {
    // The Windows loader wants backslashes for the altered search path: the
    // plug-in's own folder is searched first for the DLLs it imports.
    std::string native = path;
    for (char& c : native)
        if (c == '/') c = '\\';
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(native.c_str(), sizeof full, full, nullptr);
    if (length > 0 && length < sizeof full) native = full;
    const std::vector<char> bytes = ReadFile(native);
    const std::string kind = WrongKind(bytes);
    if (!kind.empty()) {
        why = kind;
        return nullptr;
    }
    // No message boxes from the loader: the caller reports the failure.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE module = LoadLibraryExA(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = module == nullptr ? GetLastError() : 0;
    SetThreadErrorMode(oldMode, nullptr);
    if (module != nullptr) {
        // Some loaders (Wine's) stand in for a missing function rather than
        // refuse the library; the plug-in would fail at its first call.
        for (const Import& import : Imports(bytes)) {
            HMODULE from = GetModuleHandleA(import.library.c_str());
            if (from == nullptr) continue;
            for (const std::string& function : import.functions)
                if (GetProcAddress(from, function.c_str()) == nullptr) {
                    FreeLibrary(module);
                    why = "a function it imports is missing from the DLLs it needs (" + import.library +
                          " has no " + function + "; an older version?)";
                    return nullptr;
                }
        }
        return module;
    }

    if (error == ERROR_MOD_NOT_FOUND) {
        // Name the DLL that is missing, as the loader does not.
        for (const Import& import : Imports(bytes)) {
            const std::string& name = import.library;
            SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
            std::string beside = Folder(native) + name;
            HMODULE found = LoadLibraryExA(beside.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (found == nullptr) found = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            SetThreadErrorMode(oldMode, nullptr);
            if (found == nullptr) {
                why = "it needs " + name + ", which is not installed beside it or on the system";
                return nullptr;
            }
            FreeLibrary(found);
        }
        why = "a DLL it needs is missing: " + SystemMessage(error);
    } else if (error == ERROR_PROC_NOT_FOUND) {
        why = "a function it imports is missing from the DLLs it needs (an older version?): " +
              SystemMessage(error);
    } else {
        why = SystemMessage(error);
    }
    return nullptr;
}

void* FindSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace avxhost
