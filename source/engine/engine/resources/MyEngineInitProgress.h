#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The steps of the engine's start-up, as its progress signal reports them.
struct MyEngineInitProgress : EnumNames<MyEngineInitProgress> {
    ENGINE_ENUM_MEMBERS(
        FIRST_FILESYSTEMS_ADDED, APP_ENVIRONMENT_LOADED, CONFIG_LOADED, COMMANDLINE_PARSED,
        ALL_PLUGINS_REGISTERED, INIT_SUCCEDDED, INIT_FAILED);
};

} // namespace Engine
