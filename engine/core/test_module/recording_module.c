/* A game-state module for the engine's tests: records what it is told in a text the tests read
 * through RecorderLog, answers "modvalue" itself, consumes "consume" and mutes on "modmute". */
#include "engine/core/game_state_module.h"

#include <stdlib.h>
#include <string.h>

/* Implements a handler whose calls leave a readable trace in gLog, such as "created;modmute=1;".
   CreateHandler allocates a Recorder and attaches the function table, and DestroyHandler frees it.
   The log and the live count are static, so they outlast the handlers and are shared by all of
   them. */
typedef struct Recorder {
    const TGameStateModuleTable* table;
    int muted;
    char answer[32];
} Recorder;

static char gLog[4096];
static int gLive;

static void Append(const char* text) {
    size_t used = strlen(gLog);
    /* One byte is kept for the terminating zero; once the log is full, further text is cut off. */
    size_t room = sizeof gLog - used - 1;
    strncat(gLog, text, room);
}

/* Only leaves a trace; the memory is released in DestroyHandler. */
static void Destroy(void* self) {
    (void)self;
    Append("entry0;");
}

static int HandleMessage(void* self, const char* name, const char* value) {
    Recorder* recorder = (Recorder*)self;
    Append(name);
    Append("=");
    Append(value);
    Append(";");
    if (strcmp(name, "modmute") == 0)
        recorder->muted = atoi(value) != 0;
    return strcmp(name, "consume") == 0;
}

static const char* GetValue(void* self, const char* name, const char* value) {
    Recorder* recorder = (Recorder*)self;
    if (strcmp(name, "modvalue") != 0)
        return value;
    /* The answer lives inside the recorder, so the returned pointer is valid only until the
       handler is freed. */
    strcpy(recorder->answer, "from-module");
    return recorder->answer;
}

static int QueryNo(void* self) {
    (void)self;
    return 0;
}

static int QueryMute(void* self) { return ((Recorder*)self)->muted; }

static const TGameStateModuleTable kTable = {Destroy, HandleMessage, GetValue, QueryNo, QueryNo, QueryMute, QueryNo};

void* CreateHandler(void) {
    /* Lets a test provoke a failed creation; nothing is counted or logged then. */
    if (getenv("TW_RECORDER_REFUSE"))
        return NULL;
    Recorder* recorder = (Recorder*)calloc(1, sizeof(Recorder));
    if (!recorder)
        return NULL;
    recorder->table = &kTable;
    ++gLive;
    Append("created;");
    return recorder;
}

void DestroyHandler(void* handler) {
    free(handler);
    --gLive;
    Append("destroyed;");
}

const char* RecorderLog(void) { return gLog; }

int RecorderLiveHandlers(void) { return gLive; }
