// The creation paths of a 2D texture, its recreation and its node keys.

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <system_error>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/BindFlags.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/rendering/TextureQuality.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/ZlibStream.h"

namespace Engine {
namespace {

// Creates a 2D texture from a description node, an open file, a rectangle of a parent texture or a
// caller's info, and recreates it later from what the first creation kept. A node or file texture
// runs through the same stages: read the bytes, take the size from the header, decode, hand the
// picture to the back-end. A suspended texture stops before the back-end and counts as created;
// RecreateFromSource follows the recorded creation source with m_resuming set, so the stored
// description is mostly reused rather than loaded again. The parent, the kept picture and the
// picture decoded ahead are guarded by the suspension lock.
constinit LogSource s_log(L"Texture2D", L"TEXTURE");

// Written in front of each log message. The shared helpers take the name as a parameter, so a
// failure in a common step is logged under the creation path that ran into it.
constexpr const wchar_t* kFromNode = L"Engine::Texture2D::CreateFromNode";
constexpr const wchar_t* kFromFile = L"Engine::Texture2D::CreateFromFile";
constexpr const wchar_t* kPart = L"Engine::Texture2D::CreatePartFromTexture";
constexpr const wchar_t* kUser = L"Engine::Texture2D::CreateFromUserEingabe";

// A suspended texture keeps its decoded picture for its first use only up to this size (a
// tile's picture is kept, a full-screen background is not): pictures of choices the player
// has not made would otherwise stay in memory for the whole run. A larger one is read and
// decoded again when it is first used.
constexpr std::int64_t kMaxKeptPictureBytes = std::int64_t(64) << 10;

// Success lines at INF detail 3, failures at ERR detail 1.
template <class Write>
void LogSuccess(const wchar_t* method, Write write)
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L2)) {
        Log line(s_log, LogSeverity::INFO, LogLevel::L2);
        write(line.Get() << method);
    }
}

// The callback receives the stream with the method name already written and runs only when this
// severity and level are enabled, so a switched-off log builds no text.
template <class Write>
void LogFailure(const wchar_t* method, Write write)
{
    if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0)) {
        Log line(s_log, LogSeverity::ERR, LogLevel::L0);
        write(line.Get() << method);
    }
}

// Products of node coordinates and scales truncate toward zero; what lies beyond the int range
// stops at its bounds instead of overflowing.
std::int32_t Truncate(double value)
{
    // Only NaN differs from itself. It has to be caught here, because clamp would pass it through
    // and converting NaN to an integer is undefined.
    if (!(value == value))
        return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    // Clamping comes before the cast, since casting a double outside the int range is undefined. A
    // double holds both bounds exactly. Thus 37.5 gives 37, -2.7 gives -2 and 3e9 gives
    // 2147483647.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

// Each edge is scaled and truncated by itself, so two rectangles sharing an edge still share it
// afterwards. The price is that equal widths can come out different: at scale 0.5 the edges 1 and
// 4 become 0 and 2, while 2 and 5 become 1 and 2.
Texture2D::Rect Scaled(const Texture2D::Rect& rect, const cml::vector2f& scale)
{
    return Texture2D::Rect(Truncate(double(rect.L) * scale[0]), Truncate(double(rect.T) * scale[1]),
                           Truncate(double(rect.R) * scale[0]), Truncate(double(rect.B) * scale[1]));
}

// The smallest power of two not below the size. Sizes beyond 2^30 and empty or negative ones
// stay as they are.
std::int32_t NextPowerOfTwo(std::int32_t size)
{
    // 2^30 is the largest power of two an int32 holds; for a larger size the loop below would
    // shift past the range and never reach its goal.
    if (size <= 0 || size > (1 << 30))
        return size;
    std::int32_t power = 1;
    // An exact power stays as it is: 256 gives 256, 300 gives 512 and 1 gives 1 without a single
    // pass.
    while (power < size)
        power <<= 1;
    return power;
}

// An empty side yields 0 instead of infinity, so the stored reciprocals stay finite for a texture
// that has no size yet.
float Reciprocal(std::int32_t size)
{
    return size == 0 ? 0.0f : 1.0f / static_cast<float>(size);
}

bool AnyLimit(const TextureLoadParams& params)
{
    return params.useMinSize || params.useMaxSize || params.useSizeRatio;
}

// The image file of a description: a "FILE" child, else "FILE_NAME", else "FILE_NAME_COMPRESSED"
// (inflated after reading).
void OpenDescribedFile(const XML::Node& node, File& file)
{
    std::wstring name;
    if (const XML::Node* child = node.GetChild(L"FILE"))
        file.Load(*child);
    else if (node.GetAttribute(name, L"FILE_NAME"))
        file.Open(name, 0);
    else if (node.GetAttribute(name, L"FILE_NAME_COMPRESSED"))
        file.Open(name, 1);
}

// Reads the header into the info and fixes the size the image is loaded at. False when the
// header cannot be read; the description then stays as it was.
bool ReadHeader(const FileBuffer& bytes, Texture2DInfo& info, cml::vector2f& scale,
                       const TextureQuality& quality, const TextureLoadParams& params)
{
    if (!ImageLibrary::Instance().ReadImageInfo(bytes, info))
        return false;
    // The load size starts as the picture's own size. imageWidth and imageHeight keep the
    // original, while width and height may be changed by the limits below.
    info.width = info.imageWidth;
    info.height = info.imageHeight;
    // Without a limit the picture keeps its size, the filter stays as the description set it and
    // the scale is not touched.
    if (AnyLimit(params)) {
        info.filter = TextureFilter::TRIANGLE;
        cml::vector2i size(info.width, info.height);
        quality.FitSize(size, scale, params);
        info.width = size[0];
        info.height = size[1];
    }
    return true;
}

} // namespace

