// The audio behind a sound and its end-of-stream handling.
#include "engine/sound/sound_data.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/sound/sound_call_back.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_manager.h"
#include <algorithm>

namespace {

// The comparison is strict: a sound of exactly 2.0 seconds is kept in memory and decoded whole,
// one of 2.1 seconds keeps its decoder open.
constexpr double kLongestDecoded = 2.0;  // seconds; longer sounds decode as they play

// Formats the device can take; anything else is refused as unreadable.
bool IsPlayableFormat(const vorbis_info* info) {
    return info && info->channels >= 1 && info->channels <= 8 && info->rate >= 1 && info->rate <= 384000;
}

}  // namespace

TSoundData::TSoundData() = default;

TSoundData::~TSoundData() { CloseDecoder(); }

// ov_clear also closes the data source through its close callback, so a memory image or file goes
// away with the decoder. Without a decoder this does nothing.
void TSoundData::CloseDecoder() {
    if (mDecoder) {
        ov_clear(mDecoder.get());
        mDecoder.reset();
    }
}

bool TSoundData::LoadOgg(TFile* file, bool stream) {
    if (!file)
        return false;
    if (stream) {
        if (!OpenDecoder(file, OggFileCallbacks(), true)) {
            LogPrintf("OGG file could not be opened");
            return false;
        }
        return true;
    }
    FileSeek(file, 0, 2);
    const int size = FileTell(file);
    FileSeek(file, 0, 1);
    std::vector<uint8_t> image(size_t(std::max(size, 0)));
    // An empty file is not read at all. The file is closed before the result is judged, so a short
    // read leaves nothing open.
    const int got = size > 0 ? FileRead(file, image.data(), size) : 0;
    FileClose(file);
    if (size <= 0 || got != size) {
        LogPrintf("OGG file could not be opened");
        return false;
    }
    return LoadOggImage(std::move(image));
}

bool TSoundData::LoadOggImage(std::vector<uint8_t> image) {
    // On the heap because the close callback deletes it. OpenDecoder takes it over even when it
    // fails, so there is nothing to free here.
    auto* source = new OggMemoryImage{std::move(image), 0};
    if (!OpenDecoder(source, OggMemoryCallbacks(), false)) {
        LogPrintf("OGG file could not be opened");
        return false;
    }
    return true;
}

bool TSoundData::OpenDecoder(void* source, const ov_callbacks& callbacks, bool stream) {
    CloseDecoder();
    auto decoder = std::make_unique<OggVorbis_File>();
    if (ov_open_callbacks(source, decoder.get(), nullptr, 0, callbacks) != 0) {
        callbacks.close_func(source);  // a refused source is left to its owner
        return false;
    }
    const vorbis_info* info = ov_info(decoder.get(), 0);
    const double duration = ov_time_total(decoder.get(), -1);
    // The negated comparison refuses NaN as well as the negative error code of ov_time_total. The
    // fields below are set only after this test, so a first load that fails leaves the rate at 0,
    // which TSound::Play refuses.
    if (!IsPlayableFormat(info) || !(duration >= 0.0)) {
        // Opened, so the decoder owns the source now and closes it.
        ov_clear(decoder.get());
        return false;
    }
    mRate = int(info->rate);
    mChannels = info->channels;
    mDuration = duration;
    mDecoder = std::move(decoder);
    if (stream || mDuration > kLongestDecoded)
        return true;
    // Only memory images come here: their bytes wait for the first play.
    auto* image = static_cast<OggMemoryImage*>(mDecoder->datasource);
    // The bytes must be moved out before CloseDecoder, which deletes the image that holds them.
    mPendingImage = std::move(image->bytes);
    CloseDecoder();
    return true;
}

// The synchronous path, taken when GetPcm or GetPcmBytes needs samples nobody has decoded yet. If
// the worker already holds the bytes, the pending image is empty and this returns without waiting
// for it. No stop flag is passed, so the decode is never cut short.
void TSoundData::DecodePending() {
    if (mPendingImage.empty())
        return;
    std::vector<uint8_t> bytes = std::move(mPendingImage);
    mPendingImage.clear();
    mDecodeQueued = false;  // the decoder finds nothing left to take
    PcmBuffer pcm;
    int64_t pcmBytes = 0;
    DecodeImage(bytes, nullptr, pcm, pcmBytes);
    FinishDecode(std::move(pcm), pcmBytes);
}

bool TSoundData::MarkDecodeQueued() {
    if (mPendingImage.empty() || mDecodeQueued)
        return false;
    // A second request gets false until this flag is cleared, so the manager's queue is not given
    // the same data twice.
    mDecodeQueued = true;
    return true;
}

