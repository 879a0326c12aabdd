// Calls of operator new in the actor tests' process: the count that shows what an update allocates.
#pragma once

long long NewCallCount();
