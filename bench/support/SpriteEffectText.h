#pragma once
// The common body of the sprite-sized effects the graphics benchmarks compile: eight texture
// slots chosen per vertex, as the game's sprite shaders are. A benchmark writes the text as
//   its own parameters, kSlotsAndVertexStart, its vertex colour line, kSlotPick, its own end
// of the fragment's main (which has `tinted` and writes `result`).

namespace BenchSupport {

// Eight texture parameters, the technique and its pass, and the vertex shader up to the colour.
inline constexpr const char* kSlotsAndVertexStart = R"(@param texture g_Textur0 filter=linear address=clamp
@param texture g_Textur1 filter=linear address=clamp
@param texture g_Textur2 filter=linear address=clamp
@param texture g_Textur3 filter=linear address=clamp
@param texture g_Textur4 filter=linear address=clamp
@param texture g_Textur5 filter=linear address=clamp
@param texture g_Textur6 filter=linear address=clamp
@param texture g_Textur7 filter=linear address=clamp
@technique Render2D_DX9 TEX_COUNT=8
@pass P0 vertex=vsSprite fragment=psSprite ALPHABLENDENABLE=1 SRCBLEND=5 DESTBLEND=6
@vertex vsSprite
out vec4 color;
out vec2 uv;
flat out int slot;
void main()
{
    vec2 position = POSITION.xy * g_ScreenSize.zw * 2.0 - 1.0;
    gl_Position = vec4(position.x, -position.y, 0.0, 1.0);
)";

// The rest of the vertex shader, and the fragment shader up to the tinted texel of its slot.
inline constexpr const char* kSlotPick = R"(    uv = TEXCOORD0.xy;
    slot = int(TEXCOORD3.x + 0.5);
}
@fragment psSprite
in vec4 color;
in vec2 uv;
flat in int slot;
out vec4 result;
vec4 Sample(int index, vec2 at)
{
    if (index == 0) return texture(g_Textur0, at);
    if (index == 1) return texture(g_Textur1, at);
    if (index == 2) return texture(g_Textur2, at);
    if (index == 3) return texture(g_Textur3, at);
    if (index == 4) return texture(g_Textur4, at);
    if (index == 5) return texture(g_Textur5, at);
    if (index == 6) return texture(g_Textur6, at);
    return texture(g_Textur7, at);
}
void main()
{
    vec4 texel = g_DrawColorOnly != 0 ? vec4(1.0) : Sample(slot, uv);
    vec4 tinted = texel * color;
)";

} // namespace BenchSupport
