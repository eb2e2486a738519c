/*
 * Encodes same-sized pictures into one video file or a numbered picture sequence through FFmpeg,
 * writing under hidden names beside the target and renaming them only in Finish. Open checks the
 * options and the folder, picks the muxer, encoder and pixel format, and writes the header. Write
 * converts each picture into a reused frame, while Hand lends a BGRA picture's pixels straight to
 * the encoder and later gets them back through the shared Returned list that TakeReturned drains.
 * Send and WritePackets move frames through the encoder into the muxer. If State dies unfinished,
 * its destructor removes what was written.
 */
#include "writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "convert.h"
#include "error.h"
#include "libav.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace avxhost {

namespace {

// FFmpeg's image muxer numbers pictures from 1 unless told otherwise.
constexpr int kFirstPictureNumber = 1;

// "a.mkv" gives ".", "/a.mkv" gives "/" and "out/a.mkv" gives "out", with no trailing slash. Open
// appends "/" itself, so the root becomes "//", which POSIX paths accept.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the base name is searched, so a dot in a folder name does not count. "out.d/Clip.MKV" gives
// "mkv", and a name without a dot gives "".
std::string LowerExtension(const std::string& path) {
    std::string base = BaseOf(path);
    size_t dot = base.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : base.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The file picture `number` of a sequence goes to; the name itself when it has no pattern.
std::string PictureName(const std::string& pattern, int number) {
    // For a single picture name, which has no pattern, the call fails and the name comes back
    // unchanged.
    char name[4096];
    if (av_get_frame_filename2(name, sizeof name, pattern.c_str(), number, AV_FRAME_FILENAME_FLAGS_MULTIPLE) < 0)
        return pattern;
    return name;
}

// Only formats that are not RGB and have at least three components count, so gray formats are not
// tagged with a matrix.
bool IsYuvFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3;
}

// BGRA is taken whenever the encoder accepts it or lists no formats; Hand lends pictures only in
// that case. Otherwise FFmpeg picks the listed format that loses least from BGRA, counting alpha.
AVPixelFormat ChoosePixelFormat(const AVCodec* codec) {
    if (!codec->pix_fmts)
        return AV_PIX_FMT_BGRA;
    for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == AV_PIX_FMT_BGRA)
            return AV_PIX_FMT_BGRA;
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGRA, 1, nullptr);
}

}  // namespace

struct MediaWriter::State {
    std::string target;
    WriterOptions options;
    bool pictures = false;  // the image muxer: one file per frame
    bool numbered = false;  // the name has a frame number pattern
    std::string temp;       // the hidden file (or pattern) written until Finish
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    // Frames to convert into, reused once the encoder lets go of them: a fresh
    // frame-sized allocation per frame costs more than the copy into it.
    std::vector<AVFrame*> frames;
    AVPacket* packet = nullptr;
    std::unique_ptr<PictureToFrame> convert;
    // Shared with the pictures lent to the encoder, which may let go of them
    // after the writer is gone.
    std::shared_ptr<Returned> returned = std::make_shared<Returned>();
    // The number of frames the encoder has accepted. It is the pts of the next frame and the count
    // of picture files to rename or remove.
    int written = 0;
    bool finished = false;

    ~State();
    // Callers pass 0 for messages of their own. A negative err appends FFmpeg's text for it, which
    // is why some messages end in ": ".
    [[noreturn]] void Fail(const std::string& what, int err) const {
        throw Error("cannot write " + target + ": " + what + (err < 0 ? libav::ErrorText(err) : ""));
    }
    void Check(const Picture& picture) const;
    void Send(AVFrame* frame);
    void WritePackets();
    AVFrame* FreeFrame();
};

// Formats flagged AVFMT_NOFILE, such as the image muxer, open their own files, so there is no
// shared pb to close for them.
MediaWriter::State::~State() {
    if (format && !(format->oformat->flags & AVFMT_NOFILE))
        avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&encoder);
    for (AVFrame*& f : frames)
        av_frame_free(&f);
    av_packet_free(&packet);
    // temp is still empty when Open fails before the hidden name is chosen, or when avio_open
    // failed. In both cases no file exists.
    if (finished || temp.empty())
        return;
    // Unfinished: take back everything written so far.
    if (pictures) {
        // Pictures are numbered from kFirstPictureNumber, so three written frames remove hidden
        // pictures 1, 2 and 3.
        for (int i = 0; i < written; ++i)
            std::remove(PictureName(temp, kFirstPictureNumber + i).c_str());
    } else {
        std::remove(temp.c_str());
    }
}

