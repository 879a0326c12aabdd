// Test fixtures: Ogg Vorbis encoded on the spot and a sound manager on a manual mixer.
#include "engine/sound/tests/ogg_fixture.h"
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// The seed sets the pitch in steps of a quarter of 220 Hz, so seed 1 gives 275 Hz and seed 2 gives
// 330 Hz, and it also becomes the Ogg serial number. Adding the channel number shifts the phase by
// one radian per channel, so left and right differ and a swap of channels would show in a sample
// comparison.
std::vector<uint8_t> EncodeTone(double seconds, int rate, int channels, int seed) {
    const double pitch = 220.0 * (1.0 + seed * 0.25);
    return EncodeWave(seconds, rate, channels, seed, 0.4f, [pitch, rate](long frame, int channel) {
        return 0.5 * std::sin(2.0 * M_PI * pitch * double(frame) / rate + channel);
    });
}

// The libvorbis objects build on each other: the analysis state needs the configured info, and the
// block needs the analysis state. Samples then pass from analysis buffer to block, packet and
// page, and finished pages are appended to the returned bytes.
std::vector<uint8_t> EncodeWave(double seconds, int rate, int channels, int serial, float quality,
                                const std::function<double(long frame, int channel)>& wave) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, quality);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    auto writePage = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the three header packets out even though they don't fill a page. Ogg Vorbis
    // requires the audio to begin on a fresh page after them.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    // The product is truncated to whole frames. For 1.5 s at 44100 Hz that is 66150 frames:
    // sixteen chunks of 4096, one of 614, then an empty chunk that ends the input.
    const long frames = long(seconds * rate);
    long done = 0;
    bool finished = false;
    while (!finished) {
        const long chunk = std::min<long>(4096, frames - done);
        if (chunk > 0) {
            float** buffers = vorbis_analysis_buffer(&dsp, int(chunk));
            for (long i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffers[c][i] = float(wave(done + i, c));
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        } else {
            // Writing zero frames tells the encoder that the input is over, so it can drain what
            // it still holds and mark the last packet as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        }
        // Encoder blocks overlap and vary in size, so one chunk may yield no block or several. All
        // that are ready are drained before the next chunk goes in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
        // Once the input has ended the loop must not run again, so a partly filled page is flushed
        // here if no end-of-stream page has come out yet.
        if (chunk <= 0 && !finished) {
            while (ogg_stream_flush(&stream, &page))
                writePage(page);
            finished = true;
        }
    }
    // Torn down in reverse order of setup: the block and the analysis state refer to the info,
    // which therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {
struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t position;
};
// Follows the contract of fread, as vorbisfile expects: it returns the number of items, and zero
// at the end. The copy is capped at the bytes left, so the position never passes the end of the
// image.
size_t ReadFromMemory(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<Reader*>(source);
    const size_t n = std::min(size * count, r->bytes->size() - r->position);
    std::memcpy(out, r->bytes->data() + r->position, n);
    r->position += n;
    return n / size;
}
}  // namespace

std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& image) {
    Reader reader{&image, 0};
    OggVorbis_File file;
    // Without a seek callback vorbisfile treats the image as a plain stream and decodes it front
    // to back. No close callback is needed, as the reader is a local.
    ov_callbacks callbacks{ReadFromMemory, nullptr, nullptr, nullptr};
    std::vector<int16_t> pcm;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return pcm;
    char chunk[8192];
    int section = 0;
    long got;
    // The arguments ask for little-endian, 16-bit, signed samples. The result counts bytes, so
    // 4096 of them are 2048 samples or 1024 stereo frames. Zero at the end and a negative error
    // code both stop the loop, keeping what was decoded before.
    while ((got = ov_read(&file, chunk, sizeof(chunk), 0, 2, 1, &section)) > 0) {
        const auto* samples = reinterpret_cast<const int16_t*>(chunk);
        pcm.insert(pcm.end(), samples, samples + got / 2);
    }
    ov_clear(&file);
    return pcm;
}

SoundRig::SoundRig(bool withDevice) {
    TSoundSetup setup;
    setup.clock = [this] { return mNow; };
    // With no worker thread, decodes and buffer refills happen on the test's own thread when Run
    // calls for them, which makes each run repeatable.
    setup.worker = false;
    setup.openDevice = [this, withDevice]() -> std::unique_ptr<tw::platform::SoundDevice> {
        if (!withDevice)
            return nullptr;
        auto device = tw::platform::SoundDevice::CreateManual();
        // The manager's side receives ownership; the rig keeps only a plain pointer for rendering.
        // Without a device it stays null, and Run then just advances the clock.
        mDevice = device.get();
        return device;
    };
    mManager = std::make_unique<TSoundManager>(std::move(setup));
    mManager->Init();
}

SoundRig::~SoundRig() = default;

// Time moves in whole steps, so Run(25) makes three and advances the clock by 30 ms. Each step
// renders 441 frames, 10 ms at 44100 Hz, which is exactly what the stereo block holds.
void SoundRig::Run(int ms, bool notify) {
    constexpr int kStep = 10;
    for (int t = 0; t < ms; t += kStep) {
        // Decoding comes before rendering, so a sound played just before Run can be heard from the
        // very first block.
        mManager->RunDecodes();
        if (mDevice) {
            mDevice->Render(mBlock.data(), 441);
            if (mRecording)
                mOutput.insert(mOutput.end(), mBlock.begin(), mBlock.end());
        }
        mNow += kStep;
        mSinceWorker += kStep;
        // The count carries over between calls: after two calls of Run(30) the pass has run once,
        // in the second step of the second call.
        if (mSinceWorker >= 50) {
            mSinceWorker = 0;
            mManager->Update(true);
        }
        if (notify)
            mManager->ProcessNotifications();
    }
}