// Marks the texture as created although no device data exists; the back-end is called only when
// the texture is recreated unsuspended.
bool Texture2D::CreateSuspended(const wchar_t* method, const std::wstring& fileName)
{
    SetCreated(true);
    LogSuccess(method, [&](std::wostream& out) { out << L" " << fileName << L" " << GetName() << L" is Suspended OK"; });
    return true;
}

// The common last stage for node and file textures, also used when a kept picture is taken instead
// of the file. createDevice is the only part that differs between the paths.
template <class CreateDevice>
bool Texture2D::CreateFromDecodedImage(const wchar_t* method, const DecodedImage& image, const std::wstring& fileName,
                                       CreateDevice createDevice)
{
    if (!image.ok) {
        LogFailure(method, [&](std::wostream& out) { out << L" DecodeImage() failed! " << fileName; });
        return false;
    }
    // Set before the back-end call, so the format of the decoded picture is already in m_info
    // while the device texture is being made.
    m_info.actualFormat = image.format;
    if (!createDevice(image)) {
        LogFailure(method, [&](std::wostream& out) {
            out << L" couldn't " << (m_resuming ? L"resume" : L"load") << L" Texture: " << fileName << L" "
                << GetName();
        });
        return false;
    }
    // Reached only once the back-end has succeeded; a failed creation leaves the alpha treatment
    // unapplied and the suspension settings unchanged.
    ApplyAlphaTreatment(m_alphaTreatment);
    KeepRenderTargetAlive();
    LogSuccess(method, [&](std::wostream& out) {
        out << (m_resuming ? L" Resuming " : L" Loading ") << fileName << L" " << GetName() << L" is OK";
    });
    return true;
}

template <class CreateDevice>
bool Texture2D::CreateFromImageFile(const wchar_t* method, std::shared_ptr<FileBuffer>& bytes,
                                    const std::wstring& fileName, CreateDevice createDevice)
{
    if (IsSuspended())
        return CreateSuspended(method, fileName);
    // The caller's pointer is given up here, so this reference to the encoded file is gone before
    // the device texture is made. The caller must not use bytes afterwards.
    const DecodedImage image = Decode({std::move(bytes), cml::vector2i(m_info.width, m_info.height), m_info.filter});
    return CreateFromDecodedImage(method, image, fileName, createDevice);
}

// Uses nothing of the texture, as does ReadDescribedFile, so the worker started by DecodeAhead can
// run both without touching the object.
DecodedImage Texture2D::Decode(PictureToDecode picture)
{
    return ImageLibrary::Instance().DecodeImage(picture.bytes, picture.size, picture.filter, false);
}

Texture2D::DescribedFile Texture2D::ReadDescribedFile(const XML::Node& node, std::uint32_t headSize)
{
    DescribedFile read;
    File file;
    OpenDescribedFile(node, file);
    if (!file.GetFilePtr().IsSet()) {
        read.failure = NodeCreation::Failure::NOT_OPENED;
        return read;
    }
    // Taken before any reading, so a failure to read can still be logged with the file's name.
    read.fileName = file.GetFileName();
    FilePtr& where = file.GetFilePtr();
    // A head is worth reading only if the file is longer than it: with headSize 4096 a file of
    // 100000 bytes yields its head, one of 3000 is read whole. If the head cannot be read, the
    // whole file is tried as well.
    if (headSize > 0 && where.GetEnd() - where.GetStart() > headSize) {
        // A compressed file is read whole: its head says nothing about the picture.
        std::shared_ptr<FileBuffer> head = where.ReadHead(headSize);
        if (head && !ZlibStream::HasZlibHeader(head->GetBytes())) {
            read.bytes = std::move(head);
            read.whole = false;
            return read;
        }
    }
    if (!file.TakeBuffer(read.bytes) || !read.bytes) {
        // Bytes and a failure are not handed out together: whoever sees Failure::NONE can rely on
        // having a buffer.
        read.bytes.reset();
        read.failure = NodeCreation::Failure::NOT_READ;
    }
    return read;
}

