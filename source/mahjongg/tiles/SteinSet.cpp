/*
 * Turns a tile set's node into geometry, a list of kinds, a table of matching pairs and body
 * slices sorted by height, and answers look-ups from them. The constructor reads geometry and
 * kinds and builds the match table, none of which needs a texture; LoadTextures then fills in
 * overlays, kind faces and slices, either at once or on the first SetActive(true). Kinds are held
 * by name and by number, and the number is the position in m_kinds that the match table, its
 * queries and m_kindNodes share. Textures are held weakly, so one that has gone reads as empty and
 * is passed over.
 */
#include "mahjongg/tiles/SteinSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/tiles/MahjonggTyp.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"SteinSet", L"MAHJONGG");

constexpr const wchar_t* kConstructor = L"Mahjongg::SteinSet::SteinSet";

// By SteinSet::Overlay.
constexpr std::array kOverlayKeys{L"TEXTUR_SHADOW", L"TEXTUR_MARK", L"TEXTUR_HOVER", L"TEXTUR_TIP", L"TEXTUR_NEUTRAL"};
// Checks the count only. LoadTextures uses a key's position as its overlay slot, so the keys must
// also stay in the order of the enum.
static_assert(kOverlayKeys.size() == static_cast<std::size_t>(SteinSet::Overlay::COUNT));

bool Finite(const cml::vector2f& value)
{
    return std::isfinite(value[0]) && std::isfinite(value[1]);
}

void Warn(const std::wstring& setName, const std::wstring& message)
{
    if (s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
            << kConstructor << L" " << setName << L": " << message;
}

std::weak_ptr<Engine::Texture2D> Lookup(const Engine::TextureManager* textures, const std::wstring& name)
{
    return textures != nullptr ? textures->GetTexture(name) : std::weak_ptr<Engine::Texture2D>();
}

// A set not in use does not hold the pictures its list decoded for the textures' first use.
void MarkSlots(const std::weak_ptr<Engine::Texture2D>& texture, std::uint32_t mask)
{
    if (const std::shared_ptr<Engine::Texture2D> alive = texture.lock()) {
        alive->AutoSuspendSlots(mask);
        if (mask == kInactiveSetSlots)
            alive->ReleaseKeptPicture();
    }
}

} // namespace

SteinSet::SteinSet(const Engine::XML::Node& node, const std::weak_ptr<Engine::TextureManager>& textures,
                   bool texturesWhenActive)
    : NamedObject(node)
{
    ReadGeometry(node);
    // Locked once, so the manager stays alive through the whole constructor.
    const std::shared_ptr<Engine::TextureManager> manager = textures.lock();
    // The kinds of the kept copy: their nodes stay valid for the later look-up.
    const Engine::XML::Node* kinds = &node;
    // Waiting needs a live manager. Without one the set runs LoadTextures at once, which still
    // builds the slice ranges, with empty textures.
    if (texturesWhenActive && manager) {
        m_waitingNode = std::make_unique<Engine::XML::Node>(node);
        m_waitingManager = manager;
        kinds = m_waitingNode.get();
    }
    // The faces are looked up once the lists are loaded.
    for (const Engine::XML::Node* entry : kinds->GetChildren(L"TYP")) {
        // The map's size is the number this kind will get, as map and m_kinds grow together. For
        // the names A, B, A, C the second A is built with 2 and dropped, and C then gets 2.
        auto kind = std::make_shared<MahjonggTyp>(*entry, std::weak_ptr<Engine::TextureManager>(), m_kindsByName.size());
        if (m_kindsByName.try_emplace(kind->GetName(), kind).second) {
            m_kinds.push_back(std::move(kind));
            m_kindNodes.push_back(entry);
        }
    }
    // Needs the complete list, since a kind may accept one that is read after it.
    BuildMatchTable();
    if (!m_waitingNode) {
        LoadTextures(node, manager);
        // These nodes belong to the caller's node, which may not outlive the constructor. In a
        // waiting set they point into m_waitingNode and are kept.
        m_kindNodes.clear();
    }
}

