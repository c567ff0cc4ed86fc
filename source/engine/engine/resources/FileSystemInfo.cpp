/*
 * Fills a file-system description from a node's attributes, turning the type's text into its
 * enumeration value on the way.
 */
#include "engine/engine/resources/FileSystemInfo.h"

#include "engine/engine/foundation/Node.h"

namespace Engine {

void FileSystemInfo::Load(const XML::Node& node)
{
    std::wstring type;
    if (node.GetAttribute(type, L"TYPE"))
        TYPE = FileSystemType::FromString(type);
    node.GetAttribute(PRIORITY, L"PRIORITY");
    node.GetAttribute(FOLDER_FILE, L"FOLDER_FILE");
    node.GetAttribute(READONLY, L"READONLY");
}

} // namespace Engine
