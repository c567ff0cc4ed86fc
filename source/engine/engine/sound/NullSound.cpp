#include "engine/engine/sound/NullSound.h"

namespace NullS {

NullSound::NullSound()
    : Engine::ISound(L"NullSound")
{
}

} // namespace NullS