Texture2D::NodeCreation Texture2D::BeginCreateFromNode(const XML::Node& node, const TextureLoadParams& loadParams)
{
    return BeginCreateFromNode(node, loadParams, ReadDescribedFile(node));
}

// The first half of a creation: it reads and describes but does not decode, so the caller may
// decode the returned picture itself and pass the result to FinishCreateFromNode. When no failure
// is set and the creation is not suspended, creation.picture is filled; the second half depends on
// that.
Texture2D::NodeCreation Texture2D::BeginCreateFromNode(const XML::Node& node, const TextureLoadParams& loadParams,
                                                       DescribedFile file)
{
    NodeCreation creation;
    m_pow2 = false;
    SetFileName(file.fileName);
    // Leaves before ResetDescription, so a file that cannot be read does not wipe the earlier
    // description. The file name has already been replaced, because the failure message uses it.
    if (file.failure != NodeCreation::Failure::NONE) {
        creation.failure = file.failure;
        return creation;
    }
    std::shared_ptr<FileBuffer> bytes = std::move(file.bytes);
    bool whole = file.whole;
    // False when the whole file cannot be read after all.
    const auto readWhole = [&] {
        if (whole)
            return true;
        DescribedFile again = ReadDescribedFile(node);
        if (again.failure != NodeCreation::Failure::NONE) {
            creation.failure = again.failure;
            return false;
        }
        bytes = std::move(again.bytes);
        whole = true;
        return true;
    };

    // On a resume the size, filter, scale and rectangles of the first creation stay in force. The
    // header is not read again and loadParams has no effect; the picture is decoded to the size
    // already in m_info.
    if (!m_resuming) {
        ResetDescription();
        // Must come before ReadHeader. Load may replace m_info as a whole from a FILE_INFO child
        // and sets its size from the rectangle; the header then overrides both with the size of
        // the real picture.
        Load(node);
        TextureQuality quality;
        if (const XML::Node* child = node.GetChild(L"QUALTIY"))
            quality.Load(*child);
        // The caller's limits are the base, and the node's own child is loaded on top of a copy of
        // them.
        TextureLoadParams params = loadParams;
        if (const XML::Node* child = node.GetChild(L"TEXTUR_LOAD_PARAMS"))
            params.Load(*child);
        m_creationSource = TextureCreationSource::BY_NODE;
        // A copy, because resuming, decoding ahead and saving need the description after the
        // caller's node is gone.
        m_keptNode = std::make_unique<XML::Node>(node);
        bool header = ReadHeader(*bytes, m_info, m_scale, quality, params);
        // The head of a file may end before the header does. The header is then tried once more on
        // the whole file, and only a failure to read that file ends the creation here.
        if (!header && !whole) {
            if (!readWhole())
                return creation;
            header = ReadHeader(*bytes, m_info, m_scale, quality, params);
        }
        // With no readable header the rectangle from the description stands, and the decoder has
        // the final say on whether the picture is usable.
        if (header)
            SetTextureRect(Rect(0, 0, m_info.width, m_info.height), Rect());
    }

    FillAnimation(creation.result);
    creation.suspended = IsSuspended();
    // A suspended texture keeps only a small picture for its first use; a larger one is decoded
    // at that use, so decoding it now would be work thrown away. A header that gave no size
    // leaves the picture to be checked now.
    const std::int64_t headerBytes = std::int64_t(m_info.width) * m_info.height * 4;
    if (creation.suspended && (headerBytes > kMaxKeptPictureBytes || m_languageConnected))
        return creation;
    if (!readWhole())
        return creation;
    creation.picture = PictureToDecode{std::move(bytes), cml::vector2i(m_info.width, m_info.height), m_info.filter};
    return creation;
}

