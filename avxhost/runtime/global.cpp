// avxGlobal: the host's description, one per process as in an editor.
#include <cstring>
#include <mutex>

#include "avx_global.h"
#include "host_description.h"

namespace avxhost {

// The lock lets one thread set the description while another answers an effect.
static std::mutex gDescriptionLock;
static std::array<std::string, 4> gDescription = {"avxhost", "1.0", "", ""};

void SetGlobalHostDescription(const std::array<std::string, 4>& description) {
    std::lock_guard<std::mutex> lock(gDescriptionLock);
    gDescription = description;
}

// Returns a copy, so the caller reads it after the lock is released.
std::array<std::string, 4> GlobalHostDescription() {
    std::lock_guard<std::mutex> lock(gDescriptionLock);
    return gDescription;
}

}  // namespace avxhost

// Callers must pass buffers of at least 256 bytes or null. Each non-null buffer gets at most 255
// bytes of its entry plus a terminator, and null buffers are skipped. The answer is true even when
// every buffer is null.
bool avxGlobal::GetHostDescription(char* first, char* second, char* third, char* fourth) {
    auto d = avxhost::GlobalHostDescription();
    char* out[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; i++) {
        if (out[i] == nullptr) continue;
        size_t n = std::min(d[i].size(), static_cast<size_t>(255));
        std::memcpy(out[i], d[i].data(), n);
        out[i][n] = 0;
    }
    return true;
}
