// Writing: pixels through lossless targets exactly (read back by the ffmpeg
// program), field order flagged, nothing left behind by an unfinished
// writer, and the messages for targets that cannot be written.
#include <filesystem>

#include <gtest/gtest.h>

#include "error.h"
#include "ffmpeg_tool.h"
#include "reader.h"
#include "writer.h"

namespace avxhost {
namespace {

using test::FfmpegFrames;
using test::FolderEntries;
using test::Probe;
using test::TestFolder;

// Every channel varies across the picture and from frame to frame, alpha too.
Picture Ramp(int width, int height, int frame) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = p.Pixel(x, y);
            px[0] = static_cast<uint8_t>(x * 7 + frame * 40);
            px[1] = static_cast<uint8_t>(y * 11 + x);
            px[2] = static_cast<uint8_t>(255 - x * 3 - frame);
            px[3] = static_cast<uint8_t>((x + y) * 9 + frame * 13);
        }
    }
    return p;
}

std::vector<Picture> WriteRamps(const std::string& target, WriterOptions options, int frames) {
    std::vector<Picture> written;
    auto writer = MediaWriter::Open(target, options);
    for (int n = 0; n < frames; ++n) {
        written.push_back(Ramp(options.width, options.height, n));
        writer->Write(written.back());
    }
    writer->Finish();
    return written;
}

void ExpectSame(const std::vector<Picture>& got, const std::vector<Picture>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n)
        EXPECT_TRUE(got[n].pixels == want[n].pixels) << "frame " << n << " differs";
}

// An odd size on purpose: nothing may assume even sides.
TEST(WriterRoundTrip, LosslessTargetsKeepEveryByteIncludingAlpha) {
    std::string folder = TestFolder();
    struct {
        std::string name, codec;
    } cases[] = {{"out.mkv", "ffv1"}, {"out.nut", "ffv1"}, {"frames/%04d.png", "png"}};
    std::filesystem::create_directories(folder + "/frames");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder + "/" + c.name;
        WriterOptions options;
        options.width = 37;
        options.height = 21;
        std::vector<Picture> written = WriteRamps(target, options, 5);

        EXPECT_EQ(Probe(target, "codec_name"), c.codec);
        ExpectSame(FfmpegFrames(target, 37, 21), written);
        ExpectSame([&] {
            auto clip = OpenClip(target);
            std::vector<Picture> read;
            for (int n = 0; n < clip->FrameCount(); ++n)
                read.push_back(*clip->Frame(n));
            return read;
        }(), written);
    }
    // FFmpeg's numbering, from 1; and no temporary files left beside them.
    EXPECT_EQ(FolderEntries(folder + "/frames"),
              (std::vector<std::string>{"0001.png", "0002.png", "0003.png", "0004.png", "0005.png"}));
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"frames", "out.mkv", "out.nut"}));
}

