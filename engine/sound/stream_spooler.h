// Sources of PCM bytes for a sound stream: the abstract spooler and the one over a sound's data.
#pragma once
#include "platform/audio/block_pool.h"
#include <cstdint>
#include <memory>
#include <vector>

class TSoundData;

class TStreamSpooler {
public:
    virtual ~TStreamSpooler() = default;
    // Every play makes one: its memory is reused.
    static void* operator new(size_t bytes) { return tw::platform::BlockPool::Take(bytes); }
    static void operator delete(void* block, size_t bytes) noexcept { tw::platform::BlockPool::Give(block, bytes); }
    // Fills count bytes (silence where no data is left) and sets written to the bytes of data
    // delivered; true while more data follows.
    virtual bool Read(int count, uint8_t* out, int* written, bool loop) = 0;
    virtual void Seek(float seconds) = 0;
    virtual double GetLength() = 0;
    virtual void Rewind() {}
    // False while the samples are still being decoded.
    virtual bool IsReady() { return true; }
};

// Reads a sound's decoded PCM or its Ogg decoder from its own position. Several spoolers may
// share one decoder: each read seeks it to the spooler's position first.
class TMemSpooler : public TStreamSpooler {
public:
    explicit TMemSpooler(std::weak_ptr<TSoundData> data) : mData(std::move(data)) {}
    bool Read(int count, uint8_t* out, int* written, bool loop) override;
    void Seek(float seconds) override;
    double GetLength() override;
    void Rewind() override;
    bool IsReady() override;

private:
    // One pass from the position; true when the data ran out.
    bool ReadOnce(TSoundData& data, int count, uint8_t* out, int* written);

    std::weak_ptr<TSoundData> mData;
    int64_t mPosition = 0;  // bytes into decoded PCM, or the decoder's sample position
};

// Another spooler's 16-bit PCM at the stream's own rate and channel count (linear interpolation;
// mono spreads to every channel, several mix down to mono by their mean), for a sound queued
// behind one of another format.
class TConvertingSpooler : public TStreamSpooler {
public:
    TConvertingSpooler(std::unique_ptr<TStreamSpooler> source, int fromRate, int fromChannels, int toRate,
                       int toChannels);
    bool Read(int count, uint8_t* out, int* written, bool loop) override;
    void Seek(float seconds) override;
    double GetLength() override;
    void Rewind() override;
    bool IsReady() override { return mSource->IsReady(); }

private:
    size_t FrameCount() const { return mFrames.size() / size_t(mFromChannels); }
    int16_t SourceSample(size_t frame, int channel) const;
    // Drops the frames already passed and appends the source's next piece; false at its end.
    bool Refill(bool loop);
    void Reset();

    std::unique_ptr<TStreamSpooler> mSource;
    int mFromRate, mFromChannels, mToRate, mToChannels;
    std::vector<int16_t> mFrames;  // source frames not yet passed, interleaved
    double mPosition = 0;          // in source frames from the first one kept
    bool mSourceEnded = false;
};
