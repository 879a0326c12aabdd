// The audio behind a sound: decoded PCM for short sounds, an open Ogg decoder for long ones, the
// set of its playing instances, and the end-of-stream handling that calls the game back.
#pragma once
#include "engine/core/uninitialised_allocator.h"
#include "engine/sound/ogg_io.h"
#include "engine/sound/sound_stream.h"
#include "platform/audio/block_pool.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TFile;
class TSound;

// Bytes that a resize leaves unwritten: the decoder writes them next.
using PcmBuffer = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;
class TSoundInstance;

class TSoundData : public TStreamNotify {
public:
    TSoundData();
    ~TSoundData() override;
    TSoundData(const TSoundData&) = delete;
    TSoundData& operator=(const TSoundData&) = delete;

    void OnStreamEnd(TSoundStream* stream) override;

    // Reads an open Ogg file: whole into memory (and decoded when at most 2 seconds long, at its first
    // play, off the main thread: a shop loads every voice line and effect, and a day plays a fraction
    // of them), or, when streaming, decoded from the file as it plays. The file belongs to the data
    // from here on.
    bool LoadOgg(TFile* file, bool stream);
    // The same over an Ogg file already in memory.
    bool LoadOggImage(std::vector<uint8_t> image);

    int GetRate() const { return mRate; }
    int GetChannels() const { return mChannels; }
    double GetDuration() const { return mDuration; }
    bool IsDecoded() const { return mDecoder == nullptr; }
    // Decodes a short sound's kept Ogg bytes here and now, once, unless the decoder has taken them.
    void DecodePending();
    bool IsPending() const { return !mPendingImage.empty() && !mDecodeQueued; }
    // Its samples can be read: decoded (or found undecodable, then silent) or streamed.
    bool IsReady() const { return mPendingImage.empty() && !mDecoding; }

    // The decode off the main thread, all under the sound lock but the decoding itself: queued once
    // (false when there is nothing to queue), taken with the kept bytes, then finished with the
    // samples, or given the bytes back when the decode was cut short.
    bool MarkDecodeQueued();
    bool TakeForDecode(std::vector<uint8_t>& bytes);
    void FinishDecode(PcmBuffer pcm, int64_t bytes);
    void AbandonDecode(std::vector<uint8_t> bytes);
    void CancelDecodeQueued() { mDecodeQueued = false; }
    // Decodes an Ogg image of the data's format whole into PCM, outside any lock; false when stop
    // was raised meanwhile, the image then back in bytes.
    bool DecodeImage(std::vector<uint8_t>& bytes, const std::atomic<bool>* stop, PcmBuffer& pcm,
                     int64_t& pcmBytes) const;

    const PcmBuffer& GetPcm() {
        DecodePending();
        return mPcm;
    }
    int64_t GetPcmBytes() {
        DecodePending();
        return mPcmBytes;
    }
    OggVorbis_File* GetDecoder() const { return mDecoder.get(); }

    std::set<std::shared_ptr<TSoundInstance>, std::less<std::shared_ptr<TSoundInstance>>,
             tw::platform::PoolAllocator<std::shared_ptr<TSoundInstance>>>
        mInstances;
    int mGroup = 0;
    std::string mFileName;
    std::weak_ptr<TSound> mSound;

private:
    // Takes the source: the decoder closes it, or it is closed here when refused.
    bool OpenDecoder(void* source, const ov_callbacks& callbacks, bool stream);
    void CloseDecoder();
    // The whole sound from an open decoder into PCM, stopping early when stop is raised.
    bool DecodeWhole(OggVorbis_File* decoder, const std::atomic<bool>* stop, PcmBuffer& pcm, int64_t& pcmBytes) const;

    int mRate = 0;
    int mChannels = 0;
    double mDuration = 0.0;
    PcmBuffer mPcm;  // capacity plus 4 spare bytes; zeros after the decoded bytes
    int64_t mPcmBytes = 0;
    std::unique_ptr<OggVorbis_File> mDecoder;
    std::vector<uint8_t> mPendingImage;  // a short sound's Ogg bytes until it is decoded
    bool mDecodeQueued = false;          // waiting for the sound manager's decoder
    bool mDecoding = false;              // the decoder holds the bytes
};
