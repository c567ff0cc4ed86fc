#include "engine/engine/foundation/error.h"

#include "platform/kernel/DebugOutput.h"

namespace Engine {

error::error(std::wstring text)
    : message(std::move(text))
{
    Platform::OutputDebugString(message);
}

} // namespace Engine
