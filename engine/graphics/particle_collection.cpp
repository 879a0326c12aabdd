// The particle pool.
#include "engine/graphics/particle_collection.h"

// Cuts one block of floats into records at Init; Activate then takes from the front of the free
// list and Release returns to its back, so the record free the longest is reused first.
TParticleCollection::~TParticleCollection() = default;

void TParticleCollection::Init(int count, int stride, float* storage) {
    // Comes before the checks, so a refused count or stride still leaves the pool empty.
    Reset();
    if (count <= 0 || stride < 0)
        return;
    if (storage == nullptr) {
        mOwned = std::make_unique<float[]>(size_t(count) * size_t(stride));
        storage = mOwned.get();
    }
    mStorage = storage;
    mCapacity = count;
    mStride = stride;
    for (int i = 0; i < count; i++)
        mFree.push_back(mStorage + size_t(i) * size_t(stride));
}

void TParticleCollection::Reset() {
    mOwned.reset();
    mStorage = nullptr;
    mCapacity = 0;
    mStride = 0;
    mActive.clear();
    mFree.clear();
    mLiveCount = 0;
}

float* TParticleCollection::Activate() {
    if (mFree.empty())
        return nullptr;
    mActive.splice(mActive.end(), mFree, mFree.begin());
    ++mLiveCount;
    return mActive.back();
}

TParticleCollection::TRecordList::iterator TParticleCollection::Release(TRecordList::iterator record) {
    // Taken before the splice, after which the iterator would walk the free list instead.
    const TRecordList::iterator next = std::next(record);
    mFree.splice(mFree.end(), mActive, record);
    --mLiveCount;
    return next;
}