// The order matters: the lists go into the manager first, because everything after them looks
// textures up there by name.
void SteinSet::LoadTextures(const Engine::XML::Node& node, const std::shared_ptr<Engine::TextureManager>& manager)
{
    const std::vector<const Engine::XML::Node*> files = node.GetChildren(L"TEXTURE_FILE");
    if (files.size() > kMaxTextureFiles)
        Warn(GetName(), std::to_wstring(files.size()) + L" \"TEXTURE_FILE\" entries, only the first " +
                            std::to_wstring(kMaxTextureFiles) + L" are loaded");
    for (std::size_t i = 0; i < files.size() && i < kMaxTextureFiles; ++i) {
        Engine::XML::Node list;
        // A list that cannot be read is passed over and the next one is tried.
        if (manager && Engine::XML::NodeFile::LoadDescribed(list, *files[i]))
            manager->Load(list, nullptr, Engine::TextureLoadParams());
    }

    std::wstring name;
    for (std::size_t overlay = 0; overlay < kOverlayKeys.size(); ++overlay) {
        if (node.GetAttribute(name, kOverlayKeys[overlay]))
            m_overlays[overlay] = Lookup(manager.get(), name);
    }
    if (manager) {
        for (std::size_t i = 0; i < m_kindNodes.size() && i < m_kinds.size(); ++i)
            m_kinds[i]->BindTextures(*m_kindNodes[i], *manager);
    }
    // Runs without a manager too, so the slices then have their ranges but no pictures.
    ReadDepthLists(node, manager.get());
}

SteinSet::~SteinSet() = default;

// Lays the partners of all kinds end to end, with m_partnerStart marking where each kind's run
// begins. Example: A (0) accepts B and C, B (1) accepts A, C (2) accepts only itself. C does not
// accept A back, so the runs are {1}, {0}, {2}, m_partners is 1 0 2 and m_partnerStart is 0 1 2 3.
void SteinSet::BuildMatchTable()
{
    m_indexByName.reserve(m_kinds.size());
    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        m_indexByName.emplace(m_kinds[i]->GetName(), static_cast<std::uint32_t>(i));
    m_partnerStart.assign(1, 0);
    m_partnerStart.reserve(m_kinds.size() + 1);
    for (const std::shared_ptr<MahjonggTyp>& kind : m_kinds) {
        const std::size_t first = m_partners.size();
        for (const std::wstring& name : kind->GetAcceptedNames()) {
            const auto partner = m_indexByName.find(name);
            if (partner != m_indexByName.end() && m_kinds[partner->second]->Accepts(kind->GetName()))
                m_partners.push_back(partner->second);
        }
        // Sorts this kind's run alone; MatchesByIndex relies on the order for its binary search.
        std::sort(m_partners.begin() + static_cast<std::ptrdiff_t>(first), m_partners.end());
        // Written for a kind without partners too, so that entry kind + 1 exists even for the last
        // kind.
        m_partnerStart.push_back(static_cast<std::uint32_t>(m_partners.size()));
    }
}

std::uint32_t SteinSet::GetTypIndex(const std::wstring& name) const
{
    const auto found = m_indexByName.find(name);
    return found != m_indexByName.end() ? found->second : kNoKind;
}

std::span<const std::uint32_t> SteinSet::GetPartnersByIndex(std::uint32_t kind) const
{
    if (kind >= m_kinds.size())
        return {};
    return std::span<const std::uint32_t>(m_partners).subspan(m_partnerStart[kind],
                                                              m_partnerStart[kind + 1] - m_partnerStart[kind]);
}

// Searching the run of the first kind is enough, because BuildMatchTable stores a partner only
// when both sides accept.
bool SteinSet::MatchesByIndex(std::uint32_t first, std::uint32_t second) const
{
    if (first >= m_kinds.size() || second >= m_kinds.size())
        return false;
    const auto begin = m_partners.begin() + m_partnerStart[first];
    const auto end = m_partners.begin() + m_partnerStart[first + 1];
    // Most kinds have one to four partners: a plain walk beats a search there.
    if (end - begin <= 8)
        return std::find(begin, end, second) != end;
    return std::binary_search(begin, end, second);
}

