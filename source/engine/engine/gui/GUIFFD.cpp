/*
 * Holds a deformation grid together with the mover made for it and replaces the two as a pair. A
 * copy or a load builds a new grid, makes or clones a mover for it and leaves the record
 * unattached until PrepareMatrixTexture runs.
 */
#include "engine/engine/gui/GUIFFD.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/rendering/FFD_Spring.h"
#include "engine/engine/rendering/SharedTexture.h"

namespace Engine {

GUIFFD::GUIFFD() = default;

GUIFFD::GUIFFD(const GUIFFD& other)
{
    if (!other.m_grid || !other.m_mover)
        return;
    m_grid = std::make_shared<FFD>(*other.m_grid);
    m_mover = other.m_mover->CloneForGrid(m_grid);
    m_active = true;
}

GUIFFD& GUIFFD::operator=(const GUIFFD& other)
{
    if (&other == this)
        return *this;
    GUIFFD copy(other);
    m_grid = std::move(copy.m_grid);
    m_mover = std::move(copy.m_mover);
    // The new grid still needs its SetMatrixTexture call; a flag left true would make
    // PrepareMatrixTexture skip it.
    m_attached = false;
    m_active = copy.m_active;
    return *this;
}

GUIFFD::~GUIFFD() = default;

bool GUIFFD::Load(const XML::Node& node)
{
    const XML::Node* grid = node.GetChild(L"FFD");
    if (grid == nullptr)
        return false;
    auto newGrid = std::make_shared<FFD>(*grid);
    // The mover there was is tied to the old grid, so it is cloned for the new one rather than
    // kept.
    if (const XML::Node* mover = node.GetChild(L"MOVER"))
        m_mover = FFD_Mover::CreateFromNode(newGrid, *mover);
    else if (m_mover)
        m_mover = m_mover->CloneForGrid(newGrid);
    else
        m_mover = std::make_shared<FFD_Spring>(newGrid, 1.0f, 1.0f, 1.0f);
    m_grid = std::move(newGrid);
    m_attached = false;
    m_active = true;
    return true;
}

void GUIFFD::PrepareMatrixTexture()
{
    if (!m_attached && m_grid) {
        m_grid->SetMatrixTexture(FFD::GetSharedMatrixTexture());
        m_grid->UpdateMatrixTexture();
        m_attached = true;
    }
    if (m_grid)
        m_grid->UpdateMatrixTexture();
}

} // namespace Engine
