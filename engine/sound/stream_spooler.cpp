// PCM from a sound's data for a stream; see the header.
#include "engine/sound/stream_spooler.h"
#include "engine/sound/sound_data.h"
#include <algorithm>
#include <cstring>

bool TMemSpooler::Read(int count, uint8_t* out, int* written, bool loop)
{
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
        ended = ReadOnce(*data, count - *written, out + *written, &more);
        *written += more;
        if (more == 0)
            break;   // nothing to repeat
    }
    return !ended;
}

bool TMemSpooler::ReadOnce(TSoundData& data, int count, uint8_t* out, int* written)
{
    *written = 0;
    if (count <= 0)
        return false;
    if (data.IsDecoded()) {
        const int64_t left = std::max<int64_t>(0, data.GetPcmBytes() - mPosition);
        const int copied = int(std::min<int64_t>(left, count));
        if (copied > 0)
            std::memcpy(out, data.GetPcm().data() + mPosition, size_t(copied));
        mPosition += copied;
        *written = copied;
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

void TMemSpooler::Seek(float seconds)
{
    std::shared_ptr<TSoundData> data = mData.lock();
    if (!data)
        return;
    if (data.get()->IsDecoded()) {
        const int frameBytes = data->GetChannels() * 2;
        const auto frame = int64_t(std::max(0.0f, seconds) * float(data->GetRate()));
        mPosition = std::min<int64_t>(frame * frameBytes, data->GetPcmBytes());
        return;
    }
    if (ov_time_seek(data->GetDecoder(), std::max(0.0f, seconds)) == 0)
        mPosition = ov_pcm_tell(data->GetDecoder());
}

double TMemSpooler::GetLength()
{
    std::shared_ptr<TSoundData> data = mData.lock();
    return data ? data->GetDuration() : 0.0;
}

void TMemSpooler::Rewind()
{
    mPosition = 0;
    std::shared_ptr<TSoundData> data = mData.lock();
    if (data && !data->IsDecoded())
        ov_pcm_seek(data->GetDecoder(), 0);
}
