// What drawing into a texture starts from and what it leaves in the texture.
#pragma once

enum class TRenderTargetMode {
    kOpaque,       // drawn over what the screen held; the texture's alpha becomes 255
    kKeepAlpha,    // drawn over what the screen held; the drawn alpha is kept
    kOverTexture,  // drawn over the texture's own picture; alpha 255
    kAlphaMask,    // drawn over clear black; only the texture's alpha takes the drawn coverage
};