// SCALE is applied last, to whatever shift and size hold by then, defaults included. With neither
// given, a SCALE of 2 turns 36 59 into 72 118 and 53 74 into 106 148.
void SteinSet::ReadGeometry(const Engine::XML::Node& node)
{
    // False when the key is absent or not finite (logged): the value stays.
    const auto read = [this, &node](const wchar_t* key, cml::vector2f& value, bool zeroMissing) {
        std::array<float, 2> numbers{};
        if (!node.GetFloatValues(key, numbers, zeroMissing))
            return false;
        const cml::vector2f read(numbers[0], numbers[1]);
        if (!Finite(read)) {
            Warn(GetName(), std::wstring(L"\"") + key + L"\" is not finite, kept " + std::to_wstring(value[0]) +
                                L" " + std::to_wstring(value[1]));
            return false;
        }
        value = read;
        return true;
    };
    read(L"SHIFT_IN_EBENE", m_shift, true);
    read(L"SIZE", m_size, true);
    cml::vector2f scale(1.0f, 1.0f);
    if (!read(L"SCALE", scale, false))
        return;
    // Computed aside and checked together, so shift and size are scaled both or not at all. Finite
    // factors can still overflow a float: 1e30 times 1e10 is infinite.
    const cml::vector2f shift(m_shift[0] * scale[0], m_shift[1] * scale[1]);
    const cml::vector2f size(m_size[0] * scale[0], m_size[1] * scale[1]);
    if (!Finite(shift) || !Finite(size)) {
        Warn(GetName(), L"\"SCALE\" would make the tile geometry infinite, not applied");
        return;
    }
    m_shift = shift;
    m_size = size;
}

SteinSet::DepthList SteinSet::ReadDepthList(const Engine::XML::Node& list,
                                            const Engine::TextureManager* textures) const
{
    DepthList slices;
    for (const Engine::XML::Node* entry : list.GetChildren(L"TIEFENTEXTUR")) {
        std::wstring texture;
        // Without a slice texture the entry is left out, and no warning is logged.
        if (!entry->GetAttribute(texture, L"TEXTUR_SLICE"))
            continue;
        DepthTexture slice;
        entry->GetAttribute(slice.to, L"END_AT");
        // Not ordered against any end: it would break the sort.
        if (std::isnan(slice.to)) {
            Warn(GetName(), L"slice \"" + texture + L"\" has no \"END_AT\" number, skipped");
            continue;
        }
        slice.texture = Lookup(textures, texture);
        slices.push_back(std::move(slice));
    }
    return slices;
}

void SteinSet::ReadDepthLists(const Engine::XML::Node& node, const Engine::TextureManager* textures)
{
    for (std::int32_t role = SteinTyp::NORMAL; role < SteinTyp::END; ++role) {
        std::array<DepthList, 2>& lists = m_depth[static_cast<std::size_t>(role)];
        const std::wstring& roleName = SteinTyp::ToString(role);
        // The shared list fills both directions first, so that a reverse list read after it
        // replaces only the second.
        if (const Engine::XML::Node* both = node.GetChild(L"TEXTUREN_" + roleName))
            lists[0] = lists[1] = ReadDepthList(*both, textures);
        if (const Engine::XML::Node* reverse = node.GetChild(L"TEXTUREN_REV_" + roleName))
            lists[1] = ReadDepthList(*reverse, textures);
        for (DepthList& list : lists) {
            // Stable, so slices with equal ends keep their order in the node; the later one then
            // covers an empty range.
            std::stable_sort(list.begin(), list.end(),
                             [](const DepthTexture& a, const DepthTexture& b) { return a.to < b.to; });
            float from = 0.0f;
            // Each slice starts where the one before it ended, which is why the sort must come
            // first. Ends of 0.3, 0.7 and 1 give 0 to 0.3, 0.3 to 0.7 and 0.7 to 1.
            for (DepthTexture& slice : list)
                slice.from = std::exchange(from, slice.to);
        }
    }
}

std::shared_ptr<MahjonggTyp> SteinSet::GetTyp(const std::wstring& name) const
{
    const auto found = m_kindsByName.find(name);
    return found != m_kindsByName.end() ? found->second : nullptr;
}

std::shared_ptr<MahjonggTyp> SteinSet::GetTypByIndex(std::size_t index) const
{
    return index < m_kinds.size() ? m_kinds[index] : nullptr;
}