// The second half of a creation. A null decoded means nobody has decoded the picture: an
// unsuspended texture then decodes it here, while a suspended one is only marked as created and
// its picture waits for the first use.
TextureCreateResult Texture2D::FinishCreateFromNode(const XML::Node& node, NodeCreation creation,
                                                    const DecodedImage* decoded)
{
    TextureCreateResult& result = creation.result;
    const std::wstring& fileName = GetFileName();
    switch (creation.failure) {
    case NodeCreation::Failure::NOT_OPENED:
        LogFailure(kFromNode, [&](std::wostream& out) { out << L" Loading failed! " << fileName; });
        return result;
    case NodeCreation::Failure::NOT_READ:
        LogFailure(kFromNode, [&](std::wostream& out) { out << L" GetFileBuffer() failed! " << fileName; });
        return result;
    case NodeCreation::Failure::NONE:
        break;
    }
    // Uses the state recorded in the first half, not the present one, since that decided whether
    // creation.picture had to be filled.
    if (creation.suspended) {
        if (decoded != nullptr) {
            if (!decoded->ok) {
                LogFailure(kFromNode, [&](std::wostream& out) { out << L" DecodeImage() failed! " << fileName; });
                return result;
            }
            // A picture that follows the language is read again when it is needed.
            const std::int64_t pictureBytes = std::int64_t(decoded->width) * decoded->height * 4;
            if (!m_languageConnected && pictureBytes <= kMaxKeptPictureBytes)
                m_keptPicture = std::make_unique<DecodedImage>(*decoded);
        }
        result.ok = CreateSuspended(kFromNode, fileName);
        return result;
    }
    const auto createDevice = [&](const DecodedImage& image) { return createFromNodeImpl(node, image); };
    if (decoded != nullptr)
        result.ok = CreateFromDecodedImage(kFromNode, *decoded, fileName, createDevice);
    else
        result.ok = CreateFromDecodedImage(kFromNode, Decode(std::move(*creation.picture)), fileName, createDevice);
    return result;
}

TextureCreateResult Texture2D::CreateFromNode(const XML::Node& node, const TextureLoadParams& loadParams)
{
    return FinishCreateFromNode(node, BeginCreateFromNode(node, loadParams), nullptr);
}

TextureCreateResult Texture2D::CreateFromFile(File& file, const TextureLoadParams& loadParams)
{
    TextureCreateResult result;
    m_pow2 = false;
    const bool open = file.GetFilePtr().IsSet();
    SetFileName(open ? file.GetFileName() : std::wstring());
    const std::wstring& fileName = GetFileName();
    result.animationName = fileName;
    if (!open) {
        LogFailure(kFromFile, [&](std::wostream& out) { out << L" Loading failed! " << fileName; });
        return result;
    }
    std::shared_ptr<FileBuffer> bytes;
    if (!file.TakeBuffer(bytes) || !bytes) {
        LogFailure(kFromFile, [&](std::wostream& out) { out << L" GetFileBuffer() failed! " << fileName; });
        return result;
    }

    if (!m_resuming) {
        ResetDescription();
        m_creationSource = TextureCreationSource::FROM_FILE;
        // A header that cannot be read is no failure yet; the description stays and decoding
        // decides.
        if (ReadHeader(*bytes, m_info, m_scale, TextureQuality(), loadParams))
            SetTextureRect(Rect(0, 0, m_info.width, m_info.height), Rect());
    }

    result.ok = CreateFromImageFile(kFromFile, bytes, fileName,
                                    [&](const DecodedImage& image) { return createFromFileImpl(image); });
    return result;
}

