/*
 * Gives the CPU access to texture pixels as four floats: locking, single reads and writes, fills,
 * copies, an alpha clean-up and an export to bytes. Pixel work first climbs to the data holder,
 * whose lock state is shared by the parts that use its data. Bulk work runs between Lock and an
 * Unlock of the same level, with coordinates counted from the locked rectangle's corner. Where
 * both mutexes are needed, the suspension lock is taken before the pixel lock.
 */
#include "engine/engine/rendering/Texture2D.h"

#include <algorithm>
#include <limits>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/resources/FileBuffer.h"

namespace Engine {
namespace {

bool SameRect(const Texture2D::Rect& a, const Texture2D::Rect& b)
{
    return a.L == b.L && a.R == b.R && a.T == b.T && a.B == b.B;
}

std::uint8_t ToByte(float channel)
{
    // Written as a negated test so that NaN also ends up as 0 and never reaches the cast.
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    // Adding a half rounds to the nearest byte: 0.5 becomes 127.5, then 128.
    return static_cast<std::uint8_t>(channel * 255.0f + 0.5f);
}

// The pixel loops of the alpha treatment run over the info's size, which stands at INT_MAX
// while it is not given; only the locked pixels can be read anyway.
std::uint32_t LoopExtent(std::int32_t infoExtent, std::uint32_t lockedExtent)
{
    // Zero and negative extents are caught before the cast, which would turn -1 into a huge loop
    // bound.
    return infoExtent <= 0 ? 0u : std::min(static_cast<std::uint32_t>(infoExtent), lockedExtent);
}

} // namespace

Texture2D::Texture2D(IRenderer* renderer)
    : BaseTexture(renderer)
{
}

// The mutex and the atomic count cannot be copied, so the members are listed by hand; a new member
// that copies should share has to be added here. The alpha treatment and the default animation
// settings start from their defaults.
Texture2D::Texture2D(const Texture2D& other)
    : BaseTexture(other)
    , m_usedRect(other.m_usedRect)
    , m_fullRect(other.m_fullRect)
    , m_usedSize(other.m_usedSize)
    , m_fullSize(other.m_fullSize)
    , m_usedSizeReciprocal(other.m_usedSizeReciprocal)
    , m_fullSizeReciprocal(other.m_fullSizeReciprocal)
    , m_scale(other.m_scale)
    , m_pow2(other.m_pow2)
    , m_parent(other.m_parent)
    , m_cut(other.m_cut)
{
}

Texture2D::~Texture2D() = default;

// Climbs until it meets a texture without a parent or a cut part. For a plain part of a cut part
// of a sheet, the cut part is the holder. Each texture passed on the way must be created, or the
// result is null.
Texture2D* Texture2D::GetDataHolder()
{
    Texture2D* texture = this;
    while (texture->IsCreated()) {
        if (!texture->m_parent || texture->m_cut)
            return texture;
        texture = texture->m_parent.get();
    }
    return nullptr;
}

const Texture2D* Texture2D::GetDataHolder() const
{
    return const_cast<Texture2D*>(this)->GetDataHolder();
}

bool Texture2D::Lock(const Rect& rect, LockFlags::Enumeration flags, std::int16_t level)
{
    Texture2D* holder = GetDataHolder();
    if (holder == nullptr)
        return false;
    for (;;) {
        // A first lock resumes the holder and maps it under the suspension lock, so that the
        // holder cannot be suspended in between; the rebuild may lock pixels itself, so the
        // suspension lock always comes before the pixel lock.
        const bool first = holder->GetLockCount() == 0;
        // Declared inside the loop, so a retry gives the suspension lock back before it starts
        // over.
        std::unique_lock<SuspensionLock> suspension;
        if (first) {
            suspension = std::unique_lock(holder->GetSuspensionLock());
            holder->Resume();
        }
        std::lock_guard lock(holder->m_pixelLock);
        // If another thread made the first lock after the count was read, the count is no longer 0
        // here and this call is handled as a nested lock below.
        if (holder->m_lockCount == 0) {
            // Unlocked since the count was read: start again as a first lock.
            if (!first)
                continue;
            // On failure nothing has been recorded and the count is still 0, so the holder remains
            // unlocked.
            if (!holder->lockImpl(rect, flags, level))
                return false;
            holder->m_lockedRect = rect;
            holder->m_lockFlags = flags;
            holder->m_lockedLevel = level;
            // R and B must not lie below L and T, because the differences are stored unsigned.
            holder->m_lockedWidth = static_cast<std::uint32_t>(rect.R - rect.L);
            holder->m_lockedHeight = static_cast<std::uint32_t>(rect.B - rect.T);
            // Set last, so that a reader who sees a count above 0 also sees the rectangle, level
            // and size that belong to it.
            holder->m_lockCount = 1;
            return true;
        }
        // Even a READ lock is refused inside a READ_WRITE lock of the same rectangle, since the
        // mapping was made for the first lock's flags.
        if (!SameRect(rect, holder->m_lockedRect) || flags != holder->m_lockFlags ||
            level != holder->m_lockedLevel)
            return false;
        ++holder->m_lockCount;
        return true;
    }
}

bool Texture2D::Unlock(std::int16_t level)
{
    Texture2D* holder = GetDataHolder();
    if (holder == nullptr)
        return false;
    std::lock_guard lock(holder->m_pixelLock);
    if (holder->m_lockCount == 0 || level != holder->m_lockedLevel)
        return false;
    // Only the last unlock ends the mapping: after three locks, two calls just count down and the
    // third reaches unlockImpl. If that fails, the count stays at 1 and Unlock can be called
    // again.
    if (holder->m_lockCount == 1 && !holder->unlockImpl(level))
        return false;
    --holder->m_lockCount;
    return true;
}

// Takes no mutex; it is the caller's own Lock that keeps the mapping in place during the call.
bool Texture2D::GetPixel(Color& color, std::uint32_t x, std::uint32_t y) const
{
    const Texture2D* holder = GetDataHolder();
    return holder != nullptr && holder->GetLockCount() > 0 && holder->getPixelImpl(color, x, y);
}

bool Texture2D::SetPixel(const Color& color, std::uint32_t x, std::uint32_t y)
{
    Texture2D* holder = GetDataHolder();
    return holder != nullptr && holder->GetLockCount() > 0 && holder->setPixelImpl(color, x, y);
}

bool Texture2D::ReadPixel(Color& color, std::uint32_t x, std::uint32_t y)
{
    Texture2D* holder = GetDataHolder();
    if (holder == nullptr)
        return false;
    // Resumed before the pixel lock is taken, and kept from suspension until read, as Lock does.
    std::lock_guard suspension(holder->GetSuspensionLock());
    if (holder->GetLockCount() == 0)
        holder->Resume();
    std::lock_guard lock(holder->m_pixelLock);
    // The count is tested again because Unlock does not take the suspension lock and may have
    // dropped it to 0 since the test above. In that case the earlier lock had already resumed the
    // holder.
    return holder->m_lockCount == 0 && holder->readPixelImpl(color, x, y);
}

Texture2D::ResidentRead Texture2D::ReadResidentPixel(Color& color, std::uint32_t x, std::uint32_t y)
{
    Texture2D* holder = GetDataHolder();
    if (holder == nullptr)
        return ResidentRead::NotRead;
    // Held across the read, so the holder cannot be suspended between the test and ReadPixel.
    std::lock_guard suspension(holder->GetSuspensionLock());
    if (holder->IsSuspended())
        return ResidentRead::Suspended;
    // Whoever reads it uses it: idle suspension would make the next read fail.
    holder->MarkUsed();
    // ReadPixel takes the suspension lock a second time on this thread, so that lock has to be
    // re-entrant.
    return ReadPixel(color, x, y) ? ResidentRead::Read : ResidentRead::NotRead;
}

bool Texture2D::Fill(const Color& color)
{
    Texture2D* holder = GetDataHolder();
    if (holder == nullptr || holder->GetLockCount() == 0)
        return false;
    // Covers the rectangle given to Lock, not the whole texture: a lock from (10, 10) to (20, 15)
    // writes x 0 to 9 and y 0 to 4, 50 pixels.
    for (std::uint32_t y = 0; y < holder->m_lockedHeight; ++y) {
        for (std::uint32_t x = 0; x < holder->m_lockedWidth; ++x)
            holder->setPixelImpl(color, x, y);
    }
    return true;
}

bool Texture2D::FillRect(const Color& color, const Rect& rect, std::int16_t level)
{
    const Texture2D* holder = GetDataHolder();
    // Tested before locking, because Lock would accept a matching nested lock and the fill would
    // then write into another caller's mapping.
    if (holder == nullptr || holder->GetLockCount() > 0)
        return false;
    if (!Lock(rect, LockFlags::DISCARD, level))
        return false;
    const bool filled = Fill(color);
    // Unlock stands first in the condition so that it runs even when the fill failed.
    return Unlock(level) && filled;
}

bool Texture2D::CopyColorFrom(const Rect& sourceRect, const Rect& destinationRect, std::int16_t level,
                              const std::weak_ptr<Texture2D>& source)
{
    // The shared pointer keeps the source alive until both locks are released.
    const std::shared_ptr<Texture2D> from = source.lock();
    if (!from || !from->IsCreated() || !IsCreated() || sourceRect.GetWidth() != destinationRect.GetWidth() ||
        sourceRect.GetHeight() != destinationRect.GetHeight())
        return false;
    if (!from->Lock(sourceRect, LockFlags::READ, level))
        return false;

    bool copied = false;
    // When both textures share one holder this lock is refused, because READ and DISCARD differ;
    // the copy then returns false after releasing the source.
    if (Lock(destinationRect, LockFlags::DISCARD, level)) {
        const Texture2D* reader = from->GetDataHolder();
        Texture2D* writer = GetDataHolder();
        // The rectangles have equal size and coordinates are relative to each, so the writer's
        // bounds and one (x, y) serve both sides.
        for (std::uint32_t y = 0; y < writer->m_lockedHeight; ++y) {
            for (std::uint32_t x = 0; x < writer->m_lockedWidth; ++x) {
                Color color{0.0f, 0.0f, 0.0f, 0.0f};
                reader->getPixelImpl(color, x, y);
                writer->setPixelImpl(color, x, y);
            }
        }
        copied = Unlock(level);
    }
    // Released whether or not the destination could be locked.
    const bool released = from->Unlock(level);
    return copied && released;
}

void Texture2D::ApplyAlphaTreatment(const TextureAlphaTreatment& treatment)
{
    // This pass comes first so that the neighbour average can replace the fixed colour along
    // opaque edges; transparent pixels with no opaque neighbour keep the fixed colour.
    if (treatment.transparentColorSet && Lock(m_usedRect, LockFlags::READ_WRITE, 0)) {
        Texture2D* holder = GetDataHolder();
        const std::uint32_t height = LoopExtent(m_info.height, holder->m_lockedHeight);
        const std::uint32_t width = LoopExtent(m_info.width, holder->m_lockedWidth);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                Color color;
                // Only an alpha of exactly 0 qualifies; a barely visible pixel keeps its colour.
                if (holder->getPixelImpl(color, x, y) && color[3] == 0.0f)
                    holder->setPixelImpl(treatment.transparentColor, x, y);
            }
        }
        Unlock(0);
    }
    if (treatment.edgeColor && Lock(m_usedRect, LockFlags::READ_WRITE, 0)) {
        AverageTransparentPixels();
        Unlock(0);
    }
}

