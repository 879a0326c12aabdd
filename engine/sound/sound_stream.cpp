// One playback on a two-second device buffer refilled half at a time; see the header.
#include "engine/sound/sound_stream.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/stream_spooler.h"
#include "platform/audio/block_pool.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_device.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Plays PCM from a spooler through a device ring buffer or, without a buffer, only times the sound
// on a clock. Create registers the stream with its manager; CreateBuffer fills the first half and
// Play starts it, while WaitForSamples puts both off until StartWaiting. Repeated Service calls
// then refill the half that is due or check the clock, and return false at the end. A source given
// to Queue takes over inside such a call. The manager's recursive lock guards the state; the
// refill helpers and SwitchToNext rely on Service already holding it.
constexpr uint64_t kLargestBuffer = 0x0FFFFFFF;
}

std::shared_ptr<TSoundStream> TSoundStream::Create(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler,
                                                   bool loop, int group, std::weak_ptr<TStreamNotify> notify) {
    // A stream is made for every play: stream and count come from reused memory.
    std::shared_ptr<TSoundStream> stream =
        std::allocate_shared<TSoundStream>(tw::platform::PoolAllocator<TSoundStream>(), Key(), manager,
                                           std::move(spooler), loop, group, std::move(notify));
    // Registered only now, since the manager keeps shared owners and a constructor has no shared
    // pointer to itself to give.
    manager->AddStream(stream);
    return stream;
}

TSoundStream::TSoundStream(Key, TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler, bool loop, int group,
                           std::weak_ptr<TStreamNotify> notify)
    : mManager(manager),
      mSpooler(std::move(spooler)),
      mNotify(std::move(notify)),
      mGroup(group),
      mLoop(loop),
      mClock(manager->GetTimeSource()) {}

// Tells the listeners of up to three sources that the stream is over. They are held weakly, so one
// that is already gone is skipped. OnStreamEnd gets a raw pointer to a stream under destruction,
// on which shared_from_this no longer works.
TSoundStream::~TSoundStream() {
    TSoundLock lock(mManager);
    mSpooler.reset();
    // Pending first: it is the source that played before the current one.
    if (auto notify = mPendingNotify.lock())
        notify->OnStreamEnd(this);
    if (auto notify = mNotify.lock())
        notify->OnStreamEnd(this);
    if (auto notify = mQueuedNotify.lock())
        notify->OnStreamEnd(this);
    mQueuedSpooler.reset();
    ReleaseBuffer();
}

// After a false result a new stream has no buffer, and Service goes by the clock. The negated
// comparison on seconds turns away NaN as well as zero and negative lengths.
bool TSoundStream::CreateBuffer(int rate, int channels, int bits, float seconds) {
    tw::platform::SoundDevice* device = mManager->GetDevice();
    if (!mManager->IsStarted() || !device)
        return false;
    if (rate < 1 || rate > 384000 || channels < 1 || channels > 8 || bits != 16 || !(seconds > 0.0f))
        return false;
    TSoundLock lock(mManager);
    const tw::platform::PcmFormat format{rate, channels, bits};
    const double perSecond = double(format.BytesPerSecond());
    uint64_t bytes = uint64_t(std::llround(perSecond * double(seconds)));
    // Rounding up to 8 makes each half a multiple of 4, so it holds whole mono or stereo frames:
    // 0.1 s of 22050 Hz mono is 4410 bytes and becomes 4416, two halves of 2208.
    bytes = (bytes + 7) & ~uint64_t(7);
    if (bytes == 0)
        bytes = 4;
    if (bytes > kLargestBuffer)
        bytes = kLargestBuffer;
    mBuffer = device->CreateBuffer(format, uint32_t(bytes));
    if (!mBuffer)
        return false;
    mBytes = uint32_t(bytes);
    // The length really obtained after rounding and the size limit; StartWaiting compares the
    // sound's length with it.
    mSeconds = float(double(bytes) / perSecond);
    mTail = int64_t(bytes);
    mEnded = false;
    mBufferCreated = true;
    // Fills the first half only; the second is left to a later Service call.
    Service(true);
    return true;
}

