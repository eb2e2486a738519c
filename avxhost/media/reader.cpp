#include "reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "convert.h"
#include "error.h"
#include "frame_cache.h"
#include "frame_index.h"
#include "libav.h"
#include "sequence_start.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace avxhost {

namespace {

const std::string kLavfiPrefix = "lavfi:";
// Frames ahead are reached by decoding on, unless a seek to a key frame
// would skip more than this many frames (a seek also drains the decoder's
// threads, so it must save real work).
constexpr int kDecodeOnLimit = 8;
// While decoding towards a frame, this many frames before it are kept as well:
// field and retiming effects often step back by one or two.
constexpr int kKeepBehind = 4;
// Seeks that land after the frame are retried from earlier key frames this
// many times before the source is read again from the start.
constexpr int kSeekTries = 3;
// Generated sources are counted by generating them; one that runs longer than
// this is taken to have no end.
constexpr int kLavfiMostSeconds = 600;
// Corrupt packets are skipped; this many in a row means the stream is unusable.
constexpr int kMostDecodeFailures = 100;
// After frame n is asked for, frames up to n + kReadAhead are decoded on the
// clip's own thread while the caller works on n: a render's decoding then
// overlaps its effect and its encoding instead of waiting its turn.
constexpr int kReadAhead = 2;

int ScaledSide(int given, int otherGiven, int side, int otherSide) {
    if (given > 0)
        return given;
    if (otherGiven > 0)  // keep the shape: side * otherGiven / otherSide, rounded
        return std::max(1, static_cast<int>((2LL * side * otherGiven + otherSide) / (2LL * otherSide)));
    return side;
}

// FFmpeg's own command line labels top-field-first material TB and
// bottom-field-first BT, so the first letter is the one that counts here.
int FieldOrderOf(AVFieldOrder order) {
    switch (order) {
    case AV_FIELD_TT:
    case AV_FIELD_TB: return 0;
    case AV_FIELD_BB:
    case AV_FIELD_BT: return 1;
    default: return -1;
    }
}

class MediaClip : public Clip {
public:
    MediaClip(const std::string& media, const OpenOptions& options);
    ~MediaClip() override;

    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }
    int FrameCount() const override { return mIndex.count; }
    Rational Rate() const override { return mRate; }
    int FieldOrder() const override { return mFieldOrder; }
    std::string Name() const override { return mName; }
    std::shared_ptr<const Picture> Frame(int n) override;

    ReadStats Stats();

private:
    void OpenInput();
    void CloseInput();
    void Reopen();
    bool Seek(int64_t t);
    void FeedDecoder();
    bool ReceiveFrame();
    int IndexOfDecoded() const;
    std::shared_ptr<const Picture> Keep(int n);
    std::shared_ptr<const Picture> DecodeTo(int n);
    std::shared_ptr<const Picture> SeekTo(int n);
    std::shared_ptr<const Picture> Fetch(int n);
    bool ReadAheadWanted() const;
    void Work();

    std::string mName;
    bool mLavfi;
    long mSequenceStart = -1;  // a picture sequence's first number on disk
    int mWidth = 0, mHeight = 0;
    Rational mRate;
    int mFieldOrder = -1;
    FrameIndex mIndex;
    bool mTimed = false;  // frames found by their timestamps, so seeking works

    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mDecoder = nullptr;
    int mStream = -1;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    bool mPacketPending = false;  // read but not yet taken by the decoder
    bool mInputEnded = false;

    int mNext = -1;            // the frame the decoder gives next; -1 after a seek
    bool mWaitForKey = false;  // after a seek: frames before a key frame may lack references
    int mLandedAt = -1;        // first frame kept after the last seek
    int mCodedFieldOrder = -1; // what the decoder said of frame 0: interlaced, and which field first

    std::unique_ptr<FrameCache> mCache;
    FrameToPicture mConvert;
    ReadStats mStats;

    // Once the clip is open, all decoding happens on mWorker; the caller
    // hands it requests under mMutex. Of the members above, the caller only
    // reads those fixed at open, and mCache, which guards itself.
    std::thread mWorker;
    std::mutex mMutex;
    std::condition_variable mWake;  // the worker has something to do
    std::condition_variable mDone;  // an answer is ready, or the worker rests
    int mAsked = -1;                // the frame the caller waits for
    bool mAnswered = false;
    std::shared_ptr<const Picture> mAnswer;
    std::exception_ptr mFailure;
    int mAheadTo = -1;     // read ahead up to this frame
    int mLastAsked = -1;
    bool mKicked = false;  // the worker has news it has not looked at yet
    bool mResting = false;
    bool mStop = false;
};

