#include "engine/engine/foundation/VMRandomizer.h"

namespace Engine {

MyMath::RandomizerKISS& GetVMRandomizer()
{
    static MyMath::RandomizerKISS randomizer;
    return randomizer;
}

} // namespace Engine
