/*
 * Builds one tile kind from its XML node and hands out its textures by role. The constructor
 * settles the name first, then fills the accepted names and, while the texture manager is alive,
 * two arrays of weak references, one for faces and one for precaps. Lookups by role share one
 * range check, and activation touches the faces alone.
 */
#include "mahjongg/tiles/MahjonggTyp.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"

namespace Mahjongg {
namespace {

// Fills the slots of the roles when the node has the key: NORMAL stands for the three roles a
// board gives, BONUS and GOAL for their own.
void ReadSlots(std::array<std::weak_ptr<Engine::Texture2D>, SteinTyp::END>& slots, const Engine::XML::Node& node,
               const Engine::TextureManager& textures, const wchar_t* prefix)
{
    // A key the node lacks leaves its slots as they were, so binding a second time keeps earlier
    // entries for missing keys.
    const std::wstring base(prefix);
    std::wstring name;
    if (node.GetAttribute(name, base + L"NORMAL")) {
        const std::weak_ptr<Engine::Texture2D> texture = textures.GetTexture(name);
        // Must run before the BONUS and GOAL lookups below, or the common texture would overwrite
        // the special ones.
        slots[SteinTyp::NORMAL] = slots[SteinTyp::BONUS] = slots[SteinTyp::GOAL] = texture;
    }
    if (node.GetAttribute(name, base + L"BONUS"))
        slots[SteinTyp::BONUS] = textures.GetTexture(name);
    if (node.GetAttribute(name, base + L"GOAL"))
        slots[SteinTyp::GOAL] = textures.GetTexture(name);
}

// "NAME", else the number the kind has in reading order.
std::wstring KindName(const Engine::XML::Node& node, std::size_t kindsInSet)
{
    std::wstring name;
    // The first kind of a set has kindsInSet 0 and is called "1" when it has no name.
    if (!node.GetAttribute(name, L"NAME"))
        name = std::to_wstring(kindsInSet + 1);
    return name;
}

std::weak_ptr<Engine::Texture2D> Slot(const std::array<std::weak_ptr<Engine::Texture2D>, SteinTyp::END>& slots,
                                      std::int32_t role)
{
    // The role is a plain integer from the caller; a negative one would turn into a huge index in
    // the cast below.
    if (role < 0 || role >= SteinTyp::END)
        return {};
    return slots[static_cast<std::size_t>(role)];
}

} // namespace

MahjonggTyp::MahjonggTyp(const Engine::XML::Node& node, const std::weak_ptr<Engine::TextureManager>& textures,
                         std::size_t kindsInSet)
    : Object(KindName(node, kindsInSet))
{
    m_accepted.insert(GetName());
    if (const std::shared_ptr<Engine::TextureManager> manager = textures.lock())
        BindTextures(node, *manager);
    if (const Engine::XML::Node* same = node.GetChild(L"SAME")) {
        // Only the text of each property counts, not its key; the set drops repeated names.
        for (const Engine::XML::Property& partner : same->GetProperties())
            m_accepted.insert(partner.GetText());
    }
}

void MahjonggTyp::BindTextures(const Engine::XML::Node& node, const Engine::TextureManager& textures)
{
    ReadSlots(m_textures, node, textures, L"TEXTUR_");
    ReadSlots(m_precaps, node, textures, L"TEXTUR_PRECAP_");
}

std::weak_ptr<Engine::Texture2D> MahjonggTyp::GetTexture(std::int32_t role) const
{
    return Slot(m_textures, role);
}

std::weak_ptr<Engine::Texture2D> MahjonggTyp::GetPrecapTexture(std::int32_t role) const
{
    return Slot(m_precaps, role);
}

std::vector<std::wstring> MahjonggTyp::GetSameNames() const
{
    return {m_accepted.begin(), m_accepted.end()};
}

void MahjonggTyp::SetActive(bool active)
{
    for (const std::weak_ptr<Engine::Texture2D>& face : m_textures) {
        // A face whose texture is gone is skipped. NORMAL, BONUS and GOAL often share one texture,
        // which then gets the same mask several times, with the same result.
        if (const std::shared_ptr<Engine::Texture2D> texture = face.lock()) {
            texture->AutoSuspendSlots(active ? kActiveSetSlots : kInactiveSetSlots);
            // Not drawn while its set is not in use: decoded again at its first use.
            if (!active)
                texture->ReleaseKeptPicture();
        }
    }
}

} // namespace Mahjongg
