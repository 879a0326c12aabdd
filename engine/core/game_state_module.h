/* What a game-state module (a shared library named "*.qmmod") exports: C linkage, no C++ types.
 *
 *   void* CreateHandler(void);          the module's handler object, or null
 *   void DestroyHandler(void* handler); destroys it
 *
 * The handler object's first member points to a table of seven function pointers; each takes the
 * object as its first argument. Entry 0 (the destructor slot) is never called. Booleans are int.
 * A string returned by getValue stays valid until the next call on that handler. */
#ifndef TW_GAME_STATE_MODULE_H
#define TW_GAME_STATE_MODULE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TGameStateModuleTable {
    void (*destroy)(void* self);
    int (*handleMessage)(void* self, const char* name, const char* value);
    const char* (*getValue)(void* self, const char* name, const char* value);
    int (*queryRestartMode)(void* self);
    int (*queryJumpToMenu)(void* self);
    int (*queryMuteGame)(void* self);
    int (*querySuspended)(void* self);
} TGameStateModuleTable;

typedef struct TGameStateModuleHandler {
    const TGameStateModuleTable* table;
} TGameStateModuleHandler;

typedef void* (*TCreateHandlerFunction)(void);
typedef void (*TDestroyHandlerFunction)(void* handler);

#ifdef __cplusplus
}
#endif

#endif
