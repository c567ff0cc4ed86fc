// The texture manager's textures: the unnamed set, registration and texture lists.

#include <algorithm>
#include <deque>
#include <future>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureLoadQueue.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"TextureManager", L"TEXTURE");

constexpr const wchar_t* kLoad = L"Engine::TextureManager::Load";
constexpr const wchar_t* kAddBaseTexture = L"Engine::TextureManager::AddBaseTexture";

// How far reading runs ahead of finishing in a texture list: textures whose file is read or
// being read, and textures begun whose pictures are decoded or being decoded (bounded also by
// the bytes those pictures may take).
constexpr std::size_t kMaxReadsAhead = 32;
constexpr std::size_t kMaxTexturesAhead = 64;
constexpr std::uint64_t kMaxBytesAhead = std::uint64_t(64) << 20;

// The most bytes a picture decoded at this size can take; a side left open (0) may be as
// large as the decoder allows.
std::uint64_t DecodedBytes(const cml::vector2i& size)
{
    const auto side = [](std::int32_t value) -> std::int64_t {
        return value <= 0 ? ImageLibrary::kMaxSide : std::min(value, ImageLibrary::kMaxSide);
    };
    return static_cast<std::uint64_t>(std::min(side(size[0]) * side(size[1]), ImageLibrary::kMaxPixels)) * 4u;
}

// A texture that starts suspended reads its picture's header at load; a picture too large to
// keep for its first use is read at that use, so the rest of its file is not read now. The
// header of the formats the codec reads lies well within this.
constexpr std::uint32_t kSuspendedHeadBytes = 64u << 10;

bool StartsSuspended(const XML::Node& entry)
{
    bool suspended = false;
    return TextureManager::SuspendOnTexLoad.load() || (entry.GetAttribute(suspended, L"SUSPEND_ON_CREATE") && suspended);
}

bool IsFree(const TextureManager& manager, const XML::Node& entry, std::wstring& name)
{
    return !entry.GetAttribute(name, L"NAME") || manager.GetTexture2D(name).expired();
}

} // namespace

TextureManager::TextureManager(IRenderer* renderer)
    : m_renderer(renderer)
{
    ImageLibrary::Instance();
    // The codecs load while the window settles and the device starts, off the thread that
    // loads the first textures.
    if (m_renderer != nullptr)
        m_renderer->RendererInitialisedSignal.connect(this, &TextureManager::OnRendererInitialised,
                                                      SigSlot::kDefaultPriority);
}

int TextureManager::OnRendererInitialised()
{
    ImageLibrary::Instance().LoadCodecsAhead();
    return 0;
}

TextureManager::~TextureManager()
{
    disconnect_all();
}

std::shared_ptr<Texture2D> TextureManager::NewListTexture()
{
    std::shared_ptr<Texture2D> texture = NewTexture2D();
    if (texture && SuspendOnTexLoad.load())
        texture->Suspend();
    return texture;
}

std::weak_ptr<Texture2D> TextureManager::CreateTexture2D()
{
    std::shared_ptr<Texture2D> texture = NewTexture2D();
    if (!texture)
        return {};
    m_unnamed.insert(texture);
    TextureAdded.emit(texture);
    return texture;
}

void TextureManager::RemoveTexture(const std::weak_ptr<BaseTexture>& texture)
{
    const std::shared_ptr<BaseTexture> held = texture.lock();
    if (!held)
        return;
    const auto found = m_unnamed.find(held);
    if (found == m_unnamed.end())
        return;
    m_unnamed.erase(found);
    TextureRemoved.emit(texture);
}

bool TextureManager::AddBaseTexture(const std::shared_ptr<BaseTexture>& texture)
{
    const std::wstring name = texture ? texture->GetName() : std::wstring();
    if (!RegisterTexture(texture)) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << kAddBaseTexture << L" Texmanager " << GetID() << L" could not add Texture: " << name
                << L" ! Name already used!";
        return false;
    }
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get()
            << kAddBaseTexture << L" Texmanager " << GetID() << L" add Texture: " << name;
    RemoveTexture(texture);
    TextureAdded.emit(texture);
    return true;
}

