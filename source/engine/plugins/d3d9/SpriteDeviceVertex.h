#pragma once

namespace D3D9 {

// One sprite vertex on the device: Engine::SpriteVertex's floats in their order, then the slot
// of its texture in the run that draws it.
struct SpriteDeviceVertex {
    float position[2];
    float color[4];
    float texCoord[2];
    float ffdParams[4];
    float userParams[4];
    float slot;
};
static_assert(sizeof(SpriteDeviceVertex) == 68);

} // namespace D3D9
