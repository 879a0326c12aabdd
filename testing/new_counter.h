// Calls of operator new in this test or benchmark program: the count that shows what an update,
// a tick or a sound's play allocates; and requests made to fail as an exhausted address space
// would, so that a test can take the path a real failure takes.
#pragma once
#include <cstddef>

long long NewCallCount();

// From now on operator new throws std::bad_alloc for every request of at least `bytes`; 0 (the
// start) lets every request through again.
void FailNewFrom(std::size_t bytes);

// Fails requests of at least `bytes` while it lives.
class NewFailsFrom {
public:
    explicit NewFailsFrom(std::size_t bytes) { FailNewFrom(bytes); }
    ~NewFailsFrom() { FailNewFrom(0); }
    NewFailsFrom(const NewFailsFrom&) = delete;
    NewFailsFrom& operator=(const NewFailsFrom&) = delete;
};
