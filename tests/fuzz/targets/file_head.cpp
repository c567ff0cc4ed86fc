// A file's head, read apart from its buffer, and the path a suspended list texture takes with it:
// the description's file read as its head when it is longer, the header taken from the head,
// the whole file read only where the head does not serve. A head is the file's first bytes, no
// more than asked, and a texture described from a head comes out as one described from the
// whole file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/resources/ZlibStream.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "support/CpuTexture2D.h"

namespace {

constexpr const wchar_t* kFileName = L"head.img";
// The input's first bytes, little-endian: the head size asked.
constexpr std::size_t kSizeBytes = 4;

bool SameBytes(const std::shared_ptr<Engine::FileBuffer>& buffer, Fuzz::Bytes expected)
{
    return buffer && std::ranges::equal(buffer->GetBytes(), expected);
}

// Ranges of the opened file, some reaching past its end or none at all: a head is the range's
// first bytes up to the size asked, and null where the file ends before it or there is no range.
void CheckRanges(const Engine::FilePtr& opened, Fuzz::Bytes file, std::uint32_t asked)
{
    const auto size = static_cast<std::int64_t>(file.size());
    const struct {
        std::int64_t start;
        std::int64_t end;
    } ranges[] = {{0, size}, {size / 2, size}, {size, size}, {0, size + 1}, {size / 2, size + 4096}, {1, 0}, {-1, size}};
    for (const auto& range : ranges) {
        Engine::FilePtr part;
        part.Set(kFileName, L"", range.start, range.end, true, kFileName, opened.GetFileSystem(), opened.GetHandle());
        const std::shared_ptr<Engine::FileBuffer> head = part.ReadHead(asked);
        Fuzz::Check(!part.GetBuffer() && part.GetHandle() == opened.GetHandle(),
                    "reading a head fills no buffer and keeps the handle");
        const bool isRange = range.start >= 0 && range.end >= range.start;
        const std::int64_t count = isRange ? std::min<std::int64_t>(range.end - range.start, asked) : 0;
        if (!isRange || range.start + count > size) {
            Fuzz::Check(head == nullptr, "no head without a range or past the file's end");
            continue;
        }
        Fuzz::Check(SameBytes(head, file.subspan(static_cast<std::size_t>(range.start), static_cast<std::size_t>(count))),
                    "a head is the range's first bytes, no more than asked");
    }
}

void CheckReadHead(Fuzz::MemoryFiles& files, Fuzz::Bytes file, std::uint32_t asked)
{
    Engine::FilePtr opened;
    Fuzz::Check(files.GetFile(opened, kFileName), "the served file opens");
    for (const std::uint32_t size : {asked, 0u, std::numeric_limits<std::uint32_t>::max()})
        CheckRanges(opened, file, size);

    // The heads' reads leave the handle where a whole read still gets every byte.
    Fuzz::Check(opened.ReadIn(false) && SameBytes(opened.GetBuffer(), file), "the whole file reads after its heads");
    Fuzz::Check(opened.ReadHead(asked) == nullptr, "a held buffer gives no head");

    // Without a handle the file is opened again for the head, and closed after it.
    opened.ReleaseBuffer();
    opened.ReleaseHandle();
    const Fuzz::Bytes head = file.first(std::min<std::size_t>(file.size(), asked));
    Fuzz::Check(SameBytes(opened.ReadHead(asked), head), "a file opened again gives the same head");
    Fuzz::Check(!opened.GetHandle() && !opened.GetBuffer(), "a file opened for its head is closed after it");
    Fuzz::Check(Engine::FilePtr().ReadHead(asked) == nullptr, "nothing to read from gives no head");
}

// As the list loader finishes a texture: a picture to decode is decoded first, as on its workers.
Engine::TextureCreateResult Finish(Engine::Texture2D& texture, const Engine::XML::Node& entry,
                                   Engine::Texture2D::NodeCreation creation)
{
    if (!creation.picture)
        return texture.FinishCreateFromNode(entry, std::move(creation), nullptr);
    const Engine::DecodedImage decoded = Engine::Texture2D::Decode(std::move(*creation.picture));
    creation.picture.reset();
    return texture.FinishCreateFromNode(entry, std::move(creation), &decoded);
}

void CheckSuspendedTexture(Fuzz::Bytes file, std::uint32_t asked)
{
    Engine::XML::Node entry;
    Engine::XML::NodeFile::Deserialize(entry, L"<TEXTUR2D NAME=\"Head\" FILE_NAME=\"head.img\" SUSPEND_ON_CREATE=\"1\"/>");

    Engine::Texture2D::DescribedFile described = Engine::Texture2D::ReadDescribedFile(entry, asked);
    // A head that looks compressed says nothing of the picture: such a file is read whole (and
    // inflated, so its bytes are not the file's).
    const Fuzz::Bytes head = file.first(std::min<std::size_t>(file.size(), asked));
    const bool headOnly = asked > 0 && file.size() > asked && !Engine::ZlibStream::HasZlibHeader(head);
    Fuzz::Check(described.whole == !headOnly, "a file longer than the head is described by its head");
    if (headOnly)
        Fuzz::Check(SameBytes(described.bytes, head), "a description's head is the file's first bytes");
    else if (!Engine::ZlibStream::HasZlibHeader(file))
        Fuzz::Check(described.failure == Engine::Texture2D::NodeCreation::Failure::NONE &&
                        SameBytes(described.bytes, file),
                    "a description read whole is the file");

    const Engine::TextureLoadParams params;
    TestSupport::CpuTexture2D fromHead;
    const Engine::TextureCreateResult headResult =
        Finish(fromHead, entry, fromHead.BeginCreateFromNode(entry, params, std::move(described)));
    TestSupport::CpuTexture2D fromWhole;
    const Engine::TextureCreateResult wholeResult =
        Finish(fromWhole, entry, fromWhole.BeginCreateFromNode(entry, params, Engine::Texture2D::ReadDescribedFile(entry)));
    Fuzz::Check(fromHead.IsSuspended() && fromWhole.IsSuspended(), "a texture described suspended stays suspended");
    Fuzz::Check(headResult.ok == wholeResult.ok, "a texture from a head is made where one from the whole file is");
    Fuzz::Check(fromHead.GetUsedSize() == fromWhole.GetUsedSize() &&
                    fromHead.GetTextureInfo().actualFormat == fromWhole.GetTextureInfo().actualFormat,
                "a head gives the size and format the whole file gives");
    Fuzz::Check(fromHead.HasKeptPicture() == fromWhole.HasKeptPicture(),
                "a head keeps the picture the whole file keeps");
}

void Run(Fuzz::Bytes input)
{
    std::uint32_t asked = 0;
    for (std::size_t i = 0; i < kSizeBytes && i < input.size(); ++i)
        asked |= std::uint32_t{input[i]} << (8 * i);
    const Fuzz::Bytes file = input.subspan(std::min(input.size(), kSizeBytes));

    Fuzz::RegisteredFiles files;
    files->Put(kFileName, std::vector<std::uint8_t>(file.begin(), file.end()));
    CheckReadHead(*files, file, asked);
    CheckSuspendedTexture(file, asked);
}

const Fuzz::Registration kTarget{"file_head", Run};

} // namespace
