// Sources of PCM bytes for a sound stream: the abstract spooler and the one over a sound's data.
#pragma once
#include <cstdint>
#include <memory>

class TSoundData;

class TStreamSpooler {
public:
    virtual ~TStreamSpooler() = default;
    // Fills count bytes (silence where no data is left) and sets written to the bytes of data
    // delivered; true while more data follows.
    virtual bool Read(int count, uint8_t* out, int* written, bool loop) = 0;
    virtual void Seek(float seconds) = 0;
    virtual double GetLength() = 0;
    virtual void Rewind() {}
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

private:
    // One pass from the position; true when the data ran out.
    bool ReadOnce(TSoundData& data, int count, uint8_t* out, int* written);

    std::weak_ptr<TSoundData> mData;
    int64_t mPosition = 0;   // bytes into decoded PCM, or the decoder's sample position
};
