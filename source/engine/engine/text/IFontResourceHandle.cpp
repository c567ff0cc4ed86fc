#include "engine/engine/text/IFontResourceHandle.h"

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"FontManager", L"FONT");

} // namespace

IFontResourceHandle::IFontResourceHandle(const XML::Node& node)
    : Object(node)
{
    const XML::Node* description = node.GetChild(L"FILE");
    if (!description)
        return;
    try {
        File file(*description);
        std::shared_ptr<FileBuffer> bytes;
        if (!file.TakeBuffer(bytes) || !bytes)
            return;
        if (bytes->GetSize() > kMaxFileBytes) {
            if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                    << "Engine::IFontResourceHandle::IFontResourceHandle" << " " << file.GetFileName() << ": "
                    << bytes->GetSize() << " bytes, more than " << kMaxFileBytes << "; not read";
            return;
        }
        // The file handed its bytes over: the resource keeps them without a copy.
        m_buffer = std::move(bytes);
    } catch (const error&) {
        // A file that cannot be read leaves the resource empty.
    }
}

IFontResourceHandle::IFontResourceHandle(const std::wstring& name, std::shared_ptr<FileBuffer> bytes)
    : Object(name)
    , m_buffer(std::move(bytes))
{
}

IFontResourceHandle::~IFontResourceHandle() = default;

} // namespace Engine
