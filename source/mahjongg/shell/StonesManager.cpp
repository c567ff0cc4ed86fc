#include "mahjongg/shell/StonesManager.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/tiles/MahjonggPropertys.h"

namespace Mahjongg {

StonesManager::StonesManager(std::shared_ptr<MahjonggPropertys> options)
    : ValueSelectManager(kVariableName)
    , m_options(std::move(options))
{
}

void StonesManager::Load(const Engine::XML::Node& node)
{
    LoadCatalogLists(node);
    if (m_options) {
        for (const Engine::XML::Node* file : node.GetChildren(L"SET_FILE")) {
            Engine::XML::Node list;
            if (Engine::XML::NodeFile::LoadDescribed(list, *file))
                m_options->LoadSteinSets(list);
        }
    }
    ValueSelectManager::Load(node);
}

StonesManager::ItemPtr StonesManager::CreateItem()
{
    return std::make_shared<Stones>(m_options);
}

} // namespace Mahjongg