// In place: a pixel changed earlier in the scan keeps alpha 0 and so never counts as opaque.
void Texture2D::AverageTransparentPixels()
{
    // Expects the caller to hold a READ_WRITE lock, since it uses the holder's locked size and
    // pixels directly.
    static constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    Texture2D* holder = GetDataHolder();
    const std::uint32_t height = LoopExtent(m_info.height, holder->m_lockedHeight);
    const std::uint32_t width = LoopExtent(m_info.width, holder->m_lockedWidth);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            Color color;
            if (!holder->getPixelImpl(color, x, y) || color[3] != 0.0f)
                continue;
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            int counted = 0;
            for (const auto& offset : kNeighbours) {
                // Left of column 0 and above row 0 wrap to huge coordinates, which do not read.
                Color neighbour;
                if (!holder->getPixelImpl(neighbour, x + offset[0], y + offset[1]) || neighbour[3] == 0.0f)
                    continue;
                red += neighbour[0];
                green += neighbour[1];
                blue += neighbour[2];
                ++counted;
            }
            // Without an opaque neighbour there is nothing to average, and the division by 0 is
            // avoided by leaving the pixel alone.
            if (counted > 0) {
                const float k = static_cast<float>(counted);
                // Two opaque neighbours with red 1.0 and 0.5 give 0.75. Alpha stays 0, so the
                // pixel remains invisible while filtered sampling across the edge blends in a
                // matching colour.
                holder->setPixelImpl(Color(red / k, green / k, blue / k, 0.0f), x, y);
            }
        }
    }
}

