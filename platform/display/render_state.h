// Render states and texture-stage states of the render device, with their value enums.
#pragma once
#include <cstdint>

namespace tw::platform {

// SetRenderState(RenderState, uint32_t value); the value's meaning is given per state.
enum class RenderState {
    ZEnable,                 // bool
    ZWriteEnable,            // bool
    ZFunc,                   // CompareFunc (default LessEqual)
    Lighting,                // bool
    Ambient,                 // 0xAARRGGBB
    ColorVertex,             // bool (accepted; lit vertices carry no colour of their own)
    NormalizeNormals,        // bool
    DiffuseMaterialSource,   // MaterialSource
    AmbientMaterialSource,   // MaterialSource
    SpecularMaterialSource,  // MaterialSource
    EmissiveMaterialSource,  // MaterialSource
    ShadeMode,               // ShadeMode
    SpecularEnable,          // bool: the vertex specular colour is added after texturing
    Clipping,                // bool: clip against the near and far planes
    CullMode,                // CullMode
    AlphaBlendEnable,        // bool
    SourceBlend,             // BlendFactor
    DestBlend,               // BlendFactor
    AlphaTestEnable,         // bool
    AlphaRef,                // 0..255
    AlphaFunc,               // CompareFunc
    TextureFactor,           // 0xAARRGGBB, the TFACTOR argument
    Wrap0,                   // accepted and ignored (texture-coordinate wrapping flags)
    Antialias,               // accepted and ignored
    Count
};

enum class CompareFunc : uint32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class BlendFactor : uint32_t {
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor
};
enum class CullMode : uint32_t { None, Clockwise, CounterClockwise };  // which winding is dropped
enum class ShadeMode : uint32_t { Flat, Gouraud };
enum class MaterialSource : uint32_t { Material, Diffuse, Specular };

// Texture stage 0 only.
enum class TextureStageState {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    MinFilter,
    MagFilter,
    MipFilter,  // TextureFilter
    AddressU,
    AddressV,  // TextureAddress
    Count
};

enum class TextureOp : uint32_t { Disable, SelectArg1, SelectArg2, Modulate };

// A texture argument: one of the sources, optionally OR-ed with kTextureArgAlphaReplicate.
enum class TextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4 };
constexpr uint32_t kTextureArgAlphaReplicate = 0x20;  // the source's alpha in all four channels
constexpr uint32_t kTextureArgMask = 0x0F;

enum class TextureFilter : uint32_t { None, Point, Linear };
enum class TextureAddress : uint32_t { Wrap, Mirror, Clamp };

enum class TransformKind { World, View, Projection };

// Clear flags.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearDepth = 2;

}  // namespace tw::platform
