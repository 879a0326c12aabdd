// PCM from a sound's data for a stream; see the header.
#include "engine/sound/stream_spooler.h"
#include "engine/sound/sound_data.h"
#include <algorithm>
#include <cmath>
#include <cstring>

// Hands out 16-bit PCM on request: TMemSpooler copies a sound's decoded samples or runs its Vorbis
// decoder, and TConvertingSpooler pulls from another spooler and changes the rate and channel
// count by linear interpolation. Each keeps its own position, so several can read one sound
// although they share its decoder. Read reports the bytes delivered in written and returns false
// once the source has ended. The sound is held weakly: when it is gone, reading ends and the
// length is 0.
bool TMemSpooler::Read(int count, uint8_t* out, int* written, bool loop) {
    *written = 0;
    std::shared_ptr<TSoundData> data = mData.lock();
    if (!data || count <= 0)
        return false;
    std::memset(out, 0, size_t(count));
    bool ended = ReadOnce(*data, count, out, written);
    // A loop shorter than the request wraps as often as it takes to fill it.
    while (ended && loop) {
        Rewind();
        if (*written >= count)
            return true;
        int more = 0;
        // A looping sound of 1000 bytes asked for 2500 is copied as 1000, 1000 and 500.
        ended = ReadOnce(*data, count - *written, out + *written, &more);
        *written += more;
        if (more == 0)
            break;  // nothing to repeat
    }
    return !ended;
}

bool TMemSpooler::ReadOnce(TSoundData& data, int count, uint8_t* out, int* written) {
    *written = 0;
    if (count <= 0)
        return false;
    if (data.IsDecoded()) {
        // With decoded samples mPosition counts bytes; in the decoder branch below it counts PCM
        // frames, as ov_pcm_tell does.
        const int64_t left = std::max<int64_t>(0, data.GetPcmBytes() - mPosition);
        const int copied = int(std::min<int64_t>(left, count));
        if (copied > 0)
            std::memcpy(out, data.GetPcm().data() + mPosition, size_t(copied));
        mPosition += copied;
        *written = copied;
        // Reaching the end exactly does not count as ended: with 1000 bytes left and 1000 asked
        // for, only the next read, which copies nothing, reports it.
        return copied < count;
    }
    OggVorbis_File* decoder = data.GetDecoder();
    // Whole frames only: a decoder cannot deliver part of one.
    const int frameBytes = data.GetChannels() * 2;
    count -= count % frameBytes;
    // Other spoolers may have moved the shared decoder since this one last read.
    if (ov_pcm_tell(decoder) != mPosition && ov_pcm_seek(decoder, mPosition) != 0)
        return true;
    bool ended = false;
    int section = 0;
    // ov_read may deliver much less than asked, so it is called until the request is full. Zero
    // means the end of the data and a negative value an error; both end the source here.
    while (*written < count) {
        const long got = ov_read(decoder, reinterpret_cast<char*>(out) + *written, count - *written, 0, 2, 1, &section);
        if (got <= 0) {
            ended = true;
            break;
        }
        *written += int(got);
    }
    mPosition = ov_pcm_tell(decoder);
    return ended;
}

void TMemSpooler::Seek(float seconds) {
    std::shared_ptr<TSoundData> data = mData.lock();
    if (!data)
        return;
    if (data.get()->IsDecoded()) {
        const int frameBytes = data->GetChannels() * 2;
        const auto frame = int64_t(std::max(0.0f, seconds) * float(data->GetRate()));
        // Half a second of 44100 Hz stereo is frame 22050, byte 88200. Seeking past the end stops
        // at the end, and the next read reports it.
        mPosition = std::min<int64_t>(frame * frameBytes, data->GetPcmBytes());
        return;
    }
    if (ov_time_seek(data->GetDecoder(), std::max(0.0f, seconds)) == 0)
        mPosition = ov_pcm_tell(data->GetDecoder());
}

double TMemSpooler::GetLength() {
    std::shared_ptr<TSoundData> data = mData.lock();
    return data ? data->GetDuration() : 0.0;
}

// A sound that is gone counts as ready, so a stream waiting for it is not held up for good.
bool TMemSpooler::IsReady() {
    std::shared_ptr<TSoundData> data = mData.lock();
    return !data || data->IsReady();
}

void TMemSpooler::Rewind() {
    mPosition = 0;
    std::shared_ptr<TSoundData> data = mData.lock();
    if (data && !data->IsDecoded())
        ov_pcm_seek(data->GetDecoder(), 0);
}

