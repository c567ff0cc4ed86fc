// The texture manager's textures: the unnamed set, registration and texture lists.

#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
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

bool IsFree(const TextureManager& manager, const XML::Node& entry, std::wstring& name)
{
    return !entry.GetAttribute(name, L"NAME") || manager.GetTexture2D(name).expired();
}

} // namespace

TextureManager::TextureManager(IRenderer* renderer)
    : m_renderer(renderer)
{
    ImageLibrary::Instance();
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
    for (const XML::Node* entry : list.GetChildren(L"TEXTUR2D")) {
        std::wstring name;
        if (!IsFree(*this, *entry, name)) {
            if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                    << kLoad << L" Texmanager " << GetID() << L" could not create Texture '" << name
                    << L"' Name already used!" << L" skipping " << entry->CountChildren(L"TEX_PART") << L" TEX_PARTs";
            continue;
        }
        const std::shared_ptr<Texture2D> texture = NewListTexture();
        if (!texture)
            continue;
        const TextureCreateResult result = texture->CreateFromNode(*entry, listParams);
        if (!result.ok)
            continue;
        if (!AddBaseTexture(texture)) {
            if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                    << kLoad << L" Texmanager " << GetID() << L" skipping " << entry->CountChildren(L"TEX_PART")
                    << L" TEX_PARTs (Parenttexture '" << texture->GetName() << L"' could not be added)";
            continue;
        }
        ++loaded;
        if (result.createDefaultAnimation)
            AddDefaultAnimation(animations, result.animationName, texture);

        for (const XML::Node* partEntry : entry->GetChildren(L"TEX_PART")) {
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
    }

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
