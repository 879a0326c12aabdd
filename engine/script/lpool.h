// Small blocks of a state kept in size classes: freed blocks are taken again by the next request
// of their class, and new ones are cut from large chunks, so objects made together lie together.
#pragma once
#include <cstddef>

struct SmallPool;

SmallPool* luaM_newpool();
// Frees every chunk; the blocks cut from them must no longer be used.
void luaM_freepool(SmallPool* pool);
// realloc's contract with the sizes known: NULL when newsize is 0, or when memory runs out
// (the old block then stays as it was).
void* luaM_poolrealloc(SmallPool* pool, void* block, size_t oldsize, size_t newsize);
