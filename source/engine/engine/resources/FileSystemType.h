#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The kinds of file system a descriptor names by "TYPE".
struct FileSystemType : EnumNames<FileSystemType> {
    ENGINE_ENUM_MEMBERS(NATIVE,GOB,ZIP,OTHER,END = 0xff);
};

} // namespace Engine
