// Node files as the engine reads them from a file system: plain or zlib-compressed, in any text
// encoding, with "XML_INCLUDE" children naming further files. The input is cut at each
// "\n==>\n" into a main file "main.xml" and included files "1.xml", "2.xml", ...; every piece
// is served from memory. What was read is written and read back.
#include <string>

#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/Node.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"

namespace {

constexpr std::size_t kMaxFiles = 8;

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    for (std::size_t i = 0; i < pieces.size() && i < kMaxFiles; ++i)
        files->Put(i == 0 ? std::wstring(L"main.xml") : std::to_wstring(i) + L".xml",
                   std::vector<std::uint8_t>(pieces[i].begin(), pieces[i].end()));

    using Engine::XML::NodeFile;
    Engine::XML::Node root;
    if (!NodeFile::Load(root, L"main.xml"))
        return;
    Engine::XML::Node again;
    NodeFile::Deserialize(again, NodeFile::ToText(root, false), false, false);
    NodeFile::FromBytes(again, NodeFile::ToBytes(root, true, false), false);
}

const Fuzz::Registration kTarget{"node_file", Run};

} // namespace