// Play(false) does not clear an earlier one-shot mark; only Queue does.
void TSoundStream::Play(bool oneShot) {
    TSoundLock lock(mManager);
    if (oneShot)
        mOneShot = true;
    if (mBuffer) {
        SetVolume(mManager->GetGroupVolume(mGroup));
        if (mManager->IsActive()) {
            mBuffer->Play(!mOneShot);
        } else {
            // Not started now, but marked as the manager's own pause, so that
            // SetSystemPause(false) plays it later.
            mPaused = true;
            mManagerPaused = true;
        }
    }
    mClock.Stop();
    mClock.Start();
}

bool TSoundStream::Pause(bool pause) {
    TSoundLock lock(mManager);
    if (pause) {
        mPaused = true;
        // A direct pause overrides the manager's: SetSystemPause(false) then leaves the stream
        // paused.
        mManagerPaused = false;
        if (mBuffer)
            mBuffer->Stop();
        mClock.Pause();
    } else {
        mPaused = false;
        if (mBuffer)
            Play(mOneShot);
        else
            mClock.Start();
    }
    return true;
}

void TSoundStream::SetSystemPause(bool pause) {
    TSoundLock lock(mManager);
    if (pause) {
        if (!mPaused) {
            Pause(true);
            // Set after the call, because Pause clears it.
            mManagerPaused = true;
        }
    } else if (mManagerPaused) {
        // Cleared before resuming, because Play sets it again if the manager is inactive; the
        // other order would lose that mark and leave the stream paused.
        mManagerPaused = false;
        Pause(false);
    }
}

void TSoundStream::SetVolume(float volume) {
    TSoundLock lock(mManager);
    if (!mBuffer)
        return;
    if (mBuffer->IsLost()) {
        mBuffer->Restore();
        // Losing the memory stopped it; a stream still meant to play carries on.
        if (!mPaused)
            mBuffer->Play(!mOneShot);
    }
    // The scale is linear in decibels: 1 gives 0, 0.5 gives -2500 (-25 dB), and values just above
    // 0 come close to -5000. Exactly 0 takes the silent level instead.
    int hundredthsDb = tw::platform::kVolumeSilent;
    if (volume != 0.0f)
        hundredthsDb = int(-(1.0f - std::clamp(volume, 0.0f, 1.0f)) * 5000.0f);
    mBuffer->SetVolume(hundredthsDb);
}

void TSoundStream::Stop(bool retire) {
    TSoundLock lock(mManager);
    // Keeps the stream alive while the manager lets go of it. Declared after the lock, it is
    // released first, so a last reference is destroyed with the lock still held.
    std::shared_ptr<TSoundStream> self = shared_from_this();
    if (mBuffer)
        mBuffer->Stop();
    // The queued source never played, so its listener is dropped and hears nothing from the
    // destructor; the current one still does.
    mQueuedSpooler.reset();
    mQueuedNotify.reset();
    if (retire)
        mManager->RemoveStream(self);
    else
        mManager->DropStream(self);
}

void TSoundStream::WaitForSamples(int rate, int channels, float seconds, double length) {
    TSoundLock lock(mManager);
    mWaiting = true;
    mWaitRate = rate;
    mWaitChannels = channels;
    mWaitSeconds = seconds;
    mWaitLength = length;
}

bool TSoundStream::GetSampleFormat(int* rate, int* channels) const {
    if (mBuffer) {
        *rate = mBuffer->GetFormat().rate;
        *channels = mBuffer->GetFormat().channels;
        return true;
    }
    *rate = mWaitRate;
    *channels = mWaitChannels;
    return mWaiting;
}

bool TSoundStream::IsReady() const {
    return (!mSpooler || mSpooler->IsReady()) && (!mQueuedSpooler || mQueuedSpooler->IsReady());
}

void TSoundStream::StartWaiting() {
    TSoundLock lock(mManager);
    if (!mWaiting)
        return;
    // Cleared before CreateBuffer, whose first fill goes through Service, and that returns at once
    // while the flag is set.
    mWaiting = false;
    // A sound queued behind it makes it an ordinary stream, as queuing does to a one-shot; the
    // first fill may switch to it already.
    const bool queued = mQueuedSpooler != nullptr;
    const bool buffered = CreateBuffer(mWaitRate, mWaitChannels, 16, mWaitSeconds);
    // A 1.5 s sound in a 2 s buffer plays once through; a 3 s sound has to be refilled.
    const bool oneShot = buffered && !mLoop && !queued && double(mSeconds) > mWaitLength;
    if (!mPaused) {
        Play(oneShot);
        return;
    }
    // Paused before it sounded: resuming plays it.
    if (oneShot)
        mOneShot = true;
    if (!buffered)
        mClock.Stop();  // resuming starts it from 0
}

