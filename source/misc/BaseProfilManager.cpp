#include "misc/BaseProfilManager.h"

#include <atomic>

#include "engine/engine/foundation/Attribute.h"

namespace Misc {

namespace {

std::atomic<bool> s_saveCompressed{false};

} // namespace

BaseProfilManager::BaseProfilManager()
    : m_globalVariables(L"VARIABLES")
{
}

BaseProfilManager::~BaseProfilManager() = default;

void BaseProfilManager::LoadConfig(const Engine::XML::Node& root)
{
    if (const Engine::XML::Node* variables = root.GetChild(L"VARIABLES"))
        m_globalVariables = *variables;
    bool compressed = false;
    if (root.GetAttribute(compressed, L"SAVE_COMPRESSED"))
        s_saveCompressed = compressed;
}

bool BaseProfilManager::IsSaveCompressed()
{
    return s_saveCompressed;
}

} // namespace Misc