// Asks only whether the given kind accepts the others, not whether they accept it back as Matches
// does.
void SteinSet::GetSameTyps(Kinds& list, const std::shared_ptr<MahjonggTyp>& kind, bool evenOnly) const
{
    list.clear();
    if (!kind)
        return;
    for (const std::wstring& name : kind->GetAcceptedNames()) {
        if (std::shared_ptr<MahjonggTyp> partner = GetTyp(name))
            list.push_back(std::move(partner));
    }
    // Counts what was found in this set: a kind that accepts itself and a name the set lacks is
    // doubled as well.
    if (list.size() == 1 && list.front() == kind)
        list.push_back(kind);
    // Three partners become two, and a single partner other than the kind itself leaves the list
    // empty.
    if (evenOnly && list.size() % 2 != 0)
        list.pop_back();
}

std::shared_ptr<MahjonggTyp> SteinSet::GetRandomSameTyp(const std::shared_ptr<MahjonggTyp>& kind) const
{
    if (!kind)
        return nullptr;
    std::vector<std::wstring> names = kind->GetSameNames();
    // Shuffles a local copy from the back: with three names, slot 2 swaps with one of 0 to 2, then
    // slot 1 with 0 or 1. Taking the first name the set knows then skips unknown names without
    // drawing again.
    for (std::size_t i = names.size(); i > 1; --i)
        std::swap(names[i - 1], names[static_cast<std::size_t>(std::rand()) % i]);
    for (const std::wstring& name : names) {
        if (std::shared_ptr<MahjonggTyp> partner = GetTyp(name))
            return partner;
    }
    return nullptr;
}

bool SteinSet::Matches(const std::wstring& first, const std::wstring& second) const
{
    const auto a = m_kindsByName.find(first);
    if (a == m_kindsByName.end())
        return false;
    const auto b = m_kindsByName.find(second);
    return b != m_kindsByName.end() && a->second->Accepts(second) && b->second->Accepts(first);
}

const SteinSet::DepthList& SteinSet::List(std::int32_t role, bool reverse) const
{
    // Keeps the subscript into m_depth in range for any role passed in.
    if (role < SteinTyp::NORMAL || role >= SteinTyp::END)
        role = SteinTyp::NORMAL;
    return m_depth[static_cast<std::size_t>(role)][reverse ? 1 : 0];
}

const SteinSet::DepthList& SteinSet::GetDepthTextures(std::int32_t role, bool reverse) const
{
    return List(role, reverse);
}

std::weak_ptr<Engine::Texture2D> SteinSet::GetDepthTexture(std::int32_t role, bool reverse, float position) const
{
    for (const DepthTexture& slice : List(role, reverse)) {
        if (slice.to >= position)
            return slice.texture;
    }
    // Recurses at most once, since NORMAL fails this test. Roles out of range were already read as
    // NORMAL by List.
    if (role != SteinTyp::NORMAL && role >= SteinTyp::NORMAL && role < SteinTyp::END)
        return GetDepthTexture(SteinTyp::NORMAL, reverse, position);
    const DepthList& normal = List(SteinTyp::NORMAL, reverse);
    return normal.empty() ? std::weak_ptr<Engine::Texture2D>() : normal.front().texture;
}

void SteinSet::SetActive(bool active)
{
    if (active && m_waitingNode) {
        // Moving the node out empties m_waitingNode, so a later activation does not load again.
        // The local keeps the node alive until m_kindNodes, which points into it, has been
        // cleared.
        const std::unique_ptr<Engine::XML::Node> node = std::move(m_waitingNode);
        LoadTextures(*node, m_waitingManager.lock());
        m_kindNodes.clear();
        m_waitingManager.reset();
    }
    // Set after the loading above, so textures that have just been looked up get their mask as
    // well. In a set still waiting, the slices and overlays are empty and MarkSlots passes over
    // them.
    const std::uint32_t mask = active ? kActiveSetSlots : kInactiveSetSlots;
    for (const std::array<DepthList, 2>& lists : m_depth) {
        for (const DepthList& list : lists) {
            for (const DepthTexture& slice : list)
                MarkSlots(slice.texture, mask);
        }
    }
    for (Overlay overlay : {Overlay::SHADOW, Overlay::MARK, Overlay::HOVER, Overlay::TIP})
        MarkSlots(GetOverlay(overlay), mask);
    for (const std::shared_ptr<MahjonggTyp>& kind : m_kinds)
        kind->SetActive(active);
}

} // namespace Mahjongg
