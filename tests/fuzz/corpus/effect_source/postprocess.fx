@param float4 g_ScreenSize
@param float4 g_LastScreenSize
@param texture g_Texture filter=point address=clamp
@technique Render2D_DX9
@pass P0 vertex=vsCopy fragment=psCopy
@vertex vsCopy
// Positions in screen pixels; texture coordinate set 0 reads g_Texture unchanged.
out vec2 uv;
void main()
{
    vec2 position = POSITION.xy * g_ScreenSize.zw * 2.0 - 1.0;
    gl_Position = vec4(position.x, -position.y, 0.0, 1.0);
    uv = TEXCOORD0.xy;
}
@fragment psCopy
in vec2 uv;
out vec4 color;
void main() { color = texture(g_Texture, uv); }
