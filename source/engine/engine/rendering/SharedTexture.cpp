#include "engine/engine/rendering/SharedTexture.h"

#include <algorithm>
#include <limits>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/BinPacker.h"
#include "engine/engine/rendering/CpuAccess.h"
#include "engine/engine/rendering/ResourceUsage.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {
namespace {

using Packer = BinPacker<std::uint32_t>;

std::int64_t AreaOf(const SharedTexture::Size& size)
{
    return std::int64_t(size.width) * size.height;
}

std::uint64_t AreaOf(const RECTANGLE<std::uint32_t>& rect)
{
    return std::uint64_t(rect.R - rect.L) * (rect.B - rect.T);
}

// "width height"; a single number is a square, text that is no number a size of 0.
SharedTexture::Size ReadSize(const std::wstring& text)
{
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    SharedTexture::Size size;
    stream >> size.width;
    if (!(stream >> size.height))
        size.height = size.width;
    return size;
}

// Puts the region into the packer with the spacing added on its right and bottom. False when
// no leaf holds it, or when the spacing would carry the size past the coordinate range.
bool Place(Packer& packer, SharedTexturePart& part, const std::shared_ptr<Texture2D>& texture, std::uint32_t spacing)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t width = std::uint64_t(part.rect.R - part.rect.L) + spacing;
    const std::uint64_t height = std::uint64_t(part.rect.B - part.rect.T) + spacing;
    if (width > kMax || height > kMax)
        return false;
    const std::shared_ptr<Packer::Node> node =
        packer.Insert(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (!node)
        return false;
    part.rect = RECTANGLE<std::uint32_t>(node->left, node->top, node->right - spacing, node->bottom - spacing);
    part.texture = texture;
    return true;
}

Texture2D::Rect ToIntRect(const RECTANGLE<std::uint32_t>& rect)
{
    return Texture2D::Rect(static_cast<std::int32_t>(rect.L), static_cast<std::int32_t>(rect.T),
                           static_cast<std::int32_t>(rect.R), static_cast<std::int32_t>(rect.B));
}

} // namespace

SharedTexture::SharedTexture(std::int32_t width, std::int32_t height, TextureFormat::Enumeration textureFormat,
                             std::int32_t spacing, bool clear, const cml::vector4f& clearColor)
    : format(textureFormat)
    , m_spacing(spacing)
    , m_clear(clear)
    , m_clearColor(clearColor)
{
    AddSize(width, height);
    Rebuild(0);
}

SharedTexture::SharedTexture(const XML::Node& node)
{
    Load(node);
}

SharedTexture::~SharedTexture()
{
    // An expired texture went with its manager, which may be gone by now (or the engine itself,
    // for an atlas held until process exit).
    const std::shared_ptr<Texture2D> texture = m_texture.lock();
    if (!texture)
        return;
    try {
        MyEngine::Instance().GetTextureManager()->RemoveTexture(texture);
    } catch (const error&) {
    }
}

bool SharedTexture::Load(const XML::Node& node)
{
    node.GetAttribute(m_spacing, L"SPACING");
    node.GetAttribute(m_clear, L"CLEAR");
    std::wstring text;
    if (node.GetAttribute(text, L"CLEAR_COLOR"))
        ParseColor(text, m_clearColor);
    if (node.GetAttribute(text, L"FORMAT"))
        format = TextureFormat::FromString(text);
    if (const XML::Node* sizes = node.GetChild(L"SIZES")) {
        // As AddSize for each in turn, in one sort: a long list costs no quadratic time.
        std::set<std::pair<std::int32_t, std::int32_t>> known;
        for (const Size& size : m_sizes)
            known.emplace(size.width, size.height);
        for (const XML::Property& property : sizes->GetProperties()) {
            const Size size = ReadSize(property.GetText());
            if (known.emplace(size.width, size.height).second)
                m_sizes.push_back(size);
        }
        std::stable_sort(m_sizes.begin(), m_sizes.end(),
                         [](const Size& a, const Size& b) { return AreaOf(a) < AreaOf(b); });
    }
    return Rebuild(0);
}

void SharedTexture::AddSize(std::int32_t width, std::int32_t height)
{
    const auto same = [&](const Size& size) { return size.width == width && size.height == height; };
    if (std::any_of(m_sizes.begin(), m_sizes.end(), same))
        return;
    // Sorted already: the new size goes after the last one of no larger area, which is where a
    // stable sort of the appended list puts it.
    const Size added{width, height};
    const auto after = std::upper_bound(m_sizes.begin(), m_sizes.end(), added, [](const Size& a, const Size& b) {
        return AreaOf(a) < AreaOf(b);
    });
    m_sizes.insert(after, added);
}

