#include "engine/plugins/gobfs/StaticInitClass.h"

#include <memory>

#include "engine/engine/resources/FileSystems.h"
#include "engine/plugins/gobfs/GOB2FileSystem.h"

namespace GOBFS {

StaticInitClass::StaticInitClass()
    : m_fileSystem(std::make_shared<GOB2FileSystem>())
{
    Engine::FileSystems::RegisterFactory(m_fileSystem);
}

StaticInitClass::~StaticInitClass()
{
    Engine::FileSystems::UnregisterFactory(m_fileSystem);
}

} // namespace GOBFS
