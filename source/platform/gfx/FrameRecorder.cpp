/*
 * Folds each device command into a running 64-bit frame key and queues the command until the frame
 * ends. Submit mixes in what the command depends on, then queues it or, once the frame is running,
 * executes it at once. EndFrame compares the finished key with the last one: an equal key leaves
 * out the drawing and executes the queued buffer writes alone, otherwise the queue runs in order.
 * StateSnapshot freezes the live state and holds references, so a queued command can run later.
 * Key, written list and queue belong together and restart together in ResetFrame.
 */
#include "platform/gfx/internal/FrameRecorder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexBuffer.h"
#include "platform/gfx/internal/DeviceCore.h"
#include "platform/gfx/internal/GfxFormats.h"

namespace Platform::GfxInternal {
namespace {

// All five are odd, so multiplying by one of them modulo 2^64 can be undone and loses no bits of
// the value.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// Markers that keep one kind of command's values apart from another's.
enum KeyTag : std::uint64_t { kTagClear = 1, kTagProgram, kTagDraw, kTagCopy, kTagPresent, kTagFresh, kTagPrior };

// For a fixed accumulator each step can be undone, so two different inputs never give the same
// result.
std::uint64_t Round(std::uint64_t accumulator, std::uint64_t input)
{
    accumulator += input * kPrime2;
    accumulator = std::rotl(accumulator, 31);
    return accumulator * kPrime1;
}

std::uint64_t Merge(std::uint64_t accumulator, std::uint64_t value)
{
    accumulator ^= Round(0, value);
    return accumulator * kPrime1 + kPrime4;
}

// Copied with memcpy because vertex bytes need not lie on an eight-byte boundary.
std::uint64_t Word(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Compares by bit pattern, so 0.0f and -0.0f count as different; at worst that costs a redraw.
std::uint64_t FloatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Ranges are half-open: 0 to 16 and 16 to 32 touch but do not overlap, since 16 < 16 fails.
bool Overlaps(std::uint32_t offset, std::uint32_t size, std::uint32_t otherOffset, std::uint32_t otherSize)
{
    return offset < otherOffset + otherSize && otherOffset < offset + size;
}

void KeyRect(KeyHash& key, const GfxRect& rect)
{
    key.Add(static_cast<std::uint32_t>(rect.left));
    key.Add(static_cast<std::uint32_t>(rect.top));
    key.Add(static_cast<std::uint32_t>(rect.right));
    key.Add(static_cast<std::uint32_t>(rect.bottom));
}

void KeySurface(KeyHash& key, GfxSurface* surface)
{
    // Absence is keyed too, so that moving a surface from one target slot to another changes the
    // key. NextSerial starts at 1 and never hands out this 0.
    if (surface == nullptr) {
        key.Add(0);
        return;
    }
    // The serial stands for the texture instead of its address, which a later texture could be
    // given again after a free.
    key.Add(surface->GetTexture().Data().serial);
    key.Add(surface->GetLevel());
}

void KeyViewport(KeyHash& key, const GfxViewport& view)
{
    key.Add(view.X);
    key.Add(view.Y);
    key.Add(view.Width);
    key.Add(view.Height);
    key.Add(FloatBits(view.MinZ));
    key.Add(FloatBits(view.MaxZ));
}

FrameRecorder::Written* FindWritten(FrameRecorder& frame, std::uint64_t serial, std::uint32_t level)
{
    // The result points into frame.written and goes stale as soon as KeyWrite appends to it.
    for (FrameRecorder::Written& written : frame.written) {
        if (written.serial == serial && written.level == level)
            return &written;
    }
    return nullptr;
}

// A texture read as a source: drawn into earlier this frame, its contents follow from the key
// so far; otherwise from its change count.
void KeyRead(FrameRecorder& frame, const TextureData& texture)
{
    frame.key.Add(texture.serial);
    const bool drawnThisFrame = std::any_of(frame.written.begin(), frame.written.end(),
                                            [&](const FrameRecorder::Written& written) { return written.serial == texture.serial; });
    if (drawnThisFrame) {
        frame.key.Add(kTagFresh);
    } else {
        frame.key.Add(kTagPrior);
        frame.key.Add(texture.version);
    }
}

// A target written to. A first write that does not cover it whole keeps part of what was there
// before the frame, which its change count stands for.
void KeyWrite(FrameRecorder& frame, GfxSurface* surface, bool whole)
{
    const TextureData& texture = surface->GetTexture().Data();
    const std::uint32_t level = surface->GetLevel();
    // What the level holds by now follows from commands already in the key, so a second write adds
    // nothing.
    if (FindWritten(frame, texture.serial, level) != nullptr)
        return;
    if (!whole) {
        frame.key.Add(kTagPrior);
        frame.key.Add(texture.serial);
        frame.key.Add(level);
        frame.key.Add(texture.version);
    }
    frame.written.push_back({texture.serial, level, whole});
}

bool CoversLevel(const GfxRect& area, GfxSurface* surface)
{
    // An area may reach past the edges: on a 640 by 480 level, -5, -5, 700, 500 covers it just as
    // 0, 0, 640, 480 does.
    GfxSurfaceDesc description;
    surface->GetDesc(&description);
    return area.left <= 0 && area.top <= 0 && area.right >= static_cast<std::int32_t>(description.Width) &&
           area.bottom >= static_cast<std::int32_t>(description.Height);
}

// Whether a clear reaches every texel of the surface: the viewport covers the whole level and
// the rectangles (when there are any) include one that covers the viewport.
bool ClearCovers(const FrameCommand& command, GfxSurface* surface)
{
    const GfxViewport& view = command.state->state.viewport;
    const GfxRect viewRect{static_cast<std::int32_t>(view.X), static_cast<std::int32_t>(view.Y),
                           static_cast<std::int32_t>(view.X + view.Width), static_cast<std::int32_t>(view.Y + view.Height)};
    if (!CoversLevel(viewRect, surface))
        return false;
    if (command.rects.empty())
        return true;
    // One rectangle has to cover the viewport alone. Two halves, 0 to 320 and 320 to 640, count as
    // not covering, which merely puts the target's change count into the key.
    return std::any_of(command.rects.begin(), command.rects.end(), [&](const GfxRect& rect) {
        return rect.left <= viewRect.left && rect.top <= viewRect.top && rect.right >= viewRect.right &&
               rect.bottom >= viewRect.bottom;
    });
}

// The hash of the bytes a draw reads from its stream, kept with the buffer until the range is
// locked again: a recorded list drawn every frame is hashed once.
std::uint64_t DrawnBytesHash(VertexBufferData& buffer, std::uint32_t offset, std::uint32_t size)
{
    // Offset and size must both match exactly; a known larger range that contains this one is no
    // help, as its hash cannot be split.
    for (const VertexBufferData::RangeHash& known : buffer.rangeHashes) {
        if (known.offset == offset && known.size == size)
            return known.hash;
    }
    // Never written: what GL holds stays the same undefined bytes.
    if (buffer.cpu.empty())
        return 0;
    const std::uint64_t hash = HashBytes(buffer.cpu.data() + offset, size, 0);
    // A ring writes new ranges all the time: only the newest few are kept.
    constexpr std::size_t kKept = 16;
    // New entries go to the back, so the front one is the oldest. With 16 kept, the seventeenth
    // range pushes out the first.
    if (buffer.rangeHashes.size() >= kKept)
        buffer.rangeHashes.erase(buffer.rangeHashes.begin());
    buffer.rangeHashes.push_back({offset, size, hash});
    return hash;
}

// The default case serves triangle strips and fans, as DrawPrimitive lets no other type through.
// Ten triangles take 30 vertices as a list and 12 as a strip.
std::uint32_t VertexCount(std::uint32_t type, std::uint32_t primitives)
{
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    default: return primitives + 2;
    }
}

void KeyClear(FrameRecorder& frame, const FrameCommand& command)
{
    // A clear reads its targets and the viewport; no other state.
    KeyHash& key = frame.key;
    key.Add(kTagClear);
    const DrawState& state = command.state->state;
    for (GfxSurface* target : state.renderTargets)
        KeySurface(key, target);
    KeySurface(key, state.depthSurface);
    KeyViewport(key, state.viewport);
    key.Add(command.flags);
    key.Add(command.color);
    key.Add(FloatBits(command.z));
    key.Add(command.stencil);
    // The count goes in ahead of the rectangles, so that their coordinates cannot be mistaken for
    // values of the next command.
    key.Add(command.rects.size());
    for (const GfxRect& rect : command.rects)
        KeyRect(key, rect);
    if ((command.flags & D3DCLEAR_TARGET) != 0) {
        for (GfxSurface* target : state.renderTargets) {
            if (target != nullptr)
                KeyWrite(frame, target, ClearCovers(command, target));
        }
    }
    if ((command.flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && state.depthSurface != nullptr) {
        const bool hasStencil = state.depthSurface->GetTexture().Data().format->hasStencil;
        // Depth and stencil share one surface. Clearing depth alone on a format with stencil
        // leaves the old stencil values in place, so the write is not whole; without stencil,
        // depth alone is enough.
        const bool bothParts = (command.flags & D3DCLEAR_ZBUFFER) != 0 &&
                               (!hasStencil || (command.flags & D3DCLEAR_STENCIL) != 0);
        KeyWrite(frame, state.depthSurface, bothParts && ClearCovers(command, state.depthSurface));
    }
}

void KeyDraw(FrameRecorder& frame, const FrameCommand& command, const ProgramBinding* program)
{
    KeyHash& key = frame.key;
    key.Add(kTagDraw);
    // The state's key leaves out the stream's buffer and offset; the hash of the drawn bytes below
    // stands in for them. The same vertices placed elsewhere in a ring therefore give the same
    // key.
    key.Add(command.state->key);
    key.Add(command.primitiveType);
    key.Add(command.primitiveCount);
    const DrawState& state = command.state->state;
    VertexBufferData& buffer = state.stream.buffer->Data();
    const std::uint32_t vertices = VertexCount(command.primitiveType, command.primitiveCount);
    // With stream offset 100, start vertex 4 and stride 20 the bytes begin at 180; two listed
    // triangles are 6 vertices, hence 120 bytes. DrawPrimitive has checked the range against the
    // buffer's length.
    key.Add(DrawnBytesHash(buffer, state.stream.offset + command.startVertex * state.stream.stride,
                           vertices * state.stream.stride));
    if (program != nullptr) {
        for (GfxTexture* texture : program->textures)
            KeyRead(frame, texture->Data());
    }
    // How much of a target the triangles cover is not known here, so a draw never counts as a
    // whole write.
    for (GfxSurface* target : state.renderTargets) {
        if (target != nullptr)
            KeyWrite(frame, target, false);
    }
    // With depth and stencil both off the surface stays out of the key, as the draw does not touch
    // it. Testing without writing only reads it, while an enabled stencil is taken as a write.
    if (state.depthSurface != nullptr && (state.states[D3DRS_ZENABLE] != 0 || state.states[D3DRS_STENCILENABLE] != 0)) {
        if (state.states[D3DRS_ZWRITEENABLE] != 0 || state.states[D3DRS_STENCILENABLE] != 0)
            KeyWrite(frame, state.depthSurface, false);
        else
            KeyRead(frame, state.depthSurface->GetTexture().Data());
    }
}

void KeyCopy(FrameRecorder& frame, const FrameCommand& command)
{
    KeyHash& key = frame.key;
    key.Add(kTagCopy);
    key.Add(command.source.get()->GetLevel());
    KeyRect(key, command.sourceRect);
    key.Add(command.dest.get()->GetTexture().Data().serial);
    key.Add(command.dest.get()->GetLevel());
    KeyRect(key, command.destRect);
    key.Add(command.filter);
    // The source is keyed before the destination is marked. If both are levels of one texture and
    // the copy covers its level, the other order would make the source look drawn this frame and
    // leave its change count out.
    KeyRead(frame, command.source.get()->GetTexture().Data());
    KeyWrite(frame, command.dest.get(), CoversLevel(command.destRect, command.dest.get()));
}

} // namespace

// Relaxed order is enough, because callers need numbers that differ and nothing else is published
// through them. Counting starts at 1, which leaves 0 free to mean none.
std::uint64_t NextSerial()
{
    static std::atomic<std::uint64_t> s_next{1};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}

// Takes 32-byte blocks in four lanes, then 8-byte words, then single bytes. For 45 bytes that is
// one block, one word and five bytes. Size 0 reads nothing and hashes the seed alone.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed)
{
    const auto* at = static_cast<const std::uint8_t*>(data);
    const std::uint8_t* const end = at + size;
    std::uint64_t hash = 0;
    if (size >= 32) {
        std::uint64_t lanes[4] = {seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
        for (; end - at >= 32; at += 32) {
            for (int lane = 0; lane < 4; ++lane)
                lanes[lane] = Round(lanes[lane], Word(at + lane * 8));
        }
        hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
        for (const std::uint64_t lane : lanes)
            hash = Merge(hash, lane);
    } else {
        hash = seed + kPrime5;
    }
    // The length is mixed in so that inputs differing only in their number of trailing zero bytes
    // part here as well.
    hash += size;
    for (; end - at >= 8; at += 8) {
        hash ^= Round(0, Word(at));
        hash = std::rotl(hash, 27) * kPrime1 + kPrime4;
    }
    for (; at < end; ++at) {
        hash ^= *at * kPrime5;
        hash = std::rotl(hash, 11) * kPrime1;
    }
    // Multiplication carries changes only towards higher bits; the shifts bring them back down, so
    // the low bits depend on the whole input too.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

// The order of calls matters. For a given value the step can be undone, so two keys that differ
// stay different as long as the same values follow.
void KeyHash::Add(std::uint64_t value)
{
    m_value ^= Round(0, value);
    m_value = std::rotl(m_value, 27) * kPrime1 + kPrime4;
}

FrameCommand::FrameCommand(Kind what)
    : kind(what)
{
}

FrameCommand::FrameCommand(FrameCommand&& other) noexcept = default;
FrameCommand& FrameCommand::operator=(FrameCommand&& other) noexcept = default;
FrameCommand::~FrameCommand() = default;

// The copied state holds bare pointers, so a reference is taken on each object here and given back
// in the destructor. Without them a queued command could outlive its targets or buffer.
StateSnapshot::StateSnapshot(const DrawState& from)
    : state(from)
    , id(NextSerial())
{
    KeyHash hash;
    for (GfxSurface* target : state.renderTargets) {
        if (target != nullptr)
            target->AddRef();
        KeySurface(hash, target);
    }
    if (state.depthSurface != nullptr)
        state.depthSurface->AddRef();
    KeySurface(hash, state.depthSurface);
    KeyViewport(hash, state.viewport);
    KeyRect(hash, state.scissor);
    hash.AddBytes(state.states.data(), sizeof(std::uint32_t) * state.states.size());
    if (state.declaration != nullptr) {
        state.declaration->AddRef();
        // The declaration is keyed by its elements, so two separate objects with the same layout
        // count as the same state.
        std::uint32_t count = 0;
        const GfxVertexElement* elements = state.declaration->GetElements(&count);
        hash.Add(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const GfxVertexElement& element = elements[i];
            hash.Add(element.Stream);
            hash.Add(element.Offset);
            hash.Add(element.Type);
            hash.Add(element.Usage);
            hash.Add(element.UsageIndex);
        }
    } else {
        hash.Add(0);
    }
    if (state.stream.buffer != nullptr)
        state.stream.buffer->AddRef();
    // Only the stride enters the key. Buffer and offset are left to KeyDraw, which hashes the
    // bytes actually drawn.
    hash.Add(state.stream.stride);
    key = hash.Value();
}

StateSnapshot::~StateSnapshot()
{
    for (GfxSurface* target : state.renderTargets) {
        if (target != nullptr)
            target->Release();
    }
    if (state.depthSurface != nullptr)
        state.depthSurface->Release();
    if (state.declaration != nullptr)
        state.declaration->Release();
    if (state.stream.buffer != nullptr)
        state.stream.buffer->Release();
}

// Commands between two state changes share one snapshot. Whoever edits live has to call
// StateChanged afterwards, or later commands would be recorded with the old state.
const std::shared_ptr<const StateSnapshot>& DeviceCore::Snapshot()
{
    if (!snapshot)
        snapshot = std::make_shared<const StateSnapshot>(live);
    return snapshot;
}

void DeviceCore::Submit(FrameCommand&& command)
{
    switch (command.kind) {
    case FrameCommand::Kind::Clear:
        KeyClear(frame, command);
        break;
    case FrameCommand::Kind::Program:
        frame.key.Add(kTagProgram);
        frame.key.Add(command.program->key);
        frame.programRecorded = true;
        break;
    case FrameCommand::Kind::Draw:
        // A pass begun in an earlier frame: its program and values are recorded again, since
        // that frame may not have run.
        if (!frame.programRecorded && binding) {
            // The nested call sets programRecorded, so it cannot recurse further, and it queues
            // the program ahead of this draw.
            FrameCommand again(FrameCommand::Kind::Program);
            again.program = binding;
            Submit(std::move(again));
        }
        KeyDraw(frame, command, binding.get());
        break;
    case FrameCommand::Kind::Copy:
        KeyCopy(frame, command);
        break;
    // An upload adds nothing to the key by itself; it counts through the bytes that a later draw
    // reads.
    case FrameCommand::Kind::Write:
        break;
    }
    if (!frame.running && frame.recorded.size() < FrameRecorder::kMaxRecorded) {
        if (command.kind == FrameCommand::Kind::Write) {
            // The map leads from an offset to the command's place in the queue, so it is filled
            // before the push, while size() is still that place. Detaching can empty the map and
            // get the buffer listed twice, and clearing it twice does no harm.
            VertexBufferData& data = command.buffer.get()->Data();
            if (data.recordedUploads.empty())
                frame.uploadingBuffers.push_back(&data);
            data.recordedUploads[command.offset] = frame.recorded.size();
        }
        frame.recorded.push_back(std::move(command));
        return;
    }
    // Reached when the frame is already running or the queue is full. The queue goes first, so
    // commands keep the order in which they were submitted.
    RunRecorded();
    Execute(command);
}

void DeviceCore::RunRecorded()
{
    // With nothing recorded yet the frame goes on recording.
    if (frame.recorded.empty())
        return;
    // From here on Submit executes directly, and EndFrame cannot treat the frame as a repeat,
    // since part of it has been drawn.
    frame.running = true;
    for (const FrameCommand& command : frame.recorded)
        Execute(command);
    ClearRecorded();
}

void DeviceCore::ClearRecorded()
{
    // The maps are cleared while the queued commands still hold their buffers; afterwards these
    // bare pointers might lead to freed data.
    for (VertexBufferData* buffer : frame.uploadingBuffers)
        buffer->recordedUploads.clear();
    frame.uploadingBuffers.clear();
    // Letting go of the commands may free textures and buffers, which takes this lock again.
    frame.recorded.clear();
}

// Gives queued writes their own copy of bytes in the range before the buffer's CPU copy is
// overwritten, so that they still upload what was there when they were recorded.
void DeviceCore::DetachRecordedUploads(VertexBufferData& data, std::uint32_t offset, std::uint32_t size)
{
    std::map<std::uint32_t, std::size_t>& uploads = data.recordedUploads;
    // The upload starting at or before the offset may reach into the range, hence the step back.
    // With uploads of 64 bytes at 0, 64 and 128, a range from 100 to 140 starts at the one at 64.
    // One step is enough as long as recorded ranges do not overlap each other.
    auto upload = uploads.upper_bound(offset);
    if (upload != uploads.begin())
        --upload;
    while (upload != uploads.end() && upload->first < offset + size) {
        FrameCommand& command = frame.recorded[upload->second];
        if (!Overlaps(offset, size, command.offset, command.size)) {
            ++upload;
            continue;
        }
        const std::uint8_t* bytes = data.cpu.data() + command.offset;
        command.detached.assign(bytes, bytes + command.size);
        // A detached command no longer depends on the buffer's bytes, so later overwrites need not
        // look at it.
        upload = uploads.erase(upload);
    }
}

bool DeviceCore::EndFrame(std::int32_t drawableWidth, std::int32_t drawableHeight)
{
    frame.key.Add(kTagPresent);
    // The drawable size is part of the key because a resized window needs a new copy even of an
    // unchanged picture.
    frame.key.Add(static_cast<std::uint32_t>(drawableWidth));
    frame.key.Add(static_cast<std::uint32_t>(drawableHeight));
    if (backBuffer != nullptr)
        KeyRead(frame, backBuffer->Data());
    const std::uint64_t key = frame.key.Value();
    // The exchange consumes the request whether or not the key differs; one that arrives after it
    // counts for the next frame.
    const bool redraw = frame.redrawRequested.exchange(false, std::memory_order_acq_rel);
    const bool same = frame.reuse && !frame.running && frame.lastValid && key == frame.lastKey && !redraw;
    shownArea.reset();
    if (same) {
        // Later frames may draw what this one uploaded.
        for (const FrameCommand& command : frame.recorded) {
            if (command.kind == FrameCommand::Kind::Write)
                Execute(command);
        }
        ClearRecorded();
        FrameRecorder::Counters::Count(frame.counters.reusedFrames);
    } else {
        RunRecorded();
        frame.lastKey = key;
        frame.lastValid = true;
        // Without an area the whole back buffer has been drawn, which later lets SetFrameArea
        // limit a frame to a part.
        if (!frameArea)
            backBufferWhole = true;
        else
            FrameRecorder::Counters::Count(frame.counters.partFrames);
        // A requested redraw leaves shownArea empty, so the window gets the whole picture. This
        // has to come before ResetFrame, which drops frameArea.
        if (frameArea && !redraw)
            shownArea = frameArea;
    }
    ResetFrame();
    return !same;
}

void DeviceCore::ResetFrame()
{
    ClearRecorded();
    if (frameArea) {
        frameArea.reset();
        frameAreaTarget = nullptr;
        // The scissor box applied for the area must not outlive it.
        statesDirty = true;
    }
    // Without reuse a frame counts as running from its start, so nothing is queued.
    frame.running = !frame.reuse;
    frame.key.Reset();
    frame.written.clear();
    frame.programRecorded = false;
}

} // namespace Platform::GfxInternal