TEST(WriterRoundTrip, OtherTargetsGetTheirFormatsDefaultCodecAndEveryFrame) {
    std::string folder = TestFolder();
    WriterOptions options;
    options.width = 64;
    options.height = 48;
    options.rate = {30000, 1001};
    struct {
        std::string name, codec;
    } cases[] = {{"out.mp4", "h264"}, {"out.avi", "mpeg4"}, {"single.png", "png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder + "/" + c.name;
        const int frames = c.name == "single.png" ? 1 : 6;
        WriteRamps(target, options, frames);
        EXPECT_EQ(Probe(target, "codec_name"), c.codec);
        auto clip = OpenClip(target);
        EXPECT_EQ(clip->FrameCount(), frames);
        EXPECT_EQ(clip->Width(), 64);
        if (frames > 1) {
            EXPECT_EQ(clip->Rate().num, 30000);
            EXPECT_EQ(clip->Rate().den, 1001);
        }
    }
}

// Handing a frame over lends its pixels to encoders that take BGRA as it is,
// and the picture comes back once the encoder lets go: ffv1 holds one frame
// at a time; ffvhuff's frame threads hold a few. Rows 37 pixels wide cannot
// be lent, so that frame is copied and stays with the caller. Each way, the
// file holds exactly the frames handed over.
TEST(WriterRoundTrip, HandedFramesAreWrittenExactlyWhetherLentOrCopied) {
    std::string folder = TestFolder();
    struct {
        std::string codec;
        int width;
        bool lent;
        int mostOut;  // pictures the encoder may hold at once
    } cases[] = {{"ffv1", 64, true, 2}, {"ffvhuff", 64, true, 8}, {"ffv1", 37, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec + " " + std::to_string(c.width));
        const std::string target = folder + "/" + c.codec + std::to_string(c.width) + ".nut";
        WriterOptions options;
        options.width = c.width;
        options.height = 24;
        options.codec = c.codec;
        std::vector<Picture> written;
        auto writer = MediaWriter::Open(target, options);
        int out = 0;
        for (int n = 0; n < 12; ++n) {
            written.push_back(Ramp(options.width, options.height, n));
            Picture handed = written.back();
            writer->Hand(handed);
            EXPECT_EQ(handed.width, c.lent ? 0 : c.width);
            if (c.lent) ++out;
            for (Picture back = writer->TakeReturned(); back.width > 0; back = writer->TakeReturned()) {
                EXPECT_EQ(back.width, c.width);
                --out;
            }
            EXPECT_LE(out, c.mostOut);
        }
        writer->Finish();
        writer.reset();
        ExpectSame(FfmpegFrames(target, options.width, options.height), written);
    }
}

TEST(WriterFields, InterlacedOutputCarriesItsFieldOrder) {
    std::string folder = TestFolder();
    struct {
        int fieldOrder;
        std::string probed;
    } cases[] = {{0, "tt"}, {1, "bb"}, {-1, "progressive"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probed);
        const std::string target = folder + "/" + c.probed + ".mkv";
        WriterOptions options;
        options.width = 32;
        options.height = 24;
        options.fieldOrder = c.fieldOrder;
        std::vector<Picture> written = WriteRamps(target, options, 2);
        EXPECT_EQ(Probe(target, "field_order"), c.probed);
        auto clip = OpenClip(target);
        EXPECT_EQ(clip->FieldOrder(), c.fieldOrder);
        // The lines stay where they were: no field is moved or blended.
        ExpectSame(FfmpegFrames(target, 32, 24), written);
    }
}

// A render that fails part way drops its writer without Finish: no file, no
// partial sequence, no temporary, and an older file of that name untouched.
TEST(WriterUnfinished, LeavesNothingBehind) {
    std::string folder = TestFolder();
    WriterOptions options;
    options.width = 16;
    options.height = 16;
    WriteRamps(folder + "/kept.mkv", options, 1);
    const auto keptSize = std::filesystem::file_size(folder + "/kept.mkv");

    for (std::string name : {"gone.mkv", "seq%03d.png", "kept.mkv"}) {
        SCOPED_TRACE(name);
        auto writer = MediaWriter::Open(folder + "/" + name, options);
        for (int n = 0; n < 3; ++n)
            writer->Write(Ramp(16, 16, n));
    }
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"kept.mkv"});
    EXPECT_EQ(std::filesystem::file_size(folder + "/kept.mkv"), keptSize);
}

TEST(WriterErrors, EachBadTargetGetsAClearMessage) {
    std::string folder = TestFolder();
    WriterOptions good;
    good.width = 16;
    good.height = 16;
    auto with = [&](auto change) {
        WriterOptions o = good;
        change(o);
        return o;
    };
    struct {
        std::string target;
        WriterOptions options;
        std::vector<std::string> said;
    } cases[] = {
        {folder + "/no/such/folder/out.mkv", good, {"cannot write", "out.mkv", "does not exist"}},
        {folder + "/out.nosuchformat", good, {"cannot write", "out.nosuchformat", "no format"}},
        {folder, good, {"cannot write", "is a folder"}},
        {folder + "/out.mkv", with([](WriterOptions& o) { o.codec = "nosuchcodec"; }), {"out.mkv", "nosuchcodec"}},
        {folder + "/out.mkv", with([](WriterOptions& o) { o.width = 0; }), {"out.mkv", "0x16"}},
        {folder + "/out.mkv", with([](WriterOptions& o) { o.rate = {0, 1}; }), {"out.mkv", "rate"}},
        {folder + "/out.mp4", with([](WriterOptions& o) { o.codec = "pcm_s16le"; }), {"out.mp4", "pcm_s16le"}},
        {folder + "/out.mp4", with([](WriterOptions& o) { o.codec = "ffv1"; }), {"out.mp4", "cannot hold ffv1"}},
        // MPEG-1 knows a short list of rates; the encoder's refusal reaches the user.
        {folder + "/out.mpg", with([](WriterOptions& o) { o.rate = {1, 1}; }), {"out.mpg", "mpeg1video", "1/1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            MediaWriter::Open(c.target, c.options);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            std::string message = e.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            for (const std::string& word : c.said)
                EXPECT_NE(message.find(word), std::string::npos) << "'" << word << "' not in: " << message;
        }
    }
    EXPECT_TRUE(FolderEntries(folder).empty());
}

TEST(WriterErrors, FramesThatDoNotFitAreRefused) {
    std::string folder = TestFolder();
    WriterOptions options;
    options.width = 16;
    options.height = 16;

    auto writer = MediaWriter::Open(folder + "/out.mkv", options);
    try {
        writer->Write(Picture(16, 15));
        ADD_FAILURE() << "a 16x15 frame was written to a 16x16 output";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("16x15"), std::string::npos) << e.what();
    }

    // One picture file holds one frame; a second needs a numbered name.
    auto single = MediaWriter::Open(folder + "/still.png", options);
    single->Write(Ramp(16, 16, 0));
    try {
        single->Write(Ramp(16, 16, 1));
        ADD_FAILURE() << "two frames went to one picture file";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("%04d"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace avxhost