MediaClip::MediaClip(const std::string& media, const OpenOptions& options)
    : mName(media),
      mLavfi(media.compare(0, kLavfiPrefix.size(), kLavfiPrefix) == 0) {
    libav::Setup();
    if (options.width < 0 || options.height < 0)
        throw Error("cannot open " + mName + ": a picture size cannot be negative");
    if (mLavfi && media.size() == kLavfiPrefix.size())
        throw Error("lavfi: needs a filter graph, for example lavfi:testsrc2=size=720x486:duration=2");
    struct stat st;
    if (!mLavfi && stat(media.c_str(), &st) != 0)
        mSequenceStart = FirstSequenceNumber(media);
    try {
        OpenInput();
        const AVStream* stream = mFormat->streams[mStream];
        const AVCodecParameters* par = stream->codecpar;
        if (par->width <= 0 || par->height <= 0)
            throw Error("cannot read " + mName + ": its video has no picture size");
        mWidth = ScaledSide(options.width, options.height, par->width, par->height);
        mHeight = ScaledSide(options.height, options.width, par->height, par->width);
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            mRate = {rate.num, rate.den};
        mCache = std::make_unique<FrameCache>(static_cast<size_t>(mWidth) * mHeight * 4);

        int mostFrames = INT_MAX - 1;
        if (mLavfi)
            mostFrames = mRate.num > 0 ? static_cast<int>(int64_t(mRate.num) * kLavfiMostSeconds / mRate.den)
                                       : kLavfiMostSeconds * 60;
        mIndex = ScanFrames(mFormat, mStream, mostFrames, mName);
        if (mIndex.cut)
            throw Error(mName + ": the source runs over " + std::to_string(kLavfiMostSeconds / 60) +
                        " minutes or has no end; give it a duration (for example duration=4)");
        if (mIndex.count == 0)
            throw Error("cannot read " + mName + ": its video stream has no frames");

        const bool seekable = !mLavfi && ((mFormat->pb && (mFormat->pb->seekable & AVIO_SEEKABLE_NORMAL)) ||
                                          (mFormat->iformat->flags & AVFMT_NOFILE));
        mTimed = mIndex.timed && seekable;
        if (mTimed) {
            mNext = -1;  // somewhere after the scan; the first request seeks
        } else {
            Reopen();
            mStats.reopens = 0;
        }

        // Frame 0 now: a file that cannot be decoded fails here rather than
        // part way into a render, and the codec's own field flags are known.
        // Where the codec marks its frames interlaced, that is the truth (a
        // container's label can be wrong); codecs that say nothing (FFV1,
        // PNG) leave it to the container.
        // A field order the caller knows (a project that says its material is
        // interlaced) wins over both.
        const int labelled = FieldOrderOf(mFormat->streams[mStream]->codecpar->field_order);
        mFieldOrder = options.fieldOrder >= 0 ? options.fieldOrder : labelled;
        if (!Fetch(0))
            throw Error("cannot decode " + mName + ": its first frame does not decode");
        if (options.fieldOrder < 0) mFieldOrder = mCodedFieldOrder >= 0 ? mCodedFieldOrder : labelled;
        mWorker = std::thread(&MediaClip::Work, this);
    } catch (...) {
        CloseInput();
        throw;
    }
}

MediaClip::~MediaClip() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_one();
    if (mWorker.joinable())
        mWorker.join();
    CloseInput();
}

