// Renders of every deliverable on pictures made in memory, each reduced to a
// checksum of its output bytes and checked against renders.txt. The Linux
// and Windows builds read the same table, so a deliverable that rounds
// differently on one platform (x87 arithmetic, a different printf, a
// structure laid out otherwise) fails here.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "effect.h"
#include "filt.h"

namespace {

using avxhost::Effect;
using avxhost::MemoryClip;
using avxhost::Picture;
using avxhost::Value;

// FNV-1a, 64 bits.
uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    // The start value is the standard FNV-1a 64-bit offset basis. An empty input returns it
    // unchanged, so even an empty render yields a fixed, comparable sum.
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        // XOR first and multiply second is the 1a order. The unsigned multiply wraps modulo 2^64,
        // so the result is the same on every platform.
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// If renders.txt cannot be opened, getline fails at once and the table stays empty. Every later
// lookup then fails and prints the line this build would need.
std::map<std::string, uint64_t> Table() {
    std::map<std::string, uint64_t> table;
    std::ifstream in(CHECKSUM_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex;
        // Fields after the sum are ignored, a line with fewer than two fields is dropped, and a
        // repeated name keeps its last sum. A second field that does not begin with hex digits
        // makes std::stoull throw.
        if (fields >> name >> hex) table[name] = std::stoull(hex, nullptr, 16);
    }
    return table;
}

// A line "NAME@PLATFORM SUM" holds where one platform is known to differ.
#if defined(_WIN32)
const char* const kPlatform = "win32";
#else
const char* const kPlatform = "linux";
#endif

void ExpectChecksum(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Being static, the table is read once, on the first call, and every test in the run shares
    // it.
    static const std::map<std::string, uint64_t> table = Table();
    char line[128];
    // The printed line has the table's own layout, the name and then 16 zero-padded lowercase hex
    // digits, so it can be pasted straight into renders.txt.
    std::snprintf(line, sizeof line, "%s %016" PRIx64, name.c_str(), Checksum(bytes));
    // The platform line wins: on Windows, "tempix_overlay@win32" is looked up before
    // "tempix_overlay".
    auto it = table.find(name + "@" + kPlatform);
    if (it == table.end()) it = table.find(name);
    // ASSERT returns only from this helper, so the calling test goes on to its later checksums
    // while this one is recorded as failed.
    ASSERT_NE(it, table.end()) << "renders.txt has no line for " << name << "; this build gives:\n" << line;
    EXPECT_EQ(Checksum(bytes), it->second) << "this build gives:\n" << line;
}

// Frame n of a busy clip: smooth ramps that move, with fine noise from a
// fixed sequence, so that every filter and curve has something to round.
std::shared_ptr<MemoryClip> Clip(int frames, int width, int height) {
    std::vector<Picture> pictures;
    // One seed runs across all frames and pixels, so the noise differs between frames. It restarts
    // on every call, so each call gives the same clip.
    uint32_t seed = 12345;
    for (int n = 0; n < frames; n++) {
        Picture p(width, height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                seed = seed * 1103515245u + 12345u;
                // Bits 16 to 19 of the seed, giving noise from 0 to 15.
                const int noise = static_cast<int>((seed >> 16) & 15);
                uint8_t* d = p.Pixel(x, y);
                // The first and third bytes change with n, so consecutive frames differ. The
                // second byte depends only on position and noise.
                d[0] = static_cast<uint8_t>((x * 5 + n * 7 + noise) & 255);
                d[1] = static_cast<uint8_t>((y * 9 + x + noise) & 255);
                d[2] = static_cast<uint8_t>(((x + y) * 3 + n * 11) & 255);
                d[3] = 255;
            }
        pictures.push_back(std::move(p));
    }
    return std::make_shared<MemoryClip>(std::move(pictures));
}

std::string PluginPath(const std::string& deliverable) {
    // For example, "Tempix" gives PLUGIN_DIR + "/Tempix.avx".
    return std::string(PLUGIN_DIR) + "/" + deliverable + ".avx";
}

// Every frame of the effect's output, one after the other. A render that
// only copied its input would make a weak checksum: it must change something.
std::vector<uint8_t> RenderAll(Effect& fx, int frames, MemoryClip& input) {
    std::vector<uint8_t> all, in;
    Picture out;
    for (int n = 0; n < frames; n++) {
        fx.Render(n, out);
        all.insert(all.end(), out.pixels.begin(), out.pixels.end());
        const auto& source = input.Frame(n)->pixels;
        in.insert(in.end(), source.begin(), source.end());
    }
    // Output and input are compared as whole concatenations, so a render of a different size also
    // counts as changed. EXPECT lets the checksum still be checked.
    EXPECT_TRUE(all != in) << "the render left its input as it was";
    return all;
}

avxhost::Timeline Interlaced() {
    avxhost::Timeline t;
    t.videoType = avxVideo625;
    t.fieldMode = avxFieldModeFields;
    t.dominance = avxFieldOdd;
    return t;
}

// The kernels' values come from the platform's mathematics library (exp,
// sin, cos, sqrt): every value, to the bit, at 1/64 steps over its support.
TEST(Checksums, FilterKernelValues) {
    // The table is filled before its count and entries are read below.
    filter_table_init();
    for (int k = 0; k < filter_table_count(); k++) {
        const FilterKernel& kernel = filter_table[k];
        std::vector<uint8_t> bytes;
        // 1/64 is exact in binary, so when the support is a multiple of 1/64 the sum hits +support
        // exactly. A support of 2 gives 257 values.
        for (double x = -kernel.support; x <= kernel.support; x += 1.0 / 64) {
            const double v = kernel.func(x, kernel.client_data);
            uint8_t b[sizeof v];
            // The double's own bytes are hashed, so a difference in the last bit changes the sum.
            std::memcpy(b, &v, sizeof v);
            bytes.insert(bytes.end(), b, b + sizeof v);
        }
        ExpectChecksum(std::string("kernel_") + kernel.name, bytes);
    }
}

#ifdef HAVE_TEMPIX
TEST(Checksums, TempixSlowMotionAndItsOverlay) {
    Effect fx(avxhost::Plugin::Load(PluginPath("Tempix")));
    auto clip = Clip(8, 72, 48);
    fx.AttachClip("input", clip);
    fx.SetTimeline(Interlaced());
    fx.SetValue("speed", Value::Number(37));
    fx.SetValue("blending", Value::Flag(true));
    ExpectChecksum("tempix_slow_blended", RenderAll(fx, 8, *clip));

    // The same effect keeps speed 37 and its timeline, so this render differs from the first only
    // in the values set here.
    fx.SetValue("blending", Value::Flag(false));
    fx.SetValue("outputMode", Value::List(1));
    fx.SetValue("deinterlace", Value::List(3));
    ExpectChecksum("tempix_slow_progressive_adaptive", RenderAll(fx, 8, *clip));

    // The overlay bytes skip the RenderAll check and are summed as drawn.
    fx.SetCurrentFrame(3);
    Picture overlay(200, 150);
    fx.DrawOverlay(overlay);
    ExpectChecksum("tempix_overlay", overlay.pixels);
}
#endif

#ifdef HAVE_GRATIX
TEST(Checksums, GratixQuadAndVectorscope) {
    Effect fx(avxhost::Plugin::Load(PluginPath("Gratix")));
    auto clip = Clip(2, 96, 64);
    fx.AttachClip("input", clip);
    ExpectChecksum("gratix_quad", RenderAll(fx, 2, *clip));
    // The second render keeps every other value, so only these two settings change between the two
    // sums.
    fx.SetValue("quadenable", Value::Flag(false));
    fx.SetValue("method0", Value::List(2));
    ExpectChecksum("gratix_vectorscope", RenderAll(fx, 2, *clip));
}
#endif

#ifdef HAVE_CHROMALT
TEST(Checksums, ChromaltLiftGammaAndSelectiveColour) {
    Effect fx(avxhost::Plugin::Load(PluginPath("Chromalt")));
    auto clip = Clip(2, 64, 40);
    fx.AttachClip("input", clip);
    fx.SetValue("rgbLiftEnable", Value::Flag(true));
    fx.SetValue("liftG", Value::Number(12));
    fx.SetValue("rgbGammaEnable", Value::Flag(true));
    fx.SetValue("gammaR", Value::Number(30));
    fx.SetValue("gammaM", Value::Number(-17));
    ExpectChecksum("chromalt_lift_gamma", RenderAll(fx, 2, *clip));

    fx.SetValue("sourceEnable0", Value::Flag(true));
    fx.SetValue("sourceColor0", Value::Colour(0.2, 0.6, 0.4));
    fx.SetValue("tolerance", Value::Number(25));
    fx.SetValue("maskBlur", Value::Number(3));
    fx.SetValue("doReplace", Value::Flag(true));
    fx.SetValue("targetHue", Value::Number(70));
    fx.SetValue("targetSat", Value::Number(-30));
    ExpectChecksum("chromalt_selective", RenderAll(fx, 2, *clip));
}
#endif

#ifdef HAVE_SPECKLO
TEST(Checksums, SpeckloScaledPatch) {
    Effect fx(avxhost::Plugin::Load(PluginPath("Specklo")));
    auto clip = Clip(4, 80, 60);
    fx.AttachClip("input1", clip);
    fx.AttachClip("input2", clip);
    fx.SetValue("bypass", Value::Flag(false));
    fx.SetValue("target", Value::Rect(-0.2, -0.15, 0.25, 0.2));
    fx.SetValue("softness", Value::Number(20));
    fx.SetValue("source", Value::List(2));
    fx.SetValue("enable", Value::Flag(true));
    fx.SetValue("xoffset", Value::Number(7.3));
    fx.SetValue("yoffset", Value::Number(-4.1));
    fx.SetValue("scale", Value::Number(103.4));
    ExpectChecksum("specklo_scaled_patch", RenderAll(fx, 4, *clip));
}
#endif

#ifdef HAVE_STEADON
TEST(Checksums, QuiverelAndSteadon) {
    auto plugin = avxhost::Plugin::Load(PluginPath("Steadon"));
    // One loaded plug-in gives both effects, chosen by the indices 0 and 1.
    Effect quiverel(plugin, 0);
    auto clip = Clip(4, 64, 48);
    quiverel.AttachClip("input", clip);
    quiverel.SetTimeline(Interlaced());
    quiverel.SetValue("blend", Value::Number(35));
    ExpectChecksum("quiverel_blend", RenderAll(quiverel, 4, *clip));

    Effect steadon(plugin, 1);
    steadon.AttachClip("input", clip);
    const std::string record = "Light=(2900,2700,2500) Dark=(400,420,440) ChromaPos=(300,250) ChromaNeg=(-280,-260)";
    std::vector<uint8_t> data(record.begin(), record.end());
    // The terminating zero is part of the instance data handed to the effect.
    data.push_back(0);
    steadon.SetInstanceData(data);
    steadon.SetValue("doDark", Value::Flag(true));
    steadon.SetValue("doChroma", Value::Flag(true));
    steadon.SetValue("gain", Value::Number(115));
    ExpectChecksum("steadon_zones", RenderAll(steadon, 4, *clip));
}
#endif

}  // namespace