void TextureManager::AddDefaultAnimation(AnimationManager* animations, const std::wstring& name,
                                         const std::shared_ptr<Texture2D>& texture)
{
    try {
        MyEngine::Instance().AddDefaultAnimationFromTexture(animations, name, texture);
    } catch (const error& failure) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << kLoad << L" Texmanager " << GetID() << L" no default animation '" << name << L"': " << failure.message;
    }
}

struct TextureManager::StartedTexture {
    const XML::Node* entry = nullptr;
    // Null when its name was taken when its turn to be read came.
    std::shared_ptr<Texture2D> texture;
    Texture2D::NodeCreation creation;
    // Not valid when there is no picture to decode.
    std::future<DecodedImage> picture;
    std::uint64_t pictureBytes = 0;
};

std::int32_t TextureManager::FinishListTexture(StartedTexture& started, AnimationManager* animations)
{
    const XML::Node& entry = *started.entry;
    const std::shared_ptr<Texture2D>& texture = started.texture;
    std::wstring name;
    if (!IsFree(*this, entry, name)) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << kLoad << L" Texmanager " << GetID() << L" could not create Texture '" << name
                << L"' Name already used!" << L" skipping " << entry.CountChildren(L"TEX_PART") << L" TEX_PARTs";
        return 0;
    }
    if (!texture)
        return 0;
    const bool decoding = started.picture.valid();
    DecodedImage decoded;
    if (decoding) {
        try {
            decoded = started.picture.get();
        } catch (const std::future_error&) {
            // Never decoded: the picture counts as undecodable.
        }
    }
    const TextureCreateResult result =
        texture->FinishCreateFromNode(entry, std::move(started.creation), decoding ? &decoded : nullptr);
    if (!result.ok)
        return 0;
    if (!AddBaseTexture(texture)) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << kLoad << L" Texmanager " << GetID() << L" skipping " << entry.CountChildren(L"TEX_PART")
                << L" TEX_PARTs (Parenttexture '" << texture->GetName() << L"' could not be added)";
        return 0;
    }
    std::int32_t loaded = 1;
    if (result.createDefaultAnimation)
        AddDefaultAnimation(animations, result.animationName, texture);

    for (const XML::Node* partEntry : entry.GetChildren(L"TEX_PART")) {
        std::wstring partName;
        if (!IsFree(*this, *partEntry, partName)) {
            if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                    << kLoad << L" Texmanager " << GetID() << L" could not create Texturepart '" << partName
                    << L"' Name already used!)";
            continue;
        }
        const std::shared_ptr<Texture2D> part = NewListTexture();
        if (!part)
            continue;
        const TextureCreateResult partResult = part->CreatePartFromTexture(*partEntry, texture);
        if (partResult.ok && AddBaseTexture(part)) {
            ++loaded;
            if (partResult.createDefaultAnimation)
                AddDefaultAnimation(animations, partResult.animationName, part);
        }
    }
    return loaded;
}