TextureCreateResult Texture2D::CreatePartFromTexture(const XML::Node& node, std::shared_ptr<Texture2D> parent)
{
    TextureCreateResult result;
    // A resume ends here too when m_parent is empty.
    if (!parent) {
        LogFailure(kPart, [&](std::wostream& out) {
            out << L" couldn't " << (m_resuming ? L"resume" : L"load") << L" TEXPART: " << GetName()
                << L" (no parent texture)";
        });
        return result;
    }
    // As handing out the parent's device texture does: the parent is resumed and counts as used.
    if (!IsSuspended()) {
        parent->Resume();
        parent->MarkUsed();
    }
    if (!m_resuming)
        ResetDescription();
    {
        std::lock_guard lock(GetSuspensionLock());
        // The parameter keeps the parent alive although ResetDescription has just dropped
        // m_parent, even where both name the same texture.
        m_parent = parent;
    }
    if (!m_resuming) {
        // Needed before Load, which multiplies the node's rectangle by m_scale. With a parent
        // loaded at half size, the edges 10, 20, 75, 84 become 5, 10, 37, 42 in the parent's
        // device texture.
        m_scale = parent->m_scale;
        SetFileName(parent->GetFileName());
        m_info = parent->m_info;
        Load(node);
        // Load may have replaced m_info from a FILE_INFO child, but the pixels are the parent's,
        // so its format is put back.
        m_info.actualFormat = parent->m_info.actualFormat;
        m_info.imageWidth = m_info.width;
        m_info.imageHeight = m_info.height;
        m_creationSource = TextureCreationSource::FROM_PARENT;
        m_keptNode = std::make_unique<XML::Node>(node);
        // A cut part has its own texture, whose coordinates start at 0. Setting this now gives a
        // suspended part the right size and origin before anything is copied.
        if (m_cut)
            SetTextureRect(Rect(0, 0, m_info.width, m_info.height), Rect());
    }

    FillAnimation(result);
    const wchar_t* cutText = m_cut ? L" cutted" : L"";
    if (IsSuspended()) {
        SetCreated(true);
        LogSuccess(kPart, [&](std::wostream& out) { out << cutText << L" TEXPART: " << GetName() << L" is Suspended OK"; });
        result.ok = true;
        return result;
    }

    if (m_cut) {
        // The rectangle within the parent, which the back-end copies.
        LoadUsedRect(node);
        m_info.actualFormat = parent->m_info.actualFormat;
        m_info.imageWidth = m_info.width;
        m_info.imageHeight = m_info.height;
        result.ok = createPartFromTextureImpl(node);
        if (result.ok) {
            const cml::vector2i full = m_pow2 ? m_fullSize : m_usedSize;
            // The copy is done, so the rectangle goes back to the part's own coordinates. With
            // m_pow2 the full size is the rounded one from LoadUsedRect: a 300 by 200 part lies in
            // a 512 by 256 texture.
            SetTextureRect(Rect(0, 0, m_usedSize[0], m_usedSize[1]), Rect(0, 0, full[0], full[1]));
            ApplyAlphaTreatment(m_alphaTreatment);
            SetCanSuspend(false);
            // Also switches automatic suspension off for the parent, because the override passes
            // an off on.
            SetAutoSuspend(false);
            LogSuccess(kPart, [&](std::wostream& out) {
                out << (m_resuming ? L" Resuming" : L" Loading") << L" cutted TEXPART: " << GetName() << L" is OK";
            });
        } else {
            LogFailure(kPart, [&](std::wostream& out) {
                out << L" couldn't " << (m_resuming ? L"resume" : L"load") << L" cutted TEXPART: " << GetName();
            });
        }
        return result;
    }

    // A view onto the parent: no device data of its own.
    SetCreated(true);
    ApplyAlphaTreatment(m_alphaTreatment);
    result.ok = true;
    LogSuccess(kPart, [&](std::wostream& out) {
        out << (m_resuming ? L" Resuming" : L" Loading") << L" TEXPART: " << GetName() << L" is OK";
    });
    return result;
}

// Takes the info by value, so RecreateFromSource can pass m_info itself. Unlike the other paths it
// resets the description on a resume too: all it needs is in that copy.
TextureCreateResult Texture2D::CreateFromUserEingabe(Texture2DInfo info)
{
    TextureCreateResult result;
    ResetDescription();
    m_pow2 = false;
    m_info = std::move(info);
    SetCreated(false);
    m_creationSource = TextureCreationSource::BY_USER;
    SetTextureRect(Rect(0, 0, m_info.width, m_info.height), Rect());
    if (IsSuspended()) {
        SetCreated(true);
        LogSuccess(kUser, [&](std::wostream& out) { out << L" " << GetName() << L" is Suspended OK"; });
        result.ok = true;
        return result;
    }
    // An unknown requested format leaves actualFormat as the caller's info has it.
    if (m_info.requestedFormat != TextureFormat::UNKNOWN)
        m_info.actualFormat = m_info.requestedFormat;
    result.ok = createFromUserEingabeImpl();
    if (result.ok) {
        KeepRenderTargetAlive();
        m_info.imageWidth = m_info.width;
        m_info.imageHeight = m_info.height;
        LogSuccess(kUser, [&](std::wostream& out) {
            out << (m_resuming ? L" Resuming " : L" Creating ") << GetName() << L" is OK";
        });
    } else {
        LogFailure(kUser, [&](std::wostream& out) { out << L" couldn't create Texture: " << GetName(); });
    }
    return result;
}

// Destroying a future from std::async waits for its thread. Dropping the last pointer to this
// struct therefore blocks until the decoding is done.
struct Texture2D::PictureAhead {
    std::future<DecodedImage> picture;
};

