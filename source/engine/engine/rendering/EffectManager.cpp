/*
 * Creates effects from XML descriptions and locates effect files for loading and for includes. A
 * file name is tried as given first and then below the shared root folder, so a file found under
 * its own name hides one of the same name in that folder. Loading by file name only finds and
 * parses the file, then passes its root node to the node version, which does the work.
 */
#include "engine/engine/rendering/EffectManager.h"

#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LoopSetting.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/rendering/Effect.h"
#include "platform/kernel/Clock.h"

namespace Engine {

namespace {

LoopSetting<std::wstring>& RootFolder()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static LoopSetting<std::wstring> folder(LoopChanges::Render());
    return folder;
}

// The manager has no log file of its own: these lines go to the main log.
void WriteNotFound(const wchar_t* method, const std::wstring& name)
{
    if (Log::IsReported(LogSeverity::ERR, LogLevel::L0) && Log::IsConsoleEnabled(L"FILEIO"))
        Log(LogSeverity::ERR, LogLevel::L0).Get(nullptr) << method << " " << name << " not found!";
}

bool IsFound(const std::wstring& name)
{
    return !FileSystems::Instance().FindFiles(name, 0).empty();
}

} // namespace

EffectManager::EffectManager(IRenderer* renderer)
    : m_renderer(renderer)
{
}

EffectManager::~EffectManager() = default;

bool EffectManager::Load(const XML::Node& node)
{
    // Read before the effects, so that an effect asking for its macros while it is being created
    // already gets these defaults.
    if (const XML::Node* defaults = node.GetChild(L"DEFAULT_MACROS"))
        ReadEffectMacros(m_defaultMacros, *defaults);
    const std::uint32_t start = Platform::GetTickCount();
    for (const XML::Node* child : node.GetChildren(L"EFFECT")) {
        std::wstring name;
        // Skips a name already held before creating anything. An effect that cannot be created is
        // left out and the loop goes on.
        if (child->GetAttribute(name, L"NAME") && !GetEffect(name).expired())
            continue;
        const std::shared_ptr<Effect> effect = NewEffect();
        if (effect && effect->CreateFromNode(*child))
            AddEffect(effect);
    }
    if (Log::IsReported(LogSeverity::INFO, LogLevel::L0) && Log::IsConsoleEnabled(L"EFFECT")) {
        const float seconds = static_cast<float>(Platform::GetTickCount() - start) / 1000.0f;
        Log(LogSeverity::INFO, LogLevel::L0).Get(nullptr) << "Engine::EffectManager::Load" << " " << seconds << "s";
    }
    return true;
}

void EffectManager::Load(const std::wstring& fileName)
{
    std::wstring path = fileName;
    if (!IsFound(path)) {
        // With the folder "fx" and the name "a.xml" this tries "fx\a.xml". The log below reports
        // the name as it was asked for.
        path = EffectRootFolder() + L"\\" + fileName;
        if (!IsFound(path)) {
            WriteNotFound(L"Engine::EffectManager::Load", fileName);
            return;
        }
    }
    XML::Node root;
    if (XML::NodeFile::Load(root, path))
        Load(root);
}

bool EffectManager::LoadEffectFile(File& file, const std::wstring& name)
{
    std::wstring path = name;
    if (!IsFound(path)) {
        path = EffectRootFolder() + L"\\" + name;
        if (!IsFound(path)) {
            WriteNotFound(L"Engine::EffectManager::LoadEffectFile", name);
            return false;
        }
    }
    // Closed only once a path is found, so a failed lookup leaves the caller's file as it was.
    file.Close();
    return file.Open(path, 0);
}

bool EffectManager::LoadEffectFileFromNode(File& file, const XML::Node& node)
{
    if (!file.LoadFromFolder(node, FileSystems::Instance(), EffectRootFolder()))
        return false;
    // The buffer is asked for only after a successful read; a failed read and an empty file both
    // count as failure.
    const auto buffer = file.GetFilePtr().ReadIn(true) ? file.GetBuffer() : nullptr;
    return buffer && buffer->GetSize() > 0;
}

const std::wstring& EffectManager::EffectRootFolder()
{
    return RootFolder().Get();
}

void EffectManager::SetEffectRootFolder(std::wstring folder)
{
    RootFolder().Set(std::move(folder));
}

} // namespace Engine