void MediaClip::OpenInput() {
    const AVInputFormat* inputFormat = nullptr;
    std::string url = mName;
    if (mLavfi) {
        inputFormat = av_find_input_format("lavfi");
        if (!inputFormat)
            throw Error("cannot open " + mName + ": this FFmpeg has no lavfi input");
        url = mName.substr(kLavfiPrefix.size());
    }
    libav::ForgetLog();
    AVDictionary* options = nullptr;
    if (mSequenceStart >= 0)
        av_dict_set_int(&options, "start_number", mSequenceStart, 0);
    int err = avformat_open_input(&mFormat, url.c_str(), inputFormat, &options);
    av_dict_free(&options);
    if (err < 0) {
        if (mLavfi)
            throw Error(mName + ": not a source FFmpeg can make: " + libav::ErrorText(err));
        throw Error("cannot open " + mName + ": " + libav::ErrorText(err));
    }
    err = avformat_find_stream_info(mFormat, nullptr);
    if (err < 0)
        throw Error("cannot read " + mName + ": " + libav::ErrorText(err));

    const AVCodec* codec = nullptr;
    mStream = av_find_best_stream(mFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (mStream == AVERROR_STREAM_NOT_FOUND ||
        (mStream >= 0 && (mFormat->streams[mStream]->disposition & AV_DISPOSITION_ATTACHED_PIC)))
        throw Error(mName + " has no video stream");
    if (mStream < 0 || !codec) {
        const AVCodecDescriptor* d =
            mStream >= 0 ? avcodec_descriptor_get(mFormat->streams[mStream]->codecpar->codec_id) : nullptr;
        throw Error("cannot read " + mName + ": FFmpeg has no decoder for its video" +
                    (d ? std::string(" (") + d->name + ")" : std::string()));
    }
    // Only the video is read: the demuxer can skip everything else.
    for (unsigned i = 0; i < mFormat->nb_streams; ++i)
        mFormat->streams[i]->discard = static_cast<int>(i) == mStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    mDecoder = avcodec_alloc_context3(codec);
    mPacket = av_packet_alloc();
    mFrame = av_frame_alloc();
    if (!mDecoder || !mPacket || !mFrame)
        throw Error("out of memory opening " + mName);
    err = avcodec_parameters_to_context(mDecoder, mFormat->streams[mStream]->codecpar);
    if (err < 0)
        throw Error("cannot read " + mName + ": " + libav::ErrorText(err));
    mDecoder->pkt_timebase = mFormat->streams[mStream]->time_base;
    mDecoder->thread_count = 0;  // one per core, frame and slice threads as the codec allows
    mDecoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    err = avcodec_open2(mDecoder, codec, nullptr);
    if (err < 0)
        throw Error("cannot decode " + mName + ": " + libav::ErrorText(err));
    mPacketPending = false;
    mInputEnded = false;
}

void MediaClip::CloseInput() {
    av_frame_free(&mFrame);
    av_packet_free(&mPacket);
    avcodec_free_context(&mDecoder);
    avformat_close_input(&mFormat);
}

void MediaClip::Reopen() {
    CloseInput();
    OpenInput();
    mNext = 0;
    mWaitForKey = false;
    mLandedAt = -1;
    ++mStats.reopens;
}

bool MediaClip::Seek(int64_t t) {
    if (av_seek_frame(mFormat, mStream, t, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(mDecoder);
    av_packet_unref(mPacket);
    mPacketPending = false;
    mInputEnded = false;
    mNext = -1;
    mWaitForKey = true;
    mLandedAt = -1;
    ++mStats.seeks;
    return true;
}

// Hands the decoder its next packet, or the end of the stream.
void MediaClip::FeedDecoder() {
    if (!mPacketPending) {
        if (mInputEnded)
            return;
        int err = av_read_frame(mFormat, mPacket);
        if (err == AVERROR_EOF) {
            mInputEnded = true;
            avcodec_send_packet(mDecoder, nullptr);
            return;
        }
        if (err < 0)
            throw Error("cannot read " + mName + ": " + libav::ErrorText(err));
        if (mPacket->stream_index != mStream) {
            av_packet_unref(mPacket);
            return;
        }
        mPacketPending = true;
    }
    int err = avcodec_send_packet(mDecoder, mPacket);
    if (err == AVERROR(EAGAIN))
        return;  // the decoder first gives out what it holds
    av_packet_unref(mPacket);
    mPacketPending = false;
    if (err < 0 && err != AVERROR_INVALIDDATA)
        throw Error("cannot decode " + mName + ": " + libav::ErrorText(err));
}

// The next frame in display order into mFrame; false at the end of the stream.
bool MediaClip::ReceiveFrame() {
    int failures = 0;
    for (;;) {
        int err = avcodec_receive_frame(mDecoder, mFrame);
        if (err == 0) {
            ++mStats.decoded;
            return true;
        }
        if (err == AVERROR_EOF)
            return false;
        if (err == AVERROR(EAGAIN)) {
            if (mInputEnded && !mPacketPending)
                return false;
        } else if (++failures > kMostDecodeFailures) {
            throw Error("cannot decode " + mName + ": " + libav::ErrorText(err));
        }
        FeedDecoder();
    }
}

int MediaClip::IndexOfDecoded() const {
    int64_t t = mFrame->pts != AV_NOPTS_VALUE ? mFrame->pts : mFrame->best_effort_timestamp;
    if (t == AV_NOPTS_VALUE)
        return mNext >= 0 ? mNext : 0;
    return mIndex.FrameAt(t);
}

std::shared_ptr<const Picture> MediaClip::Keep(int n) {
    std::shared_ptr<Picture> picture = mCache->Spare();
    if (!picture)
        picture = std::make_shared<Picture>(mWidth, mHeight);
    mConvert.Convert(*mFrame, *picture, mFieldOrder >= 0 || mFrame->interlaced_frame);
    if (n == 0 && mFrame->interlaced_frame)
        mCodedFieldOrder = mFrame->top_field_first ? 0 : 1;
    mCache->Put(n, picture);
    return picture;
}

// Decodes on until frame n; null when the stream gives frames after n, or
// ends, without it.
std::shared_ptr<const Picture> MediaClip::DecodeTo(int n) {
    while (ReceiveFrame()) {
        int i;
        if (mTimed) {
            if (mWaitForKey && !mFrame->key_frame) {
                av_frame_unref(mFrame);
                continue;
            }
            mWaitForKey = false;
            i = IndexOfDecoded();
            if (mLandedAt < 0)
                mLandedAt = i;
        } else {
            i = mNext;
        }
        mNext = i + 1;
        std::shared_ptr<const Picture> picture;
        if (i >= n - kKeepBehind && i <= n)
            picture = Keep(i);
        av_frame_unref(mFrame);
        if (i == n)
            return picture;
        if (i > n)
            return nullptr;
    }
    return nullptr;
}

std::shared_ptr<const Picture> MediaClip::SeekTo(int n) {
    int key = mIndex.KeyAtOrBefore(n);
    for (int attempt = 0; attempt < kSeekTries; ++attempt) {
        if (!Seek(mIndex.pts[key]))
            break;
        if (auto picture = DecodeTo(n))
            return picture;
        const bool landedLate = mLandedAt < 0 || mLandedAt > n;
        if (!landedLate)
            return nullptr;  // the stream skips frame n: no other seek will find it
        if (key == 0)
            break;  // late even when aimed at the start: some demuxers seek only roughly
        key = mIndex.KeyAtOrBefore(key - 1);
    }
    Reopen();
    return DecodeTo(n);
}

// Frame n by whatever decoding it takes; null when the stream does not give it.
std::shared_ptr<const Picture> MediaClip::Fetch(int n) {
    if (auto picture = mCache->Find(n))
        return picture;
    if (!mTimed) {
        if (n < mNext)
            Reopen();
        return DecodeTo(n);
    }
    if (mNext >= 0 && n >= mNext && mIndex.KeyAtOrBefore(n) - mNext <= kDecodeOnLimit)
        return DecodeTo(n);
    return SeekTo(n);
}

// The decoder's next frame is one the caller will want soon. Worker only.
bool MediaClip::ReadAheadWanted() const {
    return mNext >= 0 && mNext <= mAheadTo && mNext < mIndex.count && !mCache->Holds(mNext);
}

void MediaClip::Work() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mKicked = false;
        if (mStop)
            return;
        if (mAsked >= 0) {
            const int n = mAsked;
            mAsked = -1;
            lock.unlock();
            std::shared_ptr<const Picture> picture;
            std::exception_ptr failure;
            try {
                picture = Fetch(n);
                if (!picture)
                    throw Error("cannot decode frame " + std::to_string(n) + " of " + mName);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            mAnswer = std::move(picture);
            mFailure = failure;
            mAnswered = true;
            mDone.notify_all();
            continue;
        }
        if (ReadAheadWanted()) {
            const int n = mNext;
            lock.unlock();
            bool failed = false;
            try {
                failed = !Fetch(n);
            } catch (...) {
                failed = true;  // said again, to the caller, if it asks for this frame
            }
            lock.lock();
            if (failed)
                mAheadTo = -1;
            continue;
        }
        mResting = true;
        mDone.notify_all();
        mWake.wait(lock, [&] { return mKicked || mStop; });
        mResting = false;
    }
}

std::shared_ptr<const Picture> MediaClip::Frame(int n) {
    if (n < 0 || n >= mIndex.count)
        throw Error(mName + " has " + std::to_string(mIndex.count) + " frames (0 to " +
                    std::to_string(mIndex.count - 1) + "); frame " + std::to_string(n) + " does not exist");
    std::unique_lock<std::mutex> lock(mMutex);
    // Read ahead only while the caller moves forwards.
    const bool forwards = n >= mLastAsked;
    mLastAsked = n;
    std::shared_ptr<const Picture> picture = mCache->Find(n);
    if (!picture) {
        mAsked = n;
        mAnswered = false;
        mKicked = true;
        mWake.notify_one();
        mDone.wait(lock, [&] { return mAnswered; });
        picture = std::move(mAnswer);
        mAnswer.reset();
        if (mFailure) {
            std::exception_ptr failure = mFailure;
            mFailure = nullptr;
            mAheadTo = -1;
            std::rethrow_exception(failure);
        }
    }
    mAheadTo = forwards ? n + kReadAhead : -1;
    mKicked = true;
    mWake.notify_one();
    return picture;
}

// Once the worker has caught up: the numbers then no longer move.
ReadStats MediaClip::Stats() {
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [&] { return mResting && !mKicked; });
    return mStats;
}

}  // namespace

std::shared_ptr<Clip> OpenClip(const std::string& media, const OpenOptions& options) {
    return std::make_shared<MediaClip>(media, options);
}

ReadStats MediaReadStats(Clip& clip) {
    if (auto media = dynamic_cast<MediaClip*>(&clip))
        return media->Stats();
    return {};
}

}  // namespace avxhost
