/*
 * Supplies the constants and plain structs that the graphics classes exchange with their callers.
 * Numbers keep their Direct3D 9 values, so code that stores or forwards them needs no translation
 * until GL is reached. Some groups are bit flags to be combined, others are plain enumerations to
 * be compared whole, and since all are bare integers the compiler does not catch a mix-up. The
 * structs carry defaults, apart from the vertex element, and own nothing they point to.
 */
#pragma once
// Values of the graphics layer: Direct3D 9's numbers under our own declarations, so the renderer
// back-end passes the engine's enumerations through unchanged and reads as it would on Windows.
// Results are HRESULT-shaped: 0 is success, negative values are failures.

#include <cstdint>

namespace Platform {

using GfxResult = std::int32_t;

// Tests the sign, so S_FALSE (1) counts as success too; comparing with D3D_OK would treat it as a
// failure.
constexpr bool Succeeded(GfxResult result) { return result >= 0; }
constexpr bool Failed(GfxResult result) { return result < 0; }

inline constexpr GfxResult D3D_OK = 0;
inline constexpr GfxResult S_FALSE = 1;
// The failure codes have their top bit set, so they are written as unsigned and cast; as 32-bit
// signed values they come out negative, which is what Failed looks for.
inline constexpr GfxResult E_FAIL = static_cast<GfxResult>(0x80004005u);
inline constexpr GfxResult E_OUTOFMEMORY = static_cast<GfxResult>(0x8007000Eu);
inline constexpr GfxResult D3DERR_WRONGTEXTUREFORMAT = static_cast<GfxResult>(0x88760818u);
inline constexpr GfxResult D3DERR_NOTFOUND = static_cast<GfxResult>(0x88760866u);
inline constexpr GfxResult D3DERR_DEVICELOST = static_cast<GfxResult>(0x88760868u);
inline constexpr GfxResult D3DERR_DEVICENOTRESET = static_cast<GfxResult>(0x88760869u);
inline constexpr GfxResult D3DERR_NOTAVAILABLE = static_cast<GfxResult>(0x8876086Au);
inline constexpr GfxResult D3DERR_INVALIDCALL = static_cast<GfxResult>(0x8876086Cu);
inline constexpr GfxResult D3DERR_OUTOFVIDEOMEMORY = static_cast<GfxResult>(0x8876017Cu);
inline constexpr GfxResult D3DXERR_INVALIDDATA = static_cast<GfxResult>(0x88760B59u);

inline constexpr std::uint32_t D3D_SDK_VERSION = 32;

// Formats (D3DFORMAT).
using GfxFormat = std::uint32_t;
// Format names list the channels from the highest bits down, so on a little-endian machine the
// last one named comes first in memory.
inline constexpr GfxFormat D3DFMT_UNKNOWN = 0;
inline constexpr GfxFormat D3DFMT_R8G8B8 = 20;
inline constexpr GfxFormat D3DFMT_A8R8G8B8 = 21;
// X marks bits that take up space but carry no alpha; a texel is as large as in the matching A
// format.
inline constexpr GfxFormat D3DFMT_X8R8G8B8 = 22;
inline constexpr GfxFormat D3DFMT_R5G6B5 = 23;
inline constexpr GfxFormat D3DFMT_X1R5G5B5 = 24;
inline constexpr GfxFormat D3DFMT_A1R5G5B5 = 25;
inline constexpr GfxFormat D3DFMT_A4R4G4B4 = 26;
inline constexpr GfxFormat D3DFMT_A8 = 28;
inline constexpr GfxFormat D3DFMT_A8R3G3B2 = 29;
inline constexpr GfxFormat D3DFMT_X4R4G4B4 = 30;
// Red and blue are swapped against A8R8G8B8: the bytes in memory are R, G, B, A.
inline constexpr GfxFormat D3DFMT_A8B8G8R8 = 32;
inline constexpr GfxFormat D3DFMT_X8B8G8R8 = 33;
inline constexpr GfxFormat D3DFMT_G16R16 = 34;
inline constexpr GfxFormat D3DFMT_A16B16G16R16 = 36;
inline constexpr GfxFormat D3DFMT_L8 = 50;
inline constexpr GfxFormat D3DFMT_A8L8 = 51;
inline constexpr GfxFormat D3DFMT_V16U16 = 64;
inline constexpr GfxFormat D3DFMT_D16 = 80;
inline constexpr GfxFormat D3DFMT_D24S8 = 75;
inline constexpr GfxFormat D3DFMT_D24X8 = 77;
inline constexpr GfxFormat D3DFMT_L16 = 81;
// The F formats hold floating-point channels and are not limited to 0..1; R16F and G16R16F use
// 16-bit half floats.
inline constexpr GfxFormat D3DFMT_R16F = 111;
inline constexpr GfxFormat D3DFMT_G16R16F = 112;
inline constexpr GfxFormat D3DFMT_A16B16G16R16F = 113;
inline constexpr GfxFormat D3DFMT_R32F = 114;
inline constexpr GfxFormat D3DFMT_G32R32F = 115;
inline constexpr GfxFormat D3DFMT_A32B32G32R32F = 116;

// Pools (D3DPOOL).
inline constexpr std::uint32_t D3DPOOL_DEFAULT = 0;
// Pools are an enumeration, not flags: MANAGED | SYSTEMMEM would give 3, which is SCRATCH.
inline constexpr std::uint32_t D3DPOOL_MANAGED = 1;
inline constexpr std::uint32_t D3DPOOL_SYSTEMMEM = 2;
inline constexpr std::uint32_t D3DPOOL_SCRATCH = 3;

// Usages (D3DUSAGE).
inline constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x1;
// Usages are bits. TextureData::IsDrawnByDevice tests this one and RENDERTARGET together, and
// either makes LockRect read the level back from GL.
inline constexpr std::uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr std::uint32_t D3DUSAGE_WRITEONLY = 0x8;
inline constexpr std::uint32_t D3DUSAGE_DYNAMIC = 0x200;
inline constexpr std::uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
// In Direct3D 9 this is for asking whether a format can be sampled in the vertex stage, not for
// creating a resource.
inline constexpr std::uint32_t D3DUSAGE_QUERY_VERTEXTEXTURE = 0x100000;

// Resource types (D3DRESOURCETYPE).
inline constexpr std::uint32_t D3DRTYPE_SURFACE = 1;
inline constexpr std::uint32_t D3DRTYPE_TEXTURE = 3;
inline constexpr std::uint32_t D3DRTYPE_VERTEXBUFFER = 6;

// Device types and creation flags.
inline constexpr std::uint32_t D3DDEVTYPE_HAL = 1;
// Creation flags are bits of one word; HWTRANSFORMANDLIGHT below is a bit of GfxCaps::DevCaps
// instead.
inline constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x4;
inline constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr std::uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;

inline constexpr std::uint32_t D3DSWAPEFFECT_DISCARD = 1;
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 1;
// Needs the unsigned suffix and an unsigned field: as a signed 32-bit number it would be negative.
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
inline constexpr std::uint32_t D3DBACKBUFFER_TYPE_MONO = 0;

// Lock flags (D3DLOCK).
inline constexpr std::uint32_t D3DLOCK_READONLY = 0x10;
// A promise by the caller, not something Lock checks: the flag is stored and handed on with the
// upload at Unlock.
inline constexpr std::uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr std::uint32_t D3DLOCK_DISCARD = 0x2000;

// Clear flags.
inline constexpr std::uint32_t D3DCLEAR_TARGET = 1;
// Clear flags are bits: colour, depth and stencil together make 1 | 2 | 4 = 7.
inline constexpr std::uint32_t D3DCLEAR_ZBUFFER = 2;
inline constexpr std::uint32_t D3DCLEAR_STENCIL = 4;

// Texture filters (D3DTEXTUREFILTERTYPE) for StretchRect and sampler states.
inline constexpr std::uint32_t D3DTEXF_NONE = 0;
inline constexpr std::uint32_t D3DTEXF_POINT = 1;
inline constexpr std::uint32_t D3DTEXF_LINEAR = 2;

// Texture addressing (D3DTEXTUREADDRESS).
inline constexpr std::uint32_t D3DTADDRESS_WRAP = 1;
inline constexpr std::uint32_t D3DTADDRESS_MIRROR = 2;
inline constexpr std::uint32_t D3DTADDRESS_CLAMP = 3;
inline constexpr std::uint32_t D3DTADDRESS_BORDER = 4;

// Primitive types.
inline constexpr std::uint32_t D3DPT_POINTLIST = 1;
// Direct3D 9 draws count primitives, not vertices: 4 triangles take 12 vertices as a list but 6 as
// a strip or fan, and 4 lines take 8 as a list but 5 as a strip.
inline constexpr std::uint32_t D3DPT_LINELIST = 2;
inline constexpr std::uint32_t D3DPT_LINESTRIP = 3;
inline constexpr std::uint32_t D3DPT_TRIANGLELIST = 4;
inline constexpr std::uint32_t D3DPT_TRIANGLESTRIP = 5;
inline constexpr std::uint32_t D3DPT_TRIANGLEFAN = 6;

// Render states (D3DRENDERSTATETYPE) this layer carries out; others are kept and ignored.
using GfxRenderState = std::uint32_t;
struct GfxRenderStateValue {
    // The value is a raw 32-bit word whatever the state means. Direct3D 9 passes float states such
    // as DEPTHBIAS as their bit pattern, so 1.0f travels as 0x3F800000.
    GfxRenderState state = 0;
    std::uint32_t value = 0;
};
inline constexpr GfxRenderState D3DRS_ZENABLE = 7;
inline constexpr GfxRenderState D3DRS_FILLMODE = 8;
inline constexpr GfxRenderState D3DRS_ZWRITEENABLE = 14;
// Core GL has no fixed alpha test, so this state, ALPHAREF and ALPHAFUNC reach the current program
// as uniforms (DeviceCore::ApplyAlphaTest).
inline constexpr GfxRenderState D3DRS_ALPHATESTENABLE = 15;
inline constexpr GfxRenderState D3DRS_SRCBLEND = 19;
inline constexpr GfxRenderState D3DRS_DESTBLEND = 20;
inline constexpr GfxRenderState D3DRS_CULLMODE = 22;
inline constexpr GfxRenderState D3DRS_ZFUNC = 23;
inline constexpr GfxRenderState D3DRS_ALPHAREF = 24;
inline constexpr GfxRenderState D3DRS_ALPHAFUNC = 25;
inline constexpr GfxRenderState D3DRS_ALPHABLENDENABLE = 27;
inline constexpr GfxRenderState D3DRS_STENCILENABLE = 52;
inline constexpr GfxRenderState D3DRS_STENCILFAIL = 53;
inline constexpr GfxRenderState D3DRS_STENCILZFAIL = 54;
inline constexpr GfxRenderState D3DRS_STENCILPASS = 55;
inline constexpr GfxRenderState D3DRS_STENCILFUNC = 56;
inline constexpr GfxRenderState D3DRS_STENCILREF = 57;
inline constexpr GfxRenderState D3DRS_STENCILMASK = 58;
inline constexpr GfxRenderState D3DRS_STENCILWRITEMASK = 59;
inline constexpr GfxRenderState D3DRS_MULTISAMPLEANTIALIAS = 161;
inline constexpr GfxRenderState D3DRS_COLORWRITEENABLE = 168;
inline constexpr GfxRenderState D3DRS_BLENDOP = 171;
inline constexpr GfxRenderState D3DRS_SCISSORTESTENABLE = 174;
inline constexpr GfxRenderState D3DRS_SLOPESCALEDEPTHBIAS = 175;
// In Direct3D 9 the CCW_ states below apply to counter-clockwise triangles while this is on; the
// reference value and both masks are shared by the two sides.
inline constexpr GfxRenderState D3DRS_TWOSIDEDSTENCILMODE = 185;
inline constexpr GfxRenderState D3DRS_CCW_STENCILFAIL = 186;
inline constexpr GfxRenderState D3DRS_CCW_STENCILZFAIL = 187;
inline constexpr GfxRenderState D3DRS_CCW_STENCILPASS = 188;
inline constexpr GfxRenderState D3DRS_CCW_STENCILFUNC = 189;
inline constexpr GfxRenderState D3DRS_BLENDFACTOR = 193;
inline constexpr GfxRenderState D3DRS_SRGBWRITEENABLE = 194;
inline constexpr GfxRenderState D3DRS_DEPTHBIAS = 195;
// While this is off, Direct3D 9 blends alpha with the colour factors and operation, and the three
// alpha states below have no effect.
inline constexpr GfxRenderState D3DRS_SEPARATEALPHABLENDENABLE = 206;
inline constexpr GfxRenderState D3DRS_SRCBLENDALPHA = 207;
inline constexpr GfxRenderState D3DRS_DESTBLENDALPHA = 208;
inline constexpr GfxRenderState D3DRS_BLENDOPALPHA = 209;
// Larger than the highest state listed here (209), so an array of this size can be indexed by the
// state's number directly.
inline constexpr std::uint32_t kRenderStateCount = 256;

inline constexpr std::uint32_t D3DZB_FALSE = 0;
inline constexpr std::uint32_t D3DZB_TRUE = 1;
inline constexpr std::uint32_t D3DFILL_POINT = 1;
inline constexpr std::uint32_t D3DFILL_WIREFRAME = 2;
inline constexpr std::uint32_t D3DFILL_SOLID = 3;
inline constexpr std::uint32_t D3DCULL_NONE = 1;
// Names the winding that is thrown away, not the one that is kept.
inline constexpr std::uint32_t D3DCULL_CW = 2;
inline constexpr std::uint32_t D3DCULL_CCW = 3;

// D3DCMPFUNC, D3DSTENCILOP, D3DBLEND, D3DBLENDOP.
inline constexpr std::uint32_t D3DCMP_NEVER = 1;
// The comparisons run in the same order as GL's: LESSEQUAL is 4, and GL_LEQUAL is GL_NEVER + 3.
inline constexpr std::uint32_t D3DCMP_LESS = 2;
inline constexpr std::uint32_t D3DCMP_EQUAL = 3;
inline constexpr std::uint32_t D3DCMP_LESSEQUAL = 4;
inline constexpr std::uint32_t D3DCMP_GREATER = 5;
inline constexpr std::uint32_t D3DCMP_NOTEQUAL = 6;
inline constexpr std::uint32_t D3DCMP_GREATEREQUAL = 7;
inline constexpr std::uint32_t D3DCMP_ALWAYS = 8;
inline constexpr std::uint32_t D3DSTENCILOP_KEEP = 1;
inline constexpr std::uint32_t D3DSTENCILOP_ZERO = 2;
inline constexpr std::uint32_t D3DSTENCILOP_REPLACE = 3;
// The SAT forms stop at the limits, while INCR and DECR wrap: with 8 stencil bits, 255 stays 255
// under INCRSAT and becomes 0 under INCR. GL's names differ: GL_INCR saturates, and GL_INCR_WRAP
// is the match for INCR.
inline constexpr std::uint32_t D3DSTENCILOP_INCRSAT = 4;
inline constexpr std::uint32_t D3DSTENCILOP_DECRSAT = 5;
inline constexpr std::uint32_t D3DSTENCILOP_INVERT = 6;
inline constexpr std::uint32_t D3DSTENCILOP_INCR = 7;
inline constexpr std::uint32_t D3DSTENCILOP_DECR = 8;
inline constexpr std::uint32_t D3DBLEND_ZERO = 1;
inline constexpr std::uint32_t D3DBLEND_ONE = 2;
inline constexpr std::uint32_t D3DBLEND_SRCCOLOR = 3;
inline constexpr std::uint32_t D3DBLEND_INVSRCCOLOR = 4;
inline constexpr std::uint32_t D3DBLEND_SRCALPHA = 5;
inline constexpr std::uint32_t D3DBLEND_INVSRCALPHA = 6;
inline constexpr std::uint32_t D3DBLEND_DESTALPHA = 7;
inline constexpr std::uint32_t D3DBLEND_INVDESTALPHA = 8;
inline constexpr std::uint32_t D3DBLEND_DESTCOLOR = 9;
inline constexpr std::uint32_t D3DBLEND_INVDESTCOLOR = 10;
inline constexpr std::uint32_t D3DBLEND_SRCALPHASAT = 11;
// The numbering jumps from 11 to 14, so a table indexed by blend factor has holes at 12 and 13.
inline constexpr std::uint32_t D3DBLEND_BLENDFACTOR = 14;
inline constexpr std::uint32_t D3DBLEND_INVBLENDFACTOR = 15;
// The two COLOR2 factors take a second colour output of the fragment stage (dual-source blending).
inline constexpr std::uint32_t D3DBLEND_SRCCOLOR2 = 16;
inline constexpr std::uint32_t D3DBLEND_INVSRCCOLOR2 = 17;
inline constexpr std::uint32_t D3DBLENDOP_ADD = 1;
// Source minus destination; REVSUBTRACT is the other way round. With source 0.75 and destination
// 0.25 they give 0.5 and -0.5, the latter stored as 0 in an unsigned normalised target.
inline constexpr std::uint32_t D3DBLENDOP_SUBTRACT = 2;
inline constexpr std::uint32_t D3DBLENDOP_REVSUBTRACT = 3;
inline constexpr std::uint32_t D3DBLENDOP_MIN = 4;
inline constexpr std::uint32_t D3DBLENDOP_MAX = 5;
inline constexpr std::uint32_t D3DCOLORWRITEENABLE_RED = 1;
// Channel bits start at red: 7 writes the colour and leaves alpha alone, 15 writes all four.
inline constexpr std::uint32_t D3DCOLORWRITEENABLE_GREEN = 2;
inline constexpr std::uint32_t D3DCOLORWRITEENABLE_BLUE = 4;
inline constexpr std::uint32_t D3DCOLORWRITEENABLE_ALPHA = 8;

// Vertex declarations (D3DVERTEXELEMENT9 and its enumerations).
inline constexpr std::uint8_t D3DDECLTYPE_FLOAT1 = 0;
inline constexpr std::uint8_t D3DDECLTYPE_FLOAT2 = 1;
inline constexpr std::uint8_t D3DDECLTYPE_FLOAT3 = 2;
inline constexpr std::uint8_t D3DDECLTYPE_FLOAT4 = 3;
// Four bytes laid out as in A8R8G8B8 and read as 0..1 values in R, G, B, A order; UBYTE4 is also
// four bytes but is not normalised.
inline constexpr std::uint8_t D3DDECLTYPE_D3DCOLOR = 4;
inline constexpr std::uint8_t D3DDECLTYPE_UBYTE4 = 5;
inline constexpr std::uint8_t D3DDECLTYPE_UNUSED = 17;
inline constexpr std::uint8_t D3DDECLMETHOD_DEFAULT = 0;
inline constexpr std::uint8_t D3DDECLUSAGE_POSITION = 0;
inline constexpr std::uint8_t D3DDECLUSAGE_TEXCOORD = 5;
inline constexpr std::uint8_t D3DDECLUSAGE_COLOR = 10;

// Eight bytes without padding, in the field order of D3DVERTEXELEMENT9. Offset counts bytes from
// the start of the vertex. The members have no defaults, so a local left uninitialised holds
// garbage.
struct GfxVertexElement {
    std::uint16_t Stream;
    std::uint16_t Offset;
    std::uint8_t Type;
    std::uint8_t Method;
    std::uint8_t Usage;
    std::uint8_t UsageIndex;
};
// Ends a declaration, as D3DDECL_END.
inline constexpr GfxVertexElement kVertexElementEnd{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};

// Attribute locations the effects' vertex stages see (see GfxEffect.h).
inline constexpr std::uint32_t kAttributePosition = 0;
inline constexpr std::uint32_t kAttributeColor0 = 1;
inline constexpr std::uint32_t kAttributeTexCoord0 = 2; // TEXCOORD0..3 at 2..5
// Follows the four texture coordinates: TEXCOORD3 sits at 2 + 3 = 5, so a fifth set would collide
// with this one.
inline constexpr std::uint32_t kAttributeColor1 = 6;
// One past the highest location; it has to grow with any attribute added after COLOR1.
inline constexpr std::uint32_t kAttributeCount = 7;

// Right and bottom are exclusive: left 10, right 20 is 10 texels wide. The default is empty. Edges
// are signed, so users such as LockRect must check for negative ones.
struct GfxRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Pitch is in bytes and steps from one row to the next. For a partial lock it exceeds the
// rectangle's own row size, so rows must be copied one by one.
struct GfxLockedRect {
    std::int32_t Pitch = 0;
    void* pBits = nullptr;
};

// Holds a size where GfxRect holds edges: X 10 with Width 20 ends at 30. A default viewport covers
// nothing but spans the full depth range.
struct GfxViewport {
    std::uint32_t X = 0;
    std::uint32_t Y = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    float MinZ = 0.0f;
    float MaxZ = 1.0f;
};

struct GfxDisplayMode {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t RefreshRate = 0;
    GfxFormat Format = D3DFMT_UNKNOWN;
};

// GfxTexture::GetLevelDesc fills every field on success and leaves the struct untouched on
// failure.
struct GfxSurfaceDesc {
    GfxFormat Format = D3DFMT_UNKNOWN;
    std::uint32_t Type = D3DRTYPE_SURFACE;
    std::uint32_t Usage = 0;
    std::uint32_t Pool = D3DPOOL_DEFAULT;
    std::uint32_t MultiSampleType = 0;
    std::uint32_t MultiSampleQuality = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};

// The limits start at zero, so a struct that was not filled in reads as supporting nothing.
struct GfxCaps {
    std::uint32_t DeviceType = D3DDEVTYPE_HAL;
    std::uint32_t AdapterOrdinal = 0;
    std::uint32_t DevCaps = 0;
    std::uint32_t MaxTextureWidth = 0;
    std::uint32_t MaxTextureHeight = 0;
    std::uint32_t MaxSimultaneousTextures = 0;
    std::uint32_t NumSimultaneousRTs = 0;
    std::uint32_t MaxStreams = 0;
    std::uint32_t VertexShaderVersion = 0;
    std::uint32_t PixelShaderVersion = 0;
};

// Left alone, this asks for a windowed device with one back buffer, no depth/stencil surface and
// presents that do not wait for the display.
struct GfxPresentParameters {
    std::uint32_t BackBufferWidth = 0;
    std::uint32_t BackBufferHeight = 0;
    GfxFormat BackBufferFormat = D3DFMT_UNKNOWN;
    std::uint32_t BackBufferCount = 1;
    std::uint32_t MultiSampleType = 0;
    std::uint32_t MultiSampleQuality = 0;
    std::uint32_t SwapEffect = D3DSWAPEFFECT_DISCARD;
    // The Platform::Window's handle (Window::GetHandle) the device presents to.
    const void* hDeviceWindow = nullptr;
    std::int32_t Windowed = 1;
    std::int32_t EnableAutoDepthStencil = 0;
    // Matters when EnableAutoDepthStencil is nonzero.
    GfxFormat AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    std::uint32_t Flags = 0;
    std::uint32_t FullScreen_RefreshRateInHz = 0;
    std::uint32_t PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
};

// WKPDID_D3DDebugObjectName and the like, for SetPrivateData.
struct GfxGuid {
    // SameGuid compares the raw bytes, so the members must stay free of padding.
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};
inline constexpr GfxGuid WKPDID_D3DDebugObjectName{0x429B8C22, 0x9188, 0x4B0C, {0x87, 0x42, 0xAC, 0xB0, 0xBF, 0x85, 0xC2, 0x00}};

// What a device counts about its frames (GfxDevice::GetFrameCounters).
struct GfxFrameCounters {
    // The part counters are subsets, not additions: with 10 drawn frames, 4 part frames and 3 part
    // copies, 6 frames were whole and 1 part frame was shown some other way.
    std::uint64_t drawnFrames = 0;
    // Presents that found the window showing their frame already.
    std::uint64_t reusedFrames = 0;
    // Clears, draws and copies that ran.
    std::uint64_t commands = 0;
    // Drawn frames that changed the window only inside the area they were given.
    std::uint64_t partFrames = 0;
    // Of those, the frames shown by copying only their area to the window, without a swap.
    std::uint64_t partCopies = 0;
};

} // namespace Platform
