#include "engine/engine/resources/MyEngine.h"

#include <gtest/gtest.h>

#include "engine/engine/foundation/error.h"

namespace {

// This executable links the resource layer without the engine core, as a subsystem does: the
// engine object cannot be made here, and asking for it says so rather than failing to link.
TEST(MyEngineAccessors, InstanceWithoutTheEngineCoreThrows)
{
    EXPECT_THROW(Engine::MyEngine::Instance(), Engine::error);
}

} // namespace