bool Texture2D::RecreateFromSource()
{
    m_resuming = true;
    bool ok = false;
    switch (m_creationSource) {
    case TextureCreationSource::BY_NODE:
        if (m_pictureAhead && !IsSuspended()) {
            // Moved out of the member because a future gives its result only once. get() waits if
            // the worker is still busy.
            const std::shared_ptr<PictureAhead> ahead = std::move(m_pictureAhead);
            DecodedImage picture = ahead->picture.get();
            // A picture that was not decoded properly is dropped, and the branch below falls back
            // to reading the file.
            if (picture.ok && !m_keptPicture)
                m_keptPicture = std::make_unique<DecodedImage>(std::move(picture));
        }
        if (m_keptNode && m_keptPicture && !IsSuspended()) {
            // Loaded suspended with its picture decoded: the file is not read again.
            const std::unique_ptr<DecodedImage> picture = std::move(m_keptPicture);
            const XML::Node& node = *m_keptNode;
            ok = CreateFromDecodedImage(kFromNode, *picture, GetFileName(),
                                        [&](const DecodedImage& image) { return createFromNodeImpl(node, image); });
        } else if (m_keptNode) {
            const XML::Node node = *m_keptNode;
            ok = CreateFromNode(node, TextureManager::GetBaseLoadParams().GetLatest()).ok;
        }
        break;
    case TextureCreationSource::FROM_PARENT:
        if (m_keptNode) {
            const XML::Node node = *m_keptNode;
            ok = CreatePartFromTexture(node, m_parent).ok;
        }
        break;
    case TextureCreationSource::BY_USER:
        ok = CreateFromUserEingabe(m_info).ok;
        break;
    case TextureCreationSource::FROM_FILE: {
        File file;
        if (file.Open(GetFileName(), 0))
            ok = CreateFromFile(file, TextureManager::GetBaseLoadParams().GetLatest()).ok;
        break;
    }
    default:
        break;
    }
    m_resuming = false;
    return ok;
}

// Starts decoding for a suspended node texture that has no picture yet, whatever its size;
// RecreateFromSource collects the result. A texture that follows the language is left out, since
// its picture must be read at the time of use.
void Texture2D::DecodeAhead()
{
    std::lock_guard lock(GetSuspensionLock());
    if (!IsSuspended() || m_creationSource != TextureCreationSource::BY_NODE || !m_keptNode || m_keptPicture ||
        m_pictureAhead || m_languageConnected)
        return;
    // The worker gets copies only: the texture may change or go while it decodes.
    auto ahead = std::make_shared<PictureAhead>();
    try {
        ahead->picture = std::async(std::launch::async, [node = *m_keptNode, size = cml::vector2i(m_info.width, m_info.height),
                                                         filter = m_info.filter] {
            DescribedFile file = ReadDescribedFile(node);
            if (file.failure != NodeCreation::Failure::NONE || !file.bytes)
                return DecodedImage();
            return Decode(PictureToDecode{std::move(file.bytes), size, filter});
        });
    } catch (const std::system_error&) {
        // No thread to spare: the picture is decoded at its first use.
        return;
    }
    // Set only after the thread has started, so a member that is set has a future to wait for.
    m_pictureAhead = std::move(ahead);
}

// Tells only of a picture already in hand; one still held by a worker does not count.
bool Texture2D::HasKeptPicture() const
{
    std::lock_guard lock(GetSuspensionLock());
    return m_keptPicture != nullptr;
}

void Texture2D::ReleaseKeptPicture()
{
    // Declared outside the locked block so that both are destroyed after the lock is released.
    // Dropping the future may wait for the worker, and other threads would otherwise wait for the
    // suspension lock all that time.
    std::unique_ptr<DecodedImage> picture;
    std::shared_ptr<PictureAhead> ahead;
    {
        std::lock_guard lock(GetSuspensionLock());
        picture = std::move(m_keptPicture);
        ahead = std::move(m_pictureAhead);
    }
}

// Clears what an earlier creation left behind. m_info, the rectangles, the file name and the kept
// node are not touched; the creation paths replace them as they need. A resume from a node, file
// or parent must skip this, or it would lose its parent and scale.
void Texture2D::ResetDescription()
{
    {
        std::lock_guard lock(GetSuspensionLock());
        m_parent.reset();
        m_keptPicture.reset();
        m_pictureAhead.reset();
    }
    m_scale = cml::vector2f(1.0f, 1.0f);
    m_lockCount = 0;
    m_cut = false;
    m_pow2 = false;
    m_createDefaultAnimation = false;
    m_defaultAnimationName.clear();
    DisconnectLanguage();
}

// Valid only after Load, which reads both values. Without a name in the description the texture's
// own name is used.
void Texture2D::FillAnimation(TextureCreateResult& result) const
{
    result.createDefaultAnimation = m_createDefaultAnimation;
    result.animationName = m_defaultAnimationName.empty() ? GetName() : m_defaultAnimationName;
}