std::shared_ptr<SharedTexturePart> SharedTexture::Allocate(std::uint32_t width, std::uint32_t height)
{
    auto part = std::make_shared<SharedTexturePart>();
    part->rect = RECTANGLE<std::uint32_t>(0, 0, width, height);
    m_parts.insert(part);
    const std::shared_ptr<Texture2D> texture = m_texture.lock();
    if (!texture)
        return part;
    Packer* packer = texture->GetComponent<Packer>();
    if (packer != nullptr && Place(*packer, *part, texture, PackingSpacing()))
        return part;
    if (Rebuild(0))
        return part;
    m_parts.erase(part);
    return nullptr;
}

void SharedTexture::Release(const std::shared_ptr<SharedTexturePart>& part)
{
    if (m_parts.erase(part) != 0)
        Rebuild(0);
}

bool SharedTexture::Rebuild(int attempt)
{
    // Attempts follow each other in a loop: a long size list must not cost stack.
    for (; attempt >= 0; ++attempt) {
        bool tryNext = false;
        if (BuildAttempt(attempt, tryNext))
            return true;
        if (!tryNext)
            return false;
    }
    return false;
}

std::uint32_t SharedTexture::PackingSpacing() const
{
    return m_spacing > 0 ? static_cast<std::uint32_t>(m_spacing) : 0;
}

bool SharedTexture::BuildAttempt(int attempt, bool& tryNext)
{
    if (m_sizes.empty())
        return false;

    // Largest first; equal areas keep the set's order. The sum saturates rather than wraps.
    std::vector<Part> parts(m_parts.begin(), m_parts.end());
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return AreaOf(a->rect) > AreaOf(b->rect); });
    std::uint64_t totalArea = 0;
    for (const Part& part : parts) {
        const std::uint64_t area = AreaOf(part->rect);
        totalArea = area > std::numeric_limits<std::uint64_t>::max() - totalArea
                        ? std::numeric_limits<std::uint64_t>::max()
                        : totalArea + area;
    }

    // Sizes with a side of 0 or less make no texture, whatever their area says.
    const Size* chosen = nullptr;
    int candidates = 0;
    for (const Size& size : m_sizes) {
        if (size.width > 0 && size.height > 0 && std::uint64_t(AreaOf(size)) > totalArea && candidates++ == attempt) {
            chosen = &size;
            break;
        }
    }
    if (chosen == nullptr)
        return false;
    const Size size = *chosen;

    TextureManager* manager = nullptr;
    try {
        manager = MyEngine::Instance().GetTextureManager();
    } catch (const error&) {
        return false;
    }
    const std::shared_ptr<Texture2D> texture = manager->CreateTexture2D().lock();
    if (!texture)
        return false;
    Texture2DInfo info;
    info.usage |= ResourceUsage::DYNAMIC;
    info.cpuAccess = CpuAccess::CPU_WRITE;
    info.requestedFormat = format;
    info.width = size.width;
    info.height = size.height;
    if (!texture->CreateFromUserEingabe(info).ok) {
        // Not left behind in the manager: every failed attempt would keep one more.
        manager->RemoveTexture(texture);
        return false;
    }
    Packer* packer = texture->AddComponent(std::make_unique<Packer>(
        0, 0, static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height), *texture));

    std::vector<SharedTexturePart> previous;
    previous.reserve(parts.size());
    for (const Part& part : parts)
        previous.push_back(*part);
    const std::uint32_t spacing = PackingSpacing();
    for (const Part& part : parts) {
        if (!Place(*packer, *part, texture, spacing)) {
            for (std::size_t i = 0; i < parts.size(); ++i)
                *parts[i] = previous[i];
            manager->RemoveTexture(texture);
            tryNext = true;
            return false;
        }
    }

    if (m_clear)
        texture->FillRect(m_clearColor, Texture2D::Rect(0, 0, size.width, size.height), 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!previous[i].texture.expired())
            texture->CopyColorFrom(ToIntRect(previous[i].rect), ToIntRect(parts[i]->rect), 0, previous[i].texture);
    }

    manager->RemoveTexture(m_texture);
    m_texture = texture;
    Changed.emit();
    return true;
}

} // namespace Engine
