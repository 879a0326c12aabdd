// A fixed pool of equal-sized particle records split into the live particles, in creation
// order, and the free ones. Records move between the lists without allocating.
#pragma once
#include <list>
#include <memory>

class TParticleCollection {
public:
    using TRecordList = std::list<float*>;

    TParticleCollection() = default;
    virtual ~TParticleCollection();
    TParticleCollection(const TParticleCollection&) = delete;
    TParticleCollection& operator=(const TParticleCollection&) = delete;

    // count records of stride floats, all free; in the caller's storage when given.
    void Init(int count, int stride, float* storage = nullptr);
    void Reset();

    int GetCapacity() const { return mCapacity; }
    int GetStride() const { return mStride; }  // floats
    int GetLiveCount() const { return mLiveCount; }
    const TRecordList& GetActive() const { return mActive; }

    // Moves the first free record to the end of the live list; null when none is free.
    float* Activate();
    // Moves a live record back to the free list; answers the live record after it.
    TRecordList::iterator Release(TRecordList::iterator record);
    TRecordList::iterator BeginActive() { return mActive.begin(); }
    TRecordList::iterator EndActive() { return mActive.end(); }

private:
    std::unique_ptr<float[]> mOwned;
    float* mStorage = nullptr;
    int mCapacity = 0;
    int mStride = 0;
    TRecordList mActive;
    TRecordList mFree;
    int mLiveCount = 0;
};
