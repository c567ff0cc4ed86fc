#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Where the save folder lies: under the user profile, the application data, all users,
// the program folder or the working folder.
struct APP_SAVE_PATH : EnumNames<APP_SAVE_PATH> {
    ENGINE_ENUM_MEMBERS(USER,APPDATA,ALLUSER,EXE,WORKINGDIR);
};

} // namespace Engine