// Drains every packet the encoder has ready. EAGAIN means it wants more input, and EOF means it
// has been fully flushed. Timestamps are rescaled because the muxer may change the stream's time
// base when the header is written.
void MediaWriter::State::WritePackets() {
    for (;;) {
        int err = avcodec_receive_packet(encoder, packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return;
        if (err < 0)
            Fail("encoding failed: ", err);
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        err = av_interleaved_write_frame(format, packet);
        if (err < 0)
            Fail("", err);
    }
}

// A frame is writable only when the writer holds its only reference, that is, once the encoder has
// let go of it. The pool grows to as many frames as the encoder holds at once.
AVFrame* MediaWriter::State::FreeFrame() {
    for (AVFrame* f : frames)
        if (av_frame_is_writable(f))
            return f;
    AVFrame* f = av_frame_alloc();
    if (!f)
        throw Error("out of memory writing " + target);
    // The frame is stored before its buffer is allocated, so the destructor frees it even if
    // av_frame_get_buffer fails.
    frames.push_back(f);
    f->format = encoder->pix_fmt;
    f->width = encoder->width;
    f->height = encoder->height;
    f->colorspace = encoder->colorspace;
    f->color_range = encoder->color_range;
    int err = av_frame_get_buffer(f, 0);
    if (err < 0)
        Fail("", err);
    return f;
}

std::unique_ptr<MediaWriter> MediaWriter::Open(const std::string& target, const WriterOptions& options) {
    libav::Setup();
    libav::ForgetLog();
    auto s = std::make_unique<State>();
    s->target = target;
    s->options = options;

    // All options are checked before any FFmpeg object exists, so these failures leave nothing
    // behind.
    if (target.empty())
        throw Error("no output named");
    if (options.width <= 0 || options.height <= 0)
        s->Fail("the picture size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                    " is not a size",
                0);
    if (options.rate.num <= 0 || options.rate.den <= 0)
        s->Fail("the frame rate " + std::to_string(options.rate.num) + "/" + std::to_string(options.rate.den) +
                    " is not a rate",
                0);
    if (options.fieldOrder < -1 || options.fieldOrder > 1)
        s->Fail("field order " + std::to_string(options.fieldOrder) + " is not -1, 0 or 1", 0);

    // The folder must be there and writable; say so now rather than at the first frame.
    const std::string folder = FolderOf(target);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        s->Fail("the folder " + folder + " does not exist", 0);
    if (!S_ISDIR(st.st_mode))
        s->Fail(folder + " is not a folder", 0);
    if (access(folder.c_str(), W_OK) != 0)
        s->Fail("the folder " + folder + " is not writable", 0);
    // An existing folder with the target's own name cannot be replaced by the rename in Finish.
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        s->Fail("it is a folder", 0);

    int err = avformat_alloc_output_context2(&s->format, nullptr, nullptr, target.c_str());
    if (err < 0 || !s->format)
        s->Fail("FFmpeg has no format for the name (try an extension such as .mkv, .mov or .mp4, or a "
                "numbered picture name such as out/%04d.png)",
                0);
    const AVOutputFormat* muxer = s->format->oformat;
    // The image muxer is chosen for picture names, and the number test tells a sequence apart from
    // a single picture.
    s->pictures = std::string(muxer->name) == "image2";
    s->numbered = av_filename_number_test(target.c_str()) != 0;

    // The encoder: as asked, else lossless for Matroska and NUT, else what the format prefers.
    const AVCodec* codec = nullptr;
    if (!options.codec.empty()) {
        codec = avcodec_find_encoder_by_name(options.codec.c_str());
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
            s->Fail("FFmpeg has no video encoder named '" + options.codec + "'", 0);
    } else {
        const std::string ext = LowerExtension(target);
        // Matroska and NUT get lossless FFV1. Any other extension gets the muxer's own guess for
        // the name.
        AVCodecID id = ext == "mkv" || ext == "nut"
                           ? AV_CODEC_ID_FFV1
                           : av_guess_codec(muxer, nullptr, target.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
        if (id == AV_CODEC_ID_NONE)
            s->Fail("the " + std::string(muxer->name) + " format holds no video", 0);
        codec = avcodec_find_encoder(id);
        if (!codec)
            s->Fail("this FFmpeg has no encoder for " + std::string(avcodec_get_name(id)), 0);
    }
    // A result of 0 means the format surely cannot hold the codec, while a negative "unknown"
    // result is allowed through.
    if (avformat_query_codec(muxer, codec->id, FF_COMPLIANCE_NORMAL) == 0)
        s->Fail("the " + std::string(muxer->name) + " format cannot hold " + codec->name + " video", 0);

    s->encoder = avcodec_alloc_context3(codec);
    s->packet = av_packet_alloc();
    if (!s->encoder || !s->packet)
        throw Error("out of memory opening " + target);
    AVCodecContext* enc = s->encoder;
    enc->width = options.width;
    enc->height = options.height;
    // The time base is one frame long, so pts 0, 1, 2 from Send are consecutive frames. For
    // example, a rate of 30000/1001 gives a time base of 1001/30000.
    enc->time_base = {options.rate.den, options.rate.num};
    enc->framerate = {options.rate.num, options.rate.den};
    enc->pix_fmt = ChoosePixelFormat(codec);
    enc->thread_count = 0;  // one per core, as FFmpeg's own command line does
    enc->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (IsYuvFormat(enc->pix_fmt)) {
        // Tag the matrix we convert with, so players undo it the same way.
        enc->colorspace = DefaultColorspace(options.height);
        enc->color_range = AVCOL_RANGE_MPEG;
    }
    if (options.fieldOrder >= 0) {
        enc->field_order = options.fieldOrder == 0 ? AV_FIELD_TT : AV_FIELD_BB;
        enc->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    } else {
        enc->field_order = AV_FIELD_PROGRESSIVE;
    }
    // Formats such as MP4 want codec headers in extradata rather than in the stream.
    if (muxer->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    err = avcodec_open2(enc, codec, nullptr);
    if (err < 0)
        s->Fail(std::string(codec->name) + " cannot encode " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " " + av_get_pix_fmt_name(enc->pix_fmt) + ": ",
                err);

    // Built after avcodec_open2, so the converter uses the format, matrix and range the encoder
    // was opened with.
    s->convert = std::make_unique<PictureToFrame>(enc->width, enc->height, enc->pix_fmt, enc->colorspace,
                                                  enc->color_range);

    s->stream = avformat_new_stream(s->format, nullptr);
    if (!s->stream)
        throw Error("out of memory opening " + target);
    err = avcodec_parameters_from_context(s->stream->codecpar, enc);
    if (err < 0)
        s->Fail("", err);
    s->stream->time_base = enc->time_base;
    s->stream->avg_frame_rate = enc->framerate;

    // Hidden temporary names beside the target; renamed on Finish.
    const std::string prefix = "." + std::to_string(getpid()) + ".part.";
    s->temp = folder + "/" + prefix + BaseOf(target);
    if (s->pictures) {
        // The image muxer opens each picture file itself from the url, so the url is pointed at
        // the hidden pattern instead of opening pb.
        av_freep(&s->format->url);
        s->format->url = av_strdup(s->temp.c_str());
    } else {
        err = avio_open(&s->format->pb, s->temp.c_str(), AVIO_FLAG_WRITE);
        if (err < 0) {
            s->temp.clear();  // nothing was made
            s->Fail("", err);
        }
    }
    err = avformat_write_header(s->format, nullptr);
    if (err < 0)
        s->Fail("", err);
    return std::unique_ptr<MediaWriter>(new MediaWriter(std::move(s)));
}

MediaWriter::MediaWriter(std::unique_ptr<State> state) : mState(std::move(state)) {}

MediaWriter::~MediaWriter() = default;

int MediaWriter::FramesWritten() const { return mState->written; }

std::string MediaWriter::CodecName() const { return mState->encoder->codec->name; }

// A single picture file without a number takes only its first frame: with "still.png", the second
// Write throws.
void MediaWriter::State::Check(const Picture& picture) const {
    if (finished)
        throw Error("cannot write " + target + ": it is already finished");
    if (picture.width != options.width || picture.height != options.height)
        Fail("a frame of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                 " does not fit an output of " + std::to_string(options.width) + "x" +
                 std::to_string(options.height),
             0);
    if (pictures && !numbered && written == 1)
        Fail("a single picture file holds one frame; for a sequence use a numbered name such as "
             "frames/%04d.png",
             0);
}

// The pts counts frames in the one-frame time base. written grows only after the encoder accepts
// the frame, so the count that Finish renames and the destructor removes matches what was sent.
// fieldOrder 0 means top field first, 1 means bottom field first, and -1 means progressive.
void MediaWriter::State::Send(AVFrame* frame) {
    frame->pts = written;
    frame->interlaced_frame = options.fieldOrder >= 0 ? 1 : 0;
    frame->top_field_first = options.fieldOrder == 0 ? 1 : 0;
    int err = avcodec_send_frame(encoder, frame);
    if (err < 0)
        Fail("encoding failed: ", err);
    ++written;
    WritePackets();
}

void MediaWriter::Write(const Picture& picture) {
    State& s = *mState;
    s.Check(picture);
    // The picture is checked before a frame is taken, so a rejected picture allocates nothing.
    AVFrame* frame = s.FreeFrame();
    s.convert->Convert(picture, *frame);
    s.Send(frame);
}

// Pictures the encoder has let go of, for the writer's caller to render into again.
struct MediaWriter::Returned {
    std::mutex lock;
    std::vector<Picture> pictures;
};

namespace {

// A picture lent to the encoder; it goes home when the encoder lets go,
// on whichever thread that happens.
struct Loan {
    Picture picture;
    std::shared_ptr<MediaWriter::Returned> home;
};

// FFmpeg calls this once the last reference to the lent buffer is dropped. The unique_ptr deletes
// the Loan on return, and the shared home keeps the list alive even when the writer is already
// gone.
void ReturnLoan(void* opaque, uint8_t*) {
    std::unique_ptr<Loan> loan(static_cast<Loan*>(opaque));
    std::lock_guard<std::mutex> hold(loan->home->lock);
    loan->home->pictures.push_back(std::move(loan->picture));
}

// Encoders read rows with vector loads; lend only rows that keep them aligned.
constexpr uintptr_t kLendAlignment = 16;

}  // namespace

// Lends only when the encoder takes BGRA and both the first row and every row stride are 16-byte
// aligned. Otherwise it falls back to Write and the caller keeps the picture. When lent, the
// caller's picture is left empty and comes back later through TakeReturned.
void MediaWriter::Hand(Picture& picture) {
    State& s = *mState;
    const bool asIs = s.encoder->pix_fmt == AV_PIX_FMT_BGRA && picture.RowBytes() % kLendAlignment == 0 &&
                      reinterpret_cast<uintptr_t>(picture.pixels.data()) % kLendAlignment == 0;
    if (!asIs) {
        Write(picture);
        return;
    }
    s.Check(picture);
    AVFrame* frame = av_frame_alloc();
    Loan* loan = frame ? new (std::nothrow) Loan : nullptr;
    if (loan)
        frame->buf[0] = av_buffer_create(picture.pixels.data(), picture.pixels.size(), ReturnLoan, loan, 0);
    // Until av_buffer_create succeeds, no buffer owns the loan, so it is deleted here by hand.
    if (!frame || !loan || !frame->buf[0]) {
        delete loan;
        av_frame_free(&frame);
        throw Error("out of memory writing " + s.target);
    }
    frame->data[0] = picture.pixels.data();
    frame->linesize[0] = static_cast<int>(picture.RowBytes());
    frame->width = picture.width;
    frame->height = picture.height;
    frame->format = AV_PIX_FMT_BGRA;
    loan->home = s.returned;
    loan->picture = std::move(picture);  // the pixels stay where the frame points
    picture = Picture();
    // A failed Send is caught so that the writer's frame reference is still dropped. With no
    // encoder reference left, ReturnLoan then runs at once and the picture goes back to the list.
    std::exception_ptr failure;
    try {
        s.Send(frame);
    } catch (...) {
        failure = std::current_exception();
    }
    av_frame_free(&frame);  // the encoder holds its own reference for as long as it needs one
    if (failure)
        std::rethrow_exception(failure);
}

// Returns an empty Picture when nothing has come back yet. The most recently returned picture
// comes first.
Picture MediaWriter::TakeReturned() {
    std::lock_guard<std::mutex> hold(mState->returned->lock);
    std::vector<Picture>& pictures = mState->returned->pictures;
    if (pictures.empty())
        return Picture();
    Picture picture = std::move(pictures.back());
    pictures.pop_back();
    return picture;
}

// A second call does nothing. Sending a null frame flushes the encoder, and EOF is tolerated in
// case it was already flushed.
void MediaWriter::Finish() {
    State& s = *mState;
    if (s.finished)
        return;
    int err = avcodec_send_frame(s.encoder, nullptr);
    if (err < 0 && err != AVERROR_EOF)
        s.Fail("encoding failed: ", err);
    s.WritePackets();
    err = av_write_trailer(s.format);
    if (err < 0)
        s.Fail("", err);
    if (!(s.format->oformat->flags & AVFMT_NOFILE)) {
        err = avio_closep(&s.format->pb);
        if (err < 0)
            s.Fail("", err);
    }
    // If a rename fails, finished stays false, so the destructor removes the hidden pictures that
    // were not yet renamed.
    if (s.pictures) {
        for (int i = 0; i < s.written; ++i) {
            const int number = kFirstPictureNumber + i;
            if (std::rename(PictureName(s.temp, number).c_str(), PictureName(s.target, number).c_str()) != 0) {
                // errno is read before the removals below can change it.
                const std::string reason = strerror(errno);
                for (int j = 0; j < i; ++j)  // a sequence comes whole or not at all
                    std::remove(PictureName(s.target, kFirstPictureNumber + j).c_str());
                s.Fail("cannot name " + PictureName(s.target, number) + ": " + reason, 0);
            }
        }
    } else if (std::rename(s.temp.c_str(), s.target.c_str()) != 0) {
        s.Fail(strerror(errno), 0);
    }
    s.finished = true;
}

}  // namespace avxhost