void Texture2D::KeepRenderTargetAlive()
{
    // What is drawn into a render target exists only in the device texture; recreating it from its
    // source could not bring that back.
    if ((m_info.bindFlags & BindFlags::RENDER_TARGET) != 0) {
        SetCanSuspend(false);
        SetAutoSuspend(false);
    }
}

// The one place that keeps rectangles, sizes, reciprocals and the size in m_info in step. An empty
// full rectangle means it is to be derived: it starts at 0 and has the used size, rounded up if
// m_pow2 is set, so 300 by 200 gives 512 by 256. m_pow2 must therefore be set before the call.
void Texture2D::SetTextureRect(const Rect& used, const Rect& full)
{
    m_usedRect = used;
    if (full.R - full.L == 0 && full.B - full.T == 0) {
        std::int32_t width = used.GetWidth();
        std::int32_t height = used.GetHeight();
        if (m_pow2) {
            width = NextPowerOfTwo(width);
            height = NextPowerOfTwo(height);
        }
        m_fullRect = Rect(0, 0, width, height);
    } else {
        m_fullRect = full;
    }
    m_usedSize = cml::vector2i(m_usedRect.GetWidth(), m_usedRect.GetHeight());
    m_fullSize = cml::vector2i(m_fullRect.GetWidth(), m_fullRect.GetHeight());
    m_usedSizeReciprocal = cml::vector2f(Reciprocal(m_usedSize[0]), Reciprocal(m_usedSize[1]));
    m_fullSizeReciprocal = cml::vector2f(Reciprocal(m_fullSize[0]), Reciprocal(m_fullSize[1]));
    m_info.width = m_usedSize[0];
    m_info.height = m_usedSize[1];
}

void Texture2D::LoadUsedRect(const XML::Node& node)
{
    Rect rect = m_usedRect;
    if (const XML::Node* child = node.GetChild(L"TEX_RECT"))
        rect.Load(*child, false);
    else
        rect.Load(node, false);
    // Kept unscaled for Save, which could not recover it exactly from the scaled one.
    m_fileRect = rect;
    SetTextureRect(Scaled(rect, m_scale), Rect());
}

// m_scale must already be right, as the rectangle is scaled with it: 1 after ResetDescription, or
// the parent's scale for a part. The result is that of the base class and says nothing about the
// rectangle or the file.
bool Texture2D::Load(const XML::Node& node)
{
    const bool named = BaseTexture::Load(node);
    m_alphaTreatment.Load(node);
    node.GetAttribute(m_cut, L"CUT");
    node.GetAttribute(m_pow2, L"POW2");
    Rect rect = m_usedRect;
    if (const XML::Node* child = node.GetChild(L"TEX_RECT"))
        rect.Load(*child, false);
    else
        rect.Load(node, false);
    if (const XML::Node* child = node.GetChild(L"FILE_INFO"))
        m_info = Texture2DInfo(*child);
    node.GetAttribute(m_createDefaultAnimation, L"CREATE_DEFAULT_ANIMATION");
    node.GetAttribute(m_defaultAnimationName, L"DEFAULT_ANIMATION_NAME");
    bool dependsOnLanguage = false;
    if (node.GetAttribute(dependsOnLanguage, L"DEPENDS_ON_LANGUAGE") && dependsOnLanguage)
        ConnectLanguage();
    m_fileRect = rect;
    // Comes after FILE_INFO has been read, because it writes the rectangle's size into m_info, and
    // after POW2, because rounding depends on it.
    SetTextureRect(Scaled(rect, m_scale), Rect());
    return named;
}

