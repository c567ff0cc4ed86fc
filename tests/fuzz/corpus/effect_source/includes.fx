#include "1.fxh"
#define SCALE (TEX_COUNT * 2)
@param float4 g_Tint
@technique T LEVEL=3
@pass P vertex=vs fragment=ps ALPHABLENDENABLE=1
@vertex vs
void main() { gl_Position = vec4(POSITION.xy * float(SCALE), 0.0, 1.0); }
@fragment ps
out vec4 color;
#if defined(DEFORM) && TEX_COUNT > 4
void main() { color = Tint(); }
#elif 1
void main() { color = vec4(1.0); }
#else
#error unreachable
#endif

==>
@common
#ifndef TINT_DONE
#define TINT_DONE
vec4 Tint() { return g_Tint; } /* comment
 across lines */
#endif