// The source must not be null. Rates and channel counts are raised to at least 1, which keeps the
// divisions by them valid.
TConvertingSpooler::TConvertingSpooler(std::unique_ptr<TStreamSpooler> source, int fromRate, int fromChannels,
                                       int toRate, int toChannels)
    : mSource(std::move(source)),
      mFromRate(std::max(1, fromRate)),
      mFromChannels(std::max(1, fromChannels)),
      mToRate(std::max(1, toRate)),
      mToChannels(std::max(1, toChannels)) {}

// Called after the source has moved: the frames held belong to the old place, and a leftover end
// mark would keep Read from refilling.
void TConvertingSpooler::Reset() {
    mFrames.clear();
    mPosition = 0;
    mSourceEnded = false;
}

void TConvertingSpooler::Seek(float seconds) {
    mSource->Seek(seconds);
    Reset();
}

double TConvertingSpooler::GetLength() { return mSource->GetLength(); }

void TConvertingSpooler::Rewind() {
    mSource->Rewind();
    Reset();
}

// Maps one output channel to the source's: mono is repeated, a mix to mono takes the average (1000
// and 3000 give 2000), and otherwise surplus output channels repeat the last source channel. The
// frame must be one of those held.
int16_t TConvertingSpooler::SourceSample(size_t frame, int channel) const {
    const int16_t* samples = &mFrames[frame * size_t(mFromChannels)];
    if (mFromChannels == mToChannels)
        return samples[channel];
    if (mFromChannels == 1)
        return samples[0];
    if (mToChannels == 1) {
        int sum = 0;
        for (int c = 0; c < mFromChannels; ++c)
            sum += samples[c];
        return int16_t(sum / mFromChannels);
    }
    return samples[std::min(channel, mFromChannels - 1)];
}

bool TConvertingSpooler::Refill(bool loop) {
    // Drops the frames already passed but keeps the fraction. When the rate goes down, the
    // position can lie beyond the frames held: with 4097 frames and position 4098, all go and
    // position 1 remains, which skips one frame of the next piece.
    const size_t passed = std::min(FrameCount(), size_t(mPosition));
    mFrames.erase(mFrames.begin(), mFrames.begin() + std::ptrdiff_t(passed * size_t(mFromChannels)));
    mPosition -= double(passed);
    constexpr int kPieceFrames = 4096;
    std::vector<uint8_t> piece(size_t(kPieceFrames) * size_t(mFromChannels) * 2);
    int got = 0;
    const bool more = mSource->Read(int(piece.size()), piece.data(), &got, loop);
    const size_t samples = size_t(got) / 2 / size_t(mFromChannels) * size_t(mFromChannels);
    const size_t kept = mFrames.size();
    mFrames.resize(kept + samples);
    std::memcpy(mFrames.data() + kept, piece.data(), samples * 2);
    // An empty piece counts as the end too; otherwise the loop in Read that waits for more frames
    // would never stop.
    if (!more || samples == 0)
        mSourceEnded = true;
    return samples > 0;
}

bool TConvertingSpooler::Read(int count, uint8_t* out, int* written, bool loop) {
    *written = 0;
    if (count <= 0)
        return false;
    std::memset(out, 0, size_t(count));
    const int frameBytes = mToChannels * 2;
    const int frames = count / frameBytes;
    // Source frames per output frame: from 22050 to 44100 Hz it is 0.5, so the output is frame 0,
    // the mean of frames 0 and 1, frame 1, and so on.
    const double step = double(mFromRate) / double(mToRate);
    int produced = 0;
    for (; produced < frames; ++produced) {
        // Interpolation needs the frame after the position too, where the source has one.
        while (size_t(mPosition) + 1 >= FrameCount() && !mSourceEnded)
            Refill(loop);
        const size_t index = size_t(mPosition);
        if (index >= FrameCount())
            break;
        // At the very end there is no following frame, and the last one stands in for it.
        const size_t nextIndex = index + 1 < FrameCount() ? index + 1 : index;
        const double fraction = mPosition - double(index);
        for (int c = 0; c < mToChannels; ++c) {
            const double value = SourceSample(index, c) * (1.0 - fraction) + SourceSample(nextIndex, c) * fraction;
            const auto sample = int16_t(std::clamp<long>(std::lround(value), -32768, 32767));
            std::memcpy(out + size_t(produced) * size_t(frameBytes) + size_t(c) * 2, &sample, 2);
        }
        mPosition += step;
    }
    *written = produced * frameBytes;
    // The source may have ended while frames are still held, so the end is reported only once the
    // position has passed them.
    return !(mSourceEnded && size_t(mPosition) >= FrameCount());
}
