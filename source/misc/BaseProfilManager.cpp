/*
 * Starts the global data node empty under the name "VARIABLES" and lets a profile file's root
 * replace it and the compressed switch, each only when the root holds it.
 */
#include "misc/BaseProfilManager.h"

#include "engine/engine/foundation/Attribute.h"

namespace Misc {

BaseProfilManager::BaseProfilManager(bool saveCompressed)
    : m_globalVariables(L"VARIABLES")
    , m_saveCompressed(saveCompressed)
{
}

BaseProfilManager::~BaseProfilManager() = default;

void BaseProfilManager::LoadConfig(const Engine::XML::Node& root)
{
    if (const Engine::XML::Node* variables = root.GetChild(L"VARIABLES"))
        m_globalVariables = *variables;
    root.GetAttribute(m_saveCompressed, L"SAVE_COMPRESSED");
}

} // namespace Misc
