/* The test hook the engine loads from beside the executable ("qmHarness.so"): when the tests
 * ask for it, it replaces the command line and names a window that gets the quit message. */
#include <stdint.h>
#include <stdlib.h>

void* TestHook(const char** commandLine) {
    const char* replacement = getenv("TW_TEST_HOOK_COMMAND_LINE");
    const char* window = getenv("TW_TEST_HOOK_WINDOW");
    if (replacement)
        *commandLine = replacement;
    return window ? (void*)(uintptr_t)strtoull(window, NULL, 16) : NULL;
}