const Texture2D::Rect& Texture2D::GetDrawRect() const
{
    const Texture2D* texture = this;
    // Unlike GetDataHolder, this climb does not ask whether the textures are created, so it also
    // answers for one that is not.
    while (texture->m_parent && !texture->m_cut)
        texture = texture->m_parent.get();
    if (texture->m_parent && texture->m_pow2)
        return texture->m_fullRect;
    return texture->m_usedRect;
}

cml::vector2f Texture2D::GetPixelToUVScale() const
{
    const Texture2D* texture = this;
    while (texture->m_parent && !texture->m_cut)
        texture = texture->m_parent.get();
    // Must pick the same case as GetDrawRect, or pixels would be divided by the wrong size. For a
    // cut POW2 part with used width 100 and full width 128, pixel 64 maps to 0.5.
    if (texture->m_parent && texture->m_pow2)
        return texture->m_fullSizeReciprocal;
    return texture->m_usedSizeReciprocal;
}

bool Texture2D::getPixelRowImpl(std::uint8_t*, std::uint32_t, std::uint32_t) const
{
    return false;
}

bool Texture2D::GetPixelData(std::shared_ptr<FileBuffer>& pixels, const Rect& rect)
{
    if (!Lock(rect, LockFlags::READ, 0))
        return false;
    const Texture2D* holder = GetDataHolder();
    const std::uint32_t width = holder->m_lockedWidth;
    const std::uint32_t height = holder->m_lockedHeight;
    // Computed in 64 bits: 40000 by 40000 pixels need 6.4 billion bytes, which would wrap in 32
    // bits and pass the test below with too small a buffer.
    const std::uint64_t size = static_cast<std::uint64_t>(width) * height * 4;
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        Unlock(0);
        return false;
    }
    auto buffer = std::make_shared<FileBuffer>(static_cast<std::uint32_t>(size));
    std::uint8_t* out = buffer->GetData();
    for (std::uint32_t y = 0; y < height; ++y) {
        // A row at a time where the back-end can: the tile drawer measures every tile picture
        // the first time it draws it, about a million pixels.
        if (holder->getPixelRowImpl(out, y, width)) {
            out += static_cast<std::size_t>(width) * 4;
            continue;
        }
        // The output pointer has not moved when the row path declines, so this loop fills the row
        // from its start.
        for (std::uint32_t x = 0; x < width; ++x) {
            Color color{0.0f, 0.0f, 0.0f, 0.0f};
            holder->getPixelImpl(color, x, y);
            for (int channel = 0; channel < 4; ++channel)
                *out++ = ToByte(color[channel]);
        }
    }
    Unlock(0);
    // The caller's pointer is replaced only here, so a failed call leaves it as it was.
    pixels = std::move(buffer);
    return true;
}

} // namespace Engine
