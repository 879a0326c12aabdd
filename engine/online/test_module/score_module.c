/* A local high-score server module for the tests: records every call and answers at once. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Answers score requests with fixed XML and keeps a log of what was asked. Creating, describing,
   requesting, submitting and freeing each append a line to gCalls, and the request and submit
   calls also point gContents at their answer. GetStatus reports 1 at once for handle 77, after
   which GetContents returns the latest answer. This state is static, so whoever else has the same
   loaded module can read the log. */
static char gCalls[8192];
static const char* gContents = "";

/* strncat writes a zero after the bytes it copies, hence the -1. Once gCalls is full, further text
   is cut off. */
static void Record(const char* text) {
    strncat(gCalls, text, sizeof gCalls - strlen(gCalls) - 1);
    strncat(gCalls, "\n", sizeof gCalls - strlen(gCalls) - 1);
}

const char* ScoreModule_GetCalls(void) { return gCalls; }

uint32_t HiscoreServer_CreateLocalServer(void) {
    Record("create");
    return 77;
}

void HiscoreServer_SetServerInfo(uint32_t server, const char* game, const char* key, const char** modes, int count) {
    char line[512];
    /* Just the count and the last mode are logged, so modes a and b give "2 b"; no modes give "0
       -". */
    snprintf(line, sizeof line, "info %u %s %s %d %s", server, game, key, count, count > 0 ? modes[count - 1] : "-");
    Record(line);
}

void HiscoreServer_RequestCategoryInformation(uint32_t server, const char* game) {
    char line[256];
    snprintf(line, sizeof line, "tables %u %s", server, game);
    Record(line);
    gContents = "<hiscore><tables><table table=\"m1\" name=\"Module table\"/></tables></hiscore>";
}

void HiscoreServer_RequestScores(uint32_t server, const char* game, const char* mode, const char* table,
                                 const char* login) {
    char line[512];
    snprintf(line, sizeof line, "scores %u %s %s %s %s", server, game, mode, table ? table : "(null)",
             login ? login : "(null)");
    Record(line);
    gContents = "<hiscore><scores><score rank=\"1\" score=\"42\" name=\"Mo\" anonymous=\"true\"/></scores></hiscore>";
}

void HiscoreServer_SubmitScore(uint32_t server, const char* game, const char* mode, const char* name,
                               const char* password, const char* guid, const char* version, const char* data, int score,
                               const char* key) {
    char line[1024];
    snprintf(line, sizeof line, "submit %u %s %s %s %s %s %s %s %d %s", server, game, mode, name,
             password ? password : "(null)", guid, version, data, score, key);
    Record(line);
    gContents = "<hiscore><score rank=\"1\"/></hiscore>";
}

int HiscoreServer_GetStatus(uint32_t server) { return server == 77 ? 1 : 2; }

#ifndef TW_INCOMPLETE_MODULE
/* Building with TW_INCOMPLETE_MODULE leaves this function out, which makes a module that lacks
   one. */
const char* HiscoreServer_GetContents(uint32_t server) { return server == 77 ? gContents : ""; }
#endif

void HiscoreServer_FreeLocalServer(uint32_t server) {
    char line[64];
    snprintf(line, sizeof line, "free %u", server);
    Record(line);
}
