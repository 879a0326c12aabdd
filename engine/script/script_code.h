// A script file compiled once to a precompiled chunk and shared by name through the asset manager,
// so a file read once can be run many times without being parsed again.
#pragma once
#include "engine/core/asset.h"
#include "engine/core/string.h"

#include <memory>

// Where the engine looks for script files named by require.
extern const char* const kDefaultScriptSearchPath;

class TScriptCode : public TAsset {
public:
    TScriptCode(const char* bytes, int length);

    static void ClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TAssetClassId id) const override;

    // The compiled chunk of the file; null when it cannot be read or compiled (the compiler's
    // message then goes to errorText when given). An empty searchPath means "assets/?;../?;?".
    static std::shared_ptr<TScriptCode> Get(const TString& name, const TString& searchPath = TString(),
                                            TString* errorText = nullptr);
    static std::shared_ptr<TScriptCode> FromAsset(const std::shared_ptr<TAsset>& asset);

    TString GetCode() const { return mCode; }  // bytes, zeros included; see GetLength
    int GetLength() const { return mLength; }

private:
    TString mCode;
    int mLength = 0;
};