void Texture2D::Save(XML::Node& node) const
{
    BaseTexture::Save(node);
    if (m_cut)
        node.AddAttribute(XML::Attribute(L"CUT", true));
    if (m_pow2)
        node.AddAttribute(XML::Attribute(L"POW2", true));
    if (m_createDefaultAnimation)
        node.AddAttribute(XML::Attribute(L"CREATE_DEFAULT_ANIMATION", true));
    if (!m_defaultAnimationName.empty())
        node.AddAttribute(XML::Attribute(L"DEFAULT_ANIMATION_NAME", m_defaultAnimationName));
    if (m_parent) {
        // The rectangle as the description gave it, in image-file pixels: dividing the scaled
        // one would lose what the truncation took, and a cut part's own rectangle starts at 0.
        XML::Node rect(L"TEX_RECT");
        // With scale 0.5 a right edge of 75 is stored as 37, and dividing gives 74; the kept value
        // still says 75. Only a part without a node has to be worked back from the scaled
        // rectangle.
        if (m_keptNode) {
            m_fileRect.Save(rect);
        } else {
            // A scale of 0 counts as 1 so that the division below stays defined.
            const double sx = m_scale[0] != 0.0f ? m_scale[0] : 1.0;
            const double sy = m_scale[1] != 0.0f ? m_scale[1] : 1.0;
            Rect(Truncate(m_usedRect.L / sx), Truncate(m_usedRect.T / sy), Truncate(m_usedRect.R / sx),
                 Truncate(m_usedRect.B / sy))
                .Save(rect);
        }
        node.AddChild(std::move(rect));
    }
    XML::Node info(L"FILE_INFO");
    m_info.Save(info);
    if (!info.IsEmpty(true))
        node.AddChild(std::move(info));
    // A part carries its parent's file name but is described by its rectangle, so it writes no
    // file of its own.
    if (!GetFileName().empty() && (m_creationSource == TextureCreationSource::BY_NODE ||
                                   m_creationSource == TextureCreationSource::FROM_FILE)) {
        File file;
        if (file.Open(GetFileName(), 0)) {
            // Named after the file, as reading the child names it, not after its object id.
            file.SetName(GetFileName());
            XML::Node child(L"FILE");
            file.Save(child);
            node.AddChild(std::move(child));
        }
    }
    m_alphaTreatment.Save(node);
}

void Texture2D::ConnectLanguage()
{
    try {
        auto& signal = MyEngine::Instance().GetLanguageChangedSignal();
        // Removes an earlier connection first, so loading a second time does not make one language
        // change recreate the texture twice.
        signal.disconnect(this);
        signal.connect(this, &Texture2D::OnLanguageChanged, SigSlot::kDefaultPriority);
        // Set last: if the engine or the signal throws, the texture counts as not connected and
        // may keep its picture like any other.
        m_languageConnected = true;
    } catch (const error& failure) {
        LogFailure(L"Engine::Texture2D::Load", [&](std::wostream& out) {
            out << L" " << GetName() << L" cannot follow the language: " << failure.message;
        });
    }
}

void Texture2D::DisconnectLanguage()
{
    // A texture that never connected does not ask for the engine at all.
    if (!m_languageConnected)
        return;
    m_languageConnected = false;
    try {
        MyEngine::Instance().GetLanguageChangedSignal().disconnect(this);
    } catch (const error&) {
        // The language manager is gone, and its signal with every connection.
    }
}

int Texture2D::OnLanguageChanged(const std::wstring&)
{
    // Kept apart from a suspension or resume of the texture on another thread.
    std::lock_guard lock(GetSuspensionLock());
    RecreateFromSource();
    return 0;
}

// Returns a counted pointer, so the parent stays alive while the caller uses it after the lock is
// released, even if the texture drops it meanwhile.
std::shared_ptr<Texture2D> Texture2D::LockedParent() const
{
    std::lock_guard lock(GetSuspensionLock());
    return m_parent;
}

void Texture2D::SetAutoSuspend(bool on)
{
    // Only switching off reaches the parent, because a part needs the parent's data to stay.
    // Switching on is stored in the part alone, and as IsAutoSuspend asks the parent, it may still
    // answer no.
    if (const auto parent = LockedParent(); parent && !on)
        parent->SetAutoSuspend(false);
    BaseTexture::SetAutoSuspend(on);
}

bool Texture2D::IsAutoSuspend() const
{
    const auto parent = LockedParent();
    return parent ? parent->IsAutoSuspend() : BaseTexture::IsAutoSuspend();
}

std::uint32_t Texture2D::GetAutoSuspendSlots() const
{
    const auto parent = LockedParent();
    return parent ? parent->GetAutoSuspendSlots() : BaseTexture::GetAutoSuspendSlots();
}

// Slots go to the parent and are stored here as well. Queries answer from the parent while there
// is one, and from the part's own values once it is gone.
void Texture2D::AutoSuspendSlots(std::uint32_t mask)
{
    if (const auto parent = LockedParent())
        parent->AutoSuspendSlots(mask);
    BaseTexture::AutoSuspendSlots(mask);
}

bool Texture2D::IsInAutoSuspendSlot(std::uint32_t slot) const
{
    const auto parent = LockedParent();
    return parent ? parent->IsInAutoSuspendSlot(slot) : BaseTexture::IsInAutoSuspendSlot(slot);
}

void Texture2D::AutoSuspendSlot(bool on, std::uint32_t slot)
{
    if (const auto parent = LockedParent())
        parent->AutoSuspendSlot(on, slot);
    BaseTexture::AutoSuspendSlot(on, slot);
}

} // namespace Engine
