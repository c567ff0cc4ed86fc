// The sprite batcher's effect. Vertices arrive in render-target pixels (y down) with their
// colour, texture coordinates, FFD parameters, user parameters and the slot of their texture.
// Blending and stencil come from the renderer's bound states. Sprites are flat and drawn in
// order, so the pass turns the depth test and depth writes off: a per-pixel depth pass would only
// cost (it is a large share of a software rasteriser's work per pixel). Texels of alpha 0 are
// dropped (alpha test): they add nothing to a blended target, and a stencil pass that draws a
// shape marks only its opaque part.
// Everything is 2D (w = 1), so the varyings are interpolated without perspective, and the extra
// colour, the same for the whole batch, scales the vertex colour rather than every pixel.
//
// SPRITE_TEXTURES: 1 reads g_Textur0 only; 2, 4 and 8 pick the texture by the vertex's slot
// among that many (every branch of the choice costs a software rasteriser its sample).
// SPRITE_FFD: the vertex position is the lattice point at the relative coordinates
// TEXCOORD1.xy of the block whose top-left texel is TEXCOORD1.zw in g_TexturMatrix.

@param float4 g_ScreenSize
@param int g_DrawColorOnly
@param int g_Alpha
@param int g_UseExtraColor
@param float4 g_ExtraColor
@param texture g_Textur0 filter=linear address=clamp
#if SPRITE_TEXTURES > 1
@param texture g_Textur1 filter=linear address=clamp
#endif
#if SPRITE_TEXTURES > 2
@param texture g_Textur2 filter=linear address=clamp
@param texture g_Textur3 filter=linear address=clamp
#endif
#if SPRITE_TEXTURES > 4
@param texture g_Textur4 filter=linear address=clamp
@param texture g_Textur5 filter=linear address=clamp
@param texture g_Textur6 filter=linear address=clamp
@param texture g_Textur7 filter=linear address=clamp
#endif
#ifdef SPRITE_FFD
@param texture g_TexturMatrix filter=point address=clamp
@param float2 g_TexturMatrixSize
#endif
@technique Render2D_DX9 TEX_COUNT=8
@pass P0 vertex=vsSprite fragment=psSprite ZENABLE=0 ZWRITEENABLE=0 ALPHATESTENABLE=1 ALPHAREF=0 ALPHAFUNC=5

@vertex vsSprite
noperspective out vec4 color;
noperspective out vec2 uv;
flat out int slot;
#ifdef SPRITE_FFD
vec2 LatticePoint(vec2 block, int column, int row)
{
    // Control point (c, r) lies at texel (c + 1, r + 2) of the block.
    vec2 texel = block + vec2(float(column + 1), float(row + 2)) + 0.5;
    return textureLod(g_TexturMatrix, texel / g_TexturMatrixSize, 0.0).xy;
}
vec2 Deform(vec4 ffd)
{
    vec2 block = ffd.zw;
    vec2 cells = textureLod(g_TexturMatrix, (block + 0.5) / g_TexturMatrixSize, 0.0).xy;
    vec2 at = clamp(ffd.xy, 0.0, 1.0) * cells;
    ivec2 cell = ivec2(min(floor(at), max(cells - 1.0, 0.0)));
    vec2 t = at - vec2(cell);
    vec2 top = mix(LatticePoint(block, cell.x, cell.y), LatticePoint(block, cell.x + 1, cell.y), t.x);
    vec2 bottom = mix(LatticePoint(block, cell.x, cell.y + 1), LatticePoint(block, cell.x + 1, cell.y + 1), t.x);
    return mix(top, bottom, t.y);
}
#endif
void main()
{
    vec2 position = POSITION.xy;
#ifdef SPRITE_FFD
    position = Deform(TEXCOORD1);
#endif
    vec2 clip = position * g_ScreenSize.zw * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    color = g_UseExtraColor != 0 ? COLOR0 * g_ExtraColor : COLOR0;
    uv = TEXCOORD0.xy;
    slot = int(TEXCOORD3.x + 0.5);
}

@fragment psSprite
noperspective in vec4 color;
noperspective in vec2 uv;
flat in int slot;
out vec4 result;
vec4 Sample(int index, vec2 at)
{
#if SPRITE_TEXTURES > 1
    if (index == 1) return texture(g_Textur1, at);
#endif
#if SPRITE_TEXTURES > 2
    if (index == 2) return texture(g_Textur2, at);
    if (index == 3) return texture(g_Textur3, at);
#endif
#if SPRITE_TEXTURES > 4
    if (index == 4) return texture(g_Textur4, at);
    if (index == 5) return texture(g_Textur5, at);
    if (index == 6) return texture(g_Textur6, at);
    if (index == 7) return texture(g_Textur7, at);
#endif
    return texture(g_Textur0, at);
}
void main()
{
    vec4 texel = g_DrawColorOnly != 0 ? vec4(1.0) : Sample(slot, uv);
    vec4 shaded = texel * color;
    if (g_Alpha == 0)
        shaded.a = 1.0;
    result = shaded;
}
