/*
 * Keeps one item's unlocked flag and stores it as a difference from its default. Since a missing
 * attribute leaves the flag as it is, ResetProfileState must run before a load into a used item,
 * or the previous player's value would remain.
 */
#include "misc/BaseCategoryItem.h"

#include <utility>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "misc/BaseProfil.h"

namespace Misc {

namespace {

const std::wstring kUnlocked = L"UNLOCKED";

} // namespace

BaseCategoryItem::BaseCategoryItem(const Engine::XML::Node& node, Category* owner)
    : Engine::NamedObject(node)
    , m_owner(owner)
{
    if (node.GetAttribute(m_defaultUnlocked, L"DEFAULT_UNLOCKED"))
        m_unlocked = m_defaultUnlocked;
}

BaseCategoryItem::~BaseCategoryItem() = default;

void BaseCategoryItem::LoadProfileState(const Engine::XML::Node& node)
{
    node.GetAttribute(m_unlocked, kUnlocked);
}

void BaseCategoryItem::SaveProfileState(Engine::XML::Node& node) const
{
    // The difference counts in both directions: an item unlocked by default but locked now is
    // written as well.
    if (m_unlocked != m_defaultUnlocked)
        node.AddAttribute(Engine::XML::Attribute(kUnlocked, m_unlocked));
}

void BaseCategoryItem::ResetProfileState()
{
    m_unlocked = m_defaultUnlocked;
}

void BaseCategoryItem::LoadGlobalState(const Engine::XML::Node&) {}

void BaseCategoryItem::SaveGlobalState(Engine::XML::Node&) const {}

void BaseCategoryItem::ResetGlobalState() {}

void BaseCategoryItem::SetProfil(std::shared_ptr<BaseProfil> profil)
{
    m_profil = std::move(profil);
}

} // namespace Misc
