// Calls of operator new in this test or benchmark program: the count that shows what an update,
// a tick or a sound's play allocates.
#pragma once

long long NewCallCount();