bool TSoundStream::Queue(std::weak_ptr<TStreamNotify> notify, std::unique_ptr<TStreamSpooler>& spooler) {
    TSoundLock lock(mManager);
    // Too late once the tail has played out: the caller keeps its spooler. Otherwise a source
    // queued earlier is replaced together with its listener.
    if (mBufferCreated && mEnded && mTail <= 0)
        return false;
    mQueuedNotify = std::move(notify);
    mQueuedSpooler = std::move(spooler);
    if (mOneShot) {
        // A one-shot buffer stops at its end and would cut the queued piece off: refill it instead.
        mOneShot = false;
        if (mBuffer && !mPaused)
            mBuffer->Play(true);
    }
    return true;
}

void TSoundStream::SwitchToNext() {
    mSpooler = std::move(mQueuedSpooler);
    mEnded = false;
    // The new source gets the whole buffer's tail after its own end.
    mTail = int64_t(mBytes);
    mPendingNotify = mNotify;
    if (auto instance = mInstance.lock())
        instance->SwitchToFollowing(weak_from_this());
    mNotify = mQueuedNotify;
    // Without this the destructor would notify the same listener twice, as current and as queued.
    mQueuedNotify.reset();
}

bool TSoundStream::Service(bool initial) {
    TSoundLock lock(mManager);
    if (mWaiting)
        return true;
    return mBuffer ? ServiceBuffer(initial) : ServiceClock();
}

bool TSoundStream::ServiceBuffer(bool initial) {
    uint32_t play = 0, write = 0;
    mBuffer->GetCursors(&play, &write);
    const uint32_t half = mBytes / 2;
    int due;
    if (initial) {
        due = 1;
    } else if (write >= half) {
        // The first half is refilled once both cursors have left it.
        if (play < half)
            return true;
        due = 1;
    } else {
        due = 2;
    }
    // Still the half handled last, so nothing is due; a one-shot whose play cursor is no longer
    // behind the write cursor has finished.
    if (due == mLastHalf) {
        if (mOneShot && play >= write)
            return false;
        return true;
    }
    mLastHalf = due;
    if (mEnded) {
        // Counts down what is still to be heard after the source's end. With 352800 bytes, the
        // next due half leaves 176400 and gets silence; the one after leaves 0 and the stream
        // stops, unless a source is queued.
        mTail -= int64_t(half);
        if (mTail < 1 && !mQueuedSpooler) {
            mBuffer->Stop();
            mSpooler.reset();
            return false;
        }
    }
    return FillHalf(due == 1 ? 0 : half);
}

bool TSoundStream::FillHalf(uint32_t offset) {
    const int half = int(mBytes / 2);
    uint8_t* out = mBuffer->Lock(offset, uint32_t(half));
    if (!out)
        return false;
    int written = 0;
    bool more = false;
    if (mSpooler)
        more = mSpooler->Read(half, out, &written, mLoop);
    else
        std::memset(out, 0, size_t(half));
    mEnded = !more;
    // The queued source continues right behind the last byte: if 100000 of 176400 bytes were
    // written, it supplies the other 76400. If the old source had ended in an earlier half,
    // written is 0 and the new one starts at the top.
    if (mEnded && mQueuedSpooler) {
        SwitchToNext();
        mSpooler->Rewind();
        if (written < half) {
            int rest = 0;
            mEnded = !mSpooler->Read(half - written, out + written, &rest, mLoop);
        }
    }
    mBuffer->Unlock();
    return true;
}

bool TSoundStream::ServiceClock() {
    if (!mSpooler)
        return true;
    if (double(mClock.GetTime()) / 1000.0 <= mSpooler->GetLength())
        return true;
    if (!mQueuedSpooler)
        return false;
    SwitchToNext();
    // Restarted so that the new source's length is measured from its own beginning.
    mClock.Stop();
    mClock.Start();
    return true;
}

void TSoundStream::SetInstance(const std::shared_ptr<TSoundInstance>& instance) {
    TSoundLock lock(mManager);
    mInstance = instance;
    if (instance)
        instance->SetStream(weak_from_this());
}

void TSoundStream::ReleaseBuffer() {
    TSoundLock lock(mManager);
    if (mBuffer)
        mBuffer->Stop();
    mBuffer.reset();
}