// A texture list:
//   "TEXTURE_BASE_LOAD_PARAMS"  read over the process's base load parameters, for every later load
//   "TEXTURE_LOAD_PARAMS"       the list's own load parameters (defaults read over); else the caller's
//   "AUTO_SEARCH_TEXTURES"      "DIRECTORY", "DIR" or "FOLDER" (the later wins): search patterns;
//                               "CREATE_ANIMATION"; found files load with the base load parameters
//   "TEXTUR2D"                  a texture: "NAME" and its description
//     "TEX_PART"                a part of it: "NAME" and the part's description
void TextureManager::Load(const XML::Node& list, AnimationManager* animations, const TextureLoadParams& params)
{
    if (const XML::Node* base = list.GetChild(L"TEXTURE_BASE_LOAD_PARAMS"))
        GetBaseLoadParams().Change([base](TextureLoadParams& latest) { latest.Load(*base); });
    TextureLoadParams listParams = params;
    if (const XML::Node* own = list.GetChild(L"TEXTURE_LOAD_PARAMS")) {
        listParams = TextureLoadParams();
        listParams.Load(*own);
    }
    if (const XML::Node* search = list.GetChild(L"AUTO_SEARCH_TEXTURES")) {
        std::wstring pattern;
        for (const wchar_t* key : {L"DIRECTORY", L"DIR", L"FOLDER"})
            search->GetAttribute(pattern, key);
        bool createAnimation = false;
        search->GetAttribute(createAnimation, L"CREATE_ANIMATION");
        AutoSearchTextures(pattern, createAnimation, nullptr, GetBaseLoadParams().GetLatest(), FileSystems::Instance());
    }

    const std::uint32_t start = Platform::GetTickCount();
    std::int32_t loaded = 0;
    const std::vector<const XML::Node*> entries = list.GetChildren(L"TEXTUR2D");
    // The entries' files are read and their pictures decoded on other threads; on this thread
    // each texture takes its description and header in list order, and is then finished
    // (device data, log lines, registration, parts) in list order, as if the textures were
    // loaded one after the other. An entry whose name is in use when its turn to be read comes
    // is not read.
    TextureLoadQueue queue(entries.size() > 1 ? static_cast<std::uint32_t>(std::max(LoadThreads.load(), 0)) : 1u);
    std::deque<std::future<Texture2D::DescribedFile>> reads;
    std::size_t nextRead = 0;
    const auto readAhead = [&] {
        while (nextRead < entries.size() && reads.size() < kMaxReadsAhead) {
            const XML::Node* entry = entries[nextRead++];
            std::wstring name;
            if (IsFree(*this, *entry, name))
                reads.push_back(queue.Run<Texture2D::DescribedFile>([entry, head = StartsSuspended(*entry) ? kSuspendedHeadBytes : 0u] {
                    return Texture2D::ReadDescribedFile(*entry, head);
                }));
            else
                reads.emplace_back();
        }
    };
    std::deque<StartedTexture> ahead;
    std::uint64_t bytesAhead = 0;
    const auto finishOldest = [&] {
        StartedTexture started = std::move(ahead.front());
        ahead.pop_front();
        bytesAhead -= started.pictureBytes;
        loaded += FinishListTexture(started, animations);
    };
    for (const XML::Node* entry : entries) {
        readAhead();
        std::future<Texture2D::DescribedFile> read = std::move(reads.front());
        reads.pop_front();
        StartedTexture started;
        started.entry = entry;
        if (read.valid()) {
            started.texture = NewListTexture();
            if (started.texture) {
                started.creation = started.texture->BeginCreateFromNode(*entry, listParams, read.get());
                if (started.creation.picture) {
                    started.pictureBytes = DecodedBytes(started.creation.picture->size);
                    started.picture = queue.Run<DecodedImage>(
                        [picture = std::move(*started.creation.picture)]() mutable {
                            return Texture2D::Decode(std::move(picture));
                        });
                    started.creation.picture.reset();
                }
            }
        }
        bytesAhead += started.pictureBytes;
        ahead.push_back(std::move(started));
        while (!ahead.empty() && (ahead.size() > kMaxTexturesAhead || bytesAhead > kMaxBytesAhead))
            finishOldest();
    }
    while (!ahead.empty())
        finishOldest();

    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get()
            << kLoad << L" Texmanager " << GetID() << L" Loaded " << loaded << L" Textures, Needed time: "
            << static_cast<float>(Platform::GetTickCount() - start) / 1000.0f << L"s";
}

void TextureManager::AutoSearchTextures(const std::wstring& pattern, bool createAnimation, AnimationManager* animations,
                                        const TextureLoadParams& params, const FileSystems& fileSystems)
{
    const std::vector<FileSystems::FileEntry> files = fileSystems.FindFiles(pattern, 0);
    if (files.empty())
        return;
    // A texture whose file fails is used for the next file.
    std::shared_ptr<Texture2D> texture = NewListTexture();
    for (const FileSystems::FileEntry& entry : files) {
        if (!texture)
            return;
        if (!GetTexture2D(entry.name).expired())
            continue;
        File file;
        if (!file.Open(entry))
            continue;
        const TextureCreateResult result = texture->CreateFromFile(file, params);
        if (!result.ok)
            continue;
        texture->SetName(file.GetFileName());
        if (createAnimation)
            AddDefaultAnimation(animations, result.animationName, texture);
        AddBaseTexture(texture);
        texture = NewListTexture();
    }
}

} // namespace Engine
