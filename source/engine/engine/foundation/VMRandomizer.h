#pragma once

#include "engine/engine/foundation/Randomizer.h"

namespace Engine {

// The value scripts' one generator, shared by every program and machine of the process: made
// on first use and never seeded, so its sequence is the same in every run. It advances with
// every RAND run and every STATIC_RAND literal compiled. No lock: scripts run on their host's
// thread.
MyMath::RandomizerKISS& GetVMRandomizer();

} // namespace Engine
