#include "mahjongg/shell/Stones.h"

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/Node.h"
#include "mahjongg/shell/Background.h"
#include "mahjongg/tiles/MahjonggPropertys.h"

namespace Mahjongg {

Stones::Stones(std::shared_ptr<MahjonggPropertys> options)
    : m_options(std::move(options))
{
}

Stones::~Stones() = default;

void Stones::LoadData(const Engine::XML::Node& node)
{
    node.GetAttribute(m_setName, L"SET");
    if (node.FindAttribute(L"THUMB") != nullptr)
        m_thumbnail = CloneCatalogAnimation(node, L"THUMB");
}

void Stones::OnSelected()
{
    if (m_options)
        m_options->SetActualSteinSet(m_setName);
}

void Stones::OnDeselected()
{
}

} // namespace Mahjongg
