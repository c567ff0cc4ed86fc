#include "engine/plugins/winfs/StaticInitClass.h"

#include <memory>

#include "engine/engine/resources/FileSystems.h"
#include "engine/plugins/winfs/WinFileSystem.h"

namespace WinFS {

StaticInitClass::StaticInitClass()
    : m_fileSystem(std::make_shared<WinFileSystem>())
{
    Engine::FileSystems::RegisterFactory(m_fileSystem);
}

StaticInitClass::~StaticInitClass()
{
    Engine::FileSystems::UnregisterFactory(m_fileSystem);
}

} // namespace WinFS