bool TSoundData::TakeForDecode(std::vector<uint8_t>& bytes) {
    if (!mDecodeQueued)
        return false;  // decoded meanwhile
    mDecodeQueued = false;
    if (mPendingImage.empty())
        return false;
    bytes = std::move(mPendingImage);
    mPendingImage.clear();
    // The pending image is empty now, so this flag alone keeps IsReady false until FinishDecode or
    // AbandonDecode clears it.
    mDecoding = true;
    return true;
}

void TSoundData::FinishDecode(PcmBuffer pcm, int64_t bytes) {
    mPcm = std::move(pcm);
    mPcmBytes = bytes;
    mDecoding = false;
}

// The queued flag was cleared when the bytes were taken, so the sound can be queued again
// afterwards.
void TSoundData::AbandonDecode(std::vector<uint8_t> bytes) {
    mPendingImage = std::move(bytes);
    mDecoding = false;
}

// Runs without the lock, so it reads only the format, duration and file name and writes only to
// the caller's buffers; FinishDecode stores the result under the lock.
bool TSoundData::DecodeImage(std::vector<uint8_t>& bytes, const std::atomic<bool>* stop, PcmBuffer& pcm,
                             int64_t& pcmBytes) const {
    pcm.clear();
    pcmBytes = 0;
    auto* source = new OggMemoryImage{std::move(bytes), 0};
    bytes.clear();
    const ov_callbacks callbacks = OggMemoryCallbacks();
    OggVorbis_File decoder;
    if (ov_open_callbacks(source, &decoder, nullptr, 0, callbacks) != 0) {
        callbacks.close_func(source);
        LogPrintf("OGG file could not be decoded: %s", mFileName.c_str());
        return true;  // silent: no PCM
    }
    const bool whole = DecodeWhole(&decoder, stop, pcm, pcmBytes);
    if (!whole) {
        // Rescue the bytes before ov_clear, whose close callback deletes the source. Assigning a
        // new buffer releases the large allocation, which clear would keep.
        bytes = std::move(source->bytes);
        pcm = PcmBuffer();
        pcmBytes = 0;
    }
    ov_clear(&decoder);
    return whole;
}

bool TSoundData::DecodeWhole(OggVorbis_File* decoder, const std::atomic<bool>* stop, PcmBuffer& pcm,
                             int64_t& pcmBytes) const {
    const int frameBytes = mChannels * 2;
    // Room for 0.1 seconds more than the reported duration, cut to whole frames. One second of
    // 44100 Hz stereo gives 1.1 * 2 * 44100 * 2 = 194040 bytes, and the buffer gets 194044.
    int64_t capacity = int64_t((mDuration + 0.1) * mChannels * mRate * 2);
    capacity -= capacity % frameBytes;
    pcm.resize(size_t(capacity) + 4);
    pcmBytes = 0;
    int section = 0;
    while (pcmBytes < capacity) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        // One call returns only part of the sound, as 16-bit signed little-endian samples, hence
        // the loop. The stop flag is tested before each call, so a raised flag takes effect
        // quickly.
        const long got = ov_read(decoder, reinterpret_cast<char*>(pcm.data()) + pcmBytes, int(capacity - pcmBytes),
                                 0, 2, 1, &section);
        // Zero is the end of the sound and a negative value an error. Both end the loop, and what
        // was decoded so far is kept.
        if (got <= 0)
            break;
        pcmBytes += got;
    }
    // The resize left the bytes unwritten, so the tail has to be zeroed to be silent.
    std::fill(pcm.begin() + pcmBytes, pcm.end(), uint8_t(0));
    return true;
}

void TSoundData::OnStreamEnd(TSoundStream* stream) {
    // The stream plays on with a queued sound when this data is its pending end.
    const bool playsOn = stream->GetPendingNotify().get() == this;
    // Cleared before the callback runs, so that ProcessNotifications does not announce the same
    // end again.
    if (playsOn)
        stream->SetPendingNotify({});
    // The callback may drop the last other reference to the sound, whose destructor releases this
    // data; holding the sound keeps mInstances usable until the end of this method.
    std::shared_ptr<TSound> keepAlive = mSound.lock();
    TSoundManager* manager = stream->GetManager();
    const bool shuttingDown = !manager || manager->IsShuttingDown();

    std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
    if (!instance)
        return;
    // Taken before ForgetCallBack, which would clear it.
    std::shared_ptr<TSound> next = instance->TakeFollowing();
    if (TSoundCallBack* callback = instance->GetCallBack()) {
        // An instance that is over leaves its callback before the call, so the callback may attach
        // it again; one that plays on keeps it and is called again at its final end.
        if (!playsOn) {
            callback->RemoveInstance(instance);
            instance->ForgetCallBack();
        }
        // During shutdown the instance is still detached, but the game is not called.
        if (!shuttingDown)
            callback->OnSoundEnd(instance, next);
    }
    if (!next)
        mInstances.erase(instance);
}
