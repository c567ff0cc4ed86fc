#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Whether the contents of a file are stored compressed.
struct FileCompression : EnumNames<FileCompression> {
    ENGINE_ENUM_MEMBERS(UNCOMPRESSED,COMPRESSED,UNKNOWN);
};

} // namespace Engine
