// Script files compiled once and shared through the asset manager.
#include "engine/script/script_code.h"

#include "engine/core/asset_manager.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"

#include <string>

const char* const kDefaultScriptSearchPath = "assets/?;?;../?;../../?";

namespace {

// Appends by size, since the compiled bytes may include zeros.
int AppendChunk(lua_State*, const void* block, size_t size, void* buffer) {
    static_cast<std::string*>(buffer)->append(static_cast<const char*>(block), size);
    return 0;
}

}  // namespace

TScriptCode::TScriptCode(const char* bytes, int length) : mCode(bytes, length), mLength(length) {}

// Does nothing when called; its address is the class's identity, which IsKindOf compares.
void TScriptCode::ClassId() {}

const char* TScriptCode::GetClassName() const { return "TScriptCode"; }

bool TScriptCode::IsKindOf(TAssetClassId id) const { return id == &TScriptCode::ClassId || TAsset::IsKindOf(id); }

std::shared_ptr<TScriptCode> TScriptCode::FromAsset(const std::shared_ptr<TAsset>& asset) {
    return AssetCast<TScriptCode>(asset);
}

// Looks for a live asset first, then compiles in a temporary state. Assets are found by name
// alone, so searchPath matters only when the file is really compiled. Failures are not registered,
// and the next call tries again.
std::shared_ptr<TScriptCode> TScriptCode::Get(const TString& name, const TString& searchPath, TString* errorText) {
    if (name.IsEmpty())
        return nullptr;
    TAssetManager* manager = TAssetManager::Get();
    if (manager != nullptr) {
        if (std::shared_ptr<TScriptCode> live = FromAsset(manager->Find(name)))
            return live;
    }
    lua_State* L = lua_open();
    if (L == nullptr)
        return nullptr;
    // Set through the interface, not as Lua text: a quote in the path must stay a quote.
    lua_pushstring(L, searchPath.IsEmpty() ? "assets/?;../?;?" : searchPath.CStr());
    lua_setglobal(L, "LUA_PATH");
    std::shared_ptr<TScriptCode> code;
    if (luaL_loadfile(L, name.CStr()) != 0) {
        if (errorText != nullptr) {
            // Null when the error value is neither string nor number. The text belongs to L, so it
            // is stored in errorText before lua_close.
            const char* message = lua_tostring(L, -1);
            *errorText = message != nullptr ? message : "";
        }
    } else {
        std::string bytes;
        lua_dump(L, AppendChunk, &bytes);
        // The chunk is copied out into the asset, which therefore outlives the state it was
        // compiled in.
        code = std::make_shared<TScriptCode>(bytes.data(), int(bytes.size()));
    }
    lua_close(L);
    if (code && manager != nullptr)
        manager->Register(name, code);
    return code;
}
