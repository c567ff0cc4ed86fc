#pragma once

namespace Engine {

class TimeCounter;

// The clock of the engine's update loop, so that code below the engine object can tell it about
// time that should not count as game time (a texture rebuilt on use). Null while no engine is
// built. Not owned: whoever installs a clock removes it before the clock is destroyed.
void SetUpdateClock(TimeCounter* clock);
TimeCounter* GetUpdateClock();

} // namespace Engine
