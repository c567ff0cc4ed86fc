/*
 * Reads a player's file whole, or moves it aside so that a later write cannot destroy it. Load
 * looks the name up, reads through NodeFile and turns the outcome into a reason text, where an
 * empty one means success. Otherwise SetAside renames the file within the file system it was found
 * in, and clears m_mayWrite when no rename succeeds. Callers therefore load first and ask MayWrite
 * before writing.
 */
#include "engine/engine/resources/PlayerFile.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/NodeFile.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"PlayerFile", L"FILEIO");

// Names tried for a file set aside before the file is kept where it is.
constexpr int kMaxAsideNames = 1000;

// Why a read was not whole; empty when it was.
std::wstring ReasonOf(bool loaded, const XML::NodeFile::ReadReport& report)
{
    // Comes first because a file refused for its size has loaded false too, and the more exact
    // cause should reach the log.
    if (report.tooLarge)
        return L"larger than " + std::to_wstring(XML::NodeFile::kMaxFileBytes) + L" bytes";
    if (report.damagedStream)
        return L"a damaged zlib stream";
    if (!loaded)
        return L"no element could be read";
    if (report.unclosedElements > 0)
        return L"cut short";
    if (report.tokensAfterRoot > 0)
        return L"damaged, text after its end";
    return {};
}

} // namespace

PlayerFile::PlayerFile(std::wstring name) : m_name(std::move(name)) {}

bool PlayerFile::Load(XML::Node& node)
{
    // A missing file counts as not loaded, yet nothing is set aside and m_mayWrite stays true, so
    // it can still be created.
    if (m_name.empty() || FileSystems::Instance().FindFiles(m_name, 0).empty())
        return false;
    XML::NodeFile::ReadReport report;
    const bool loaded = XML::NodeFile::LoadWithoutIncludes(node, m_name, report);
    const std::wstring reason = ReasonOf(loaded, report);
    if (reason.empty())
        return true;
    SetAside(L"it does not read whole (" + reason + L")");
    return false;
}

void PlayerFile::SetAside(const std::wstring& reason)
{
    const std::vector<FileSystems::FileEntry> found = FileSystems::Instance().FindFiles(m_name, 0);
    if (found.empty() || !found.front().fileSystem)
        return;
    IFileSystem& fileSystem = *found.front().fileSystem;
    const std::wstring& name = found.front().name;
    // Number 1 gives ".bad", 2 gives ".bad2", up to ".bad1000". Names in use are skipped, so files
    // kept earlier survive.
    for (int number = 1; number <= kMaxAsideNames; ++number) {
        const std::wstring aside = name + L".bad" + (number > 1 ? std::to_wstring(number) : L"");
        if (fileSystem.Exists(aside))
            continue;
        if (!fileSystem.MoveFile(name, aside))
            break;
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << L"Engine::PlayerFile " << name << L" ignored, " << reason << L": kept as " << aside;
        return;
    }
    // Reached when a move failed or all names were taken. Nothing in this class sets the flag
    // back.
    m_mayWrite = false;
    if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
            << L"Engine::PlayerFile " << name << L" ignored, " << reason << L": it could not be moved to "
            << name << L".bad and is not written over";
}

} // namespace Engine
