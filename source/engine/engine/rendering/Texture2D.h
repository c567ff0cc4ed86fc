#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/rendering/BaseTexture.h"
#include "engine/engine/rendering/LockFlags.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/TextureAlphaTreatment.h"
#include "engine/engine/rendering/TextureCreateResult.h"
#include "engine/engine/rendering/TextureCreationSource.h"
#include "engine/engine/rendering/TextureFilter.h"

namespace Engine {

struct DecodedImage;
class File;
class FileBuffer;
struct TextureLoadParams;
namespace XML {
class Node;
}

// The engine's 2D texture: what its device texture holds (rectangles, sizes, format), the link
// to a parent for texture parts, and CPU access to its pixels as four floats whatever the device
// format.
//
// Pixels live in the texture's data holder: the texture itself, or for a part that shares its
// parent's data (no CUT) the parent's holder. Every pixel operation works on the holder, with
// the holder's lock state, and fails while the holder is not created. Lock, Unlock and
// ReadPixel of one holder are serialised by its pixel lock; GetPixel, SetPixel and Fill run
// under the caller's Lock. Nested locks of the same rectangle only count.
//
// A texture comes from a description node, an image file, a rectangle of a parent texture or
// a description filled in by code. Each way records what it needs to be repeated, so that
// RecreateFromSource builds the texture again when it is resumed, when the device comes back
// or, for a language-dependent description, when the language changes. A texture that is
// suspended when its description is complete counts as created but gets its device data only
// when it is resumed. One texture is created by one thread at a time.
class Texture2D : public BaseTexture {
public:
    using Color = cml::vector4f;
    using Rect = RECTANGLE<std::int32_t>;

    explicit Texture2D(IRenderer* renderer);
    // The rectangles, sizes, scale, power-of-two flag, parent and cut flag of the source, and
    // its suspension settings; the info starts from its defaults and nothing is locked.
    Texture2D(const Texture2D& other);
    ~Texture2D() override;

    // From a description node naming an image file (a "FILE" child, else "FILE_NAME", else
    // "FILE_NAME_COMPRESSED"): the header is read first and fixes the loaded size under the
    // load parameters, then the image is decoded at that size.
    TextureCreateResult CreateFromNode(const XML::Node& node, const TextureLoadParams& loadParams);
    // The node path in two steps, so that a loader of many textures can read their files and
    // decode their pictures on other threads meanwhile. BeginCreateFromNode reads the file and
    // its header as
    // CreateFromNode does and hands out the picture still to decode (at the size and with the
    // filter given; none when the file failed). FinishCreateFromNode, on the thread that
    // creates the texture, takes the picture decoded by the caller, else decodes it itself
    // (unless the texture is suspended); then it creates the device data and writes the log
    // lines CreateFromNode writes. A suspended texture given its decoded picture reports a
    // picture that does not decode as an unsuspended one would, and otherwise keeps the picture
    // for its first resume, which then only creates the device data. Between the two steps the
    // texture is touched by nobody else; Finish takes the same node again.
    struct PictureToDecode {
        std::shared_ptr<FileBuffer> bytes;
        cml::vector2i size{0, 0};
        TextureFilter::Enumeration filter = TextureFilter::TRIANGLE;
    };
    struct NodeCreation {
        TextureCreateResult result;
        // Set unless the file failed or the texture is suspended with a picture it would not
        // keep for its first use.
        std::optional<PictureToDecode> picture;
        // The texture was suspended when its description was read.
        bool suspended = false;
        enum class Failure { NONE, NOT_OPENED, NOT_READ } failure = Failure::NONE;
    };
    // The description's file, read whole, or with a head size only its first bytes when the
    // file is larger (a picture whose header is all a suspended texture reads; the rest is read
    // when the picture is wanted after all); safe on any thread (the file systems' searches are).
    struct DescribedFile {
        std::wstring fileName;
        std::shared_ptr<FileBuffer> bytes;
        NodeCreation::Failure failure = NodeCreation::Failure::NONE;
        bool whole = true;
    };
    static DescribedFile ReadDescribedFile(const XML::Node& node, std::uint32_t headSize = 0);
    NodeCreation BeginCreateFromNode(const XML::Node& node, const TextureLoadParams& loadParams);
    // With the file read already.
    NodeCreation BeginCreateFromNode(const XML::Node& node, const TextureLoadParams& loadParams, DescribedFile file);
    TextureCreateResult FinishCreateFromNode(const XML::Node& node, NodeCreation creation,
                                             const DecodedImage* decoded);
    // The picture as the texture asks it decoded; what DecodeImage gives for it.
    static DecodedImage Decode(PictureToDecode picture);
    // From an opened image file; the texture info keeps what the caller put there.
    TextureCreateResult CreateFromFile(File& file, const TextureLoadParams& loadParams);
    // A rectangle of the parent ("TEX_RECT" in the parent's image-file pixels): a view onto the
    // parent's data, or with "CUT" a copy in a device texture of its own.
    TextureCreateResult CreatePartFromTexture(const XML::Node& node, std::shared_ptr<Texture2D> parent);
    // An empty texture of the info's size and format.
    TextureCreateResult CreateFromUserEingabe(Texture2DInfo info);
    // Repeats the last creation, keeping the description; a node is read again with the base
    // load parameters. False for a texture never created.
    bool RecreateFromSource();
    // Forgets the parent, the scale, the locks, the part and animation flags and the language
    // dependence; the info and the rectangles stay.
    virtual void ResetDescription();

    // "CUT", "POW2", the default animation, a part's "TEX_RECT" in image-file pixels,
    // "FILE_INFO", the file, and the alpha treatment; only what differs from a new texture.
    void Save(XML::Node& node) const override;
    // The suspension and alpha treatment keys, "CUT", "POW2", the used rectangle ("TEX_RECT",
    // else the node's own edges) in image-file pixels, "FILE_INFO", the default animation and
    // "DEPENDS_ON_LANGUAGE". False when the node has no "NAME".
    bool Load(const XML::Node& node) override;
    // The used rectangle, and the full one: given, or when empty the used size (each side raised
    // to the next power of two with POW2). The info's size becomes the used size.
    void SetTextureRect(const Rect& used, const Rect& full);
    // Slot of the language-changed signal: creates the texture again. Returns 0.
    int OnLanguageChanged(const std::wstring& language);

    // A part lives with its parent: its auto-suspend settings are read from the parent and
    // written to the parent first.
    void SetAutoSuspend(bool on) override;
    bool IsAutoSuspend() const override;
    std::uint32_t GetAutoSuspendSlots() const override;
    void AutoSuspendSlots(std::uint32_t mask) override;
    bool IsInAutoSuspendSlot(std::uint32_t slot) const override;
    void AutoSuspendSlot(bool on, std::uint32_t slot) override;

    TextureCreationSource::Enumeration GetCreationSource() const { return m_creationSource; }
    // True while RecreateFromSource runs.
    bool IsResuming() const { return m_resuming; }
    bool GetCreateDefaultAnimation() const { return m_createDefaultAnimation; }
    const std::wstring& GetDefaultAnimationName() const { return m_defaultAnimationName; }
    bool IsLanguageDependent() const { return m_languageConnected; }
    // A texture loaded suspended may hold its picture, decoded by its list's loader, for its
    // first resume. Releasing it frees that memory for a texture that may never be drawn (a
    // tile set not in use); its first resume then reads and decodes the file again.
    bool HasKeptPicture() const;
    void ReleaseKeptPicture();
    // A suspended texture made from its description that is about to be drawn (a picture the
    // player chose) reads and decodes its picture now on another thread, whatever its size,
    // for its first resume; a picture that fails there is read again at that resume, which
    // reports it. Nothing for any other texture.
    void DecodeAhead();

    Texture2DInfo& GetTextureInfo() override { return m_info; }
    const Texture2DInfo& GetTextureInfo() const { return m_info; }

    // Maps the rectangle of a level for CPU access. The first lock resumes the holder, and the
    // holder is not suspended while it is locked; a lock of a locked holder succeeds only with
    // the same rectangle, flags and level, and counts.
    bool Lock(const Rect& rect, LockFlags::Enumeration flags, std::int16_t level);
    // The last matching Unlock ends the mapping; false for another level or an unlocked holder.
    bool Unlock(std::int16_t level);
    // (x, y) from the locked rectangle's top-left corner; false while not locked.
    bool GetPixel(Color& color, std::uint32_t x, std::uint32_t y) const;
    bool SetPixel(const Color& color, std::uint32_t x, std::uint32_t y);
    // One pixel of level 0 in texture pixels, without the caller holding a lock; false while the
    // holder is locked.
    bool ReadPixel(Color& color, std::uint32_t x, std::uint32_t y);
    enum class ResidentRead { Read, NotRead, Suspended };
    // ReadPixel without resuming: a suspended holder answers Suspended and reads nothing; a read
    // counts as a use against idle suspension. For threads that must not wait for the graphics
    // device.
    ResidentRead ReadResidentPixel(Color& color, std::uint32_t x, std::uint32_t y);
    // Every locked pixel.
    bool Fill(const Color& color);
    // Locks the rectangle itself; false when the holder is locked already.
    bool FillRect(const Color& color, const Rect& rect, std::int16_t level);
    // Copies the source's pixels of one rectangle into this texture's other one of the same size.
    bool CopyColorFrom(const Rect& sourceRect, const Rect& destinationRect, std::int16_t level,
                       const std::weak_ptr<Texture2D>& source);
    // Transparent pixels of the used rectangle take the record's transparent colour, then the
    // average colour of their opaque neighbours; both keep alpha 0.
    void ApplyAlphaTreatment(const TextureAlphaTreatment& treatment);
    // The rectangle drawing code addresses the texture's pixels with: the used rectangle of the
    // top-most ancestor it shares data with, or of a cut part (its full one with POW2).
    const Rect& GetDrawRect() const;
    // Turns pixel coordinates of the draw rectangle into texture coordinates: the reciprocal
    // size of that rectangle's texture (0 for an empty side).
    cml::vector2f GetPixelToUVScale() const;
    // The rectangle's pixels as bytes R, G, B, A (rows top first), read under a lock of level 0.
    virtual bool GetPixelData(std::shared_ptr<FileBuffer>& pixels, const Rect& rect);

    const Rect& GetUsedRect() const { return m_usedRect; }
    const Rect& GetFullRect() const { return m_fullRect; }
    const cml::vector2i& GetUsedSize() const { return m_usedSize; }
    const cml::vector2i& GetFullSize() const { return m_fullSize; }
    // 1 / width and 1 / height of the used and the full size; 0 for an empty side.
    const cml::vector2f& GetUsedSizeReciprocal() const { return m_usedSizeReciprocal; }
    const cml::vector2f& GetFullSizeReciprocal() const { return m_fullSizeReciprocal; }
    // Loaded size / image file size.
    const cml::vector2f& GetScale() const { return m_scale; }
    bool IsPow2() const { return m_pow2; }
    const std::shared_ptr<Texture2D>& GetParent() const { return m_parent; }
    // A part that holds its own copy of its rectangle.
    bool IsCut() const { return m_cut; }
    std::int32_t GetLockCount() const { return m_lockCount.load(std::memory_order_acquire); }
    std::uint32_t GetLockedWidth() const { return m_lockedWidth; }
    std::uint32_t GetLockedHeight() const { return m_lockedHeight; }
    const TextureAlphaTreatment& GetAlphaTreatment() const { return m_alphaTreatment; }

protected:
    // The back-end half. lockImpl and unlockImpl run under the holder's pixel lock, lockImpl
    // at the first lock and unlockImpl at the last unlock; lockImpl maps the rectangle of the
    // level, unlockImpl publishes what was written.
    virtual bool lockImpl(const Rect& rect, LockFlags::Enumeration flags, std::int16_t level) = 0;
    virtual bool unlockImpl(std::int16_t level) = 0;
    // One pixel of level 0 by a temporary one-pixel lock; the texture is not locked.
    virtual bool readPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) = 0;
    virtual bool writePixelImpl(const Color& color, std::uint32_t x, std::uint32_t y) = 0;
    // Relative to the locked rectangle: false at or beyond the locked width or height, or for a
    // format the back-end cannot convert.
    virtual bool getPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) const = 0;
    virtual bool setPixelImpl(const Color& color, std::uint32_t x, std::uint32_t y) = 0;
    // Row y of the locked rectangle as `width` pixels of R, G, B, A bytes, exactly as getPixelImpl
    // would give them (transparent black where it gives nothing); false for a format the back-end
    // has no row path for, which is then read pixel by pixel.
    virtual bool getPixelRowImpl(std::uint8_t* rgba, std::uint32_t y, std::uint32_t width) const;
    // The back-end half of creation; each sets the created flag on success. A part: the parent
    // is set and the used rectangle is the one within the parent; make a device texture of the
    // part's size holding those pixels.
    virtual bool createPartFromTextureImpl(const XML::Node& node) = 0;
    // A device texture from the decoded pixels and the texture info.
    virtual bool createFromNodeImpl(const XML::Node& node, const DecodedImage& image) = 0;
    // An empty device texture of the info's size, format, usage, CPU access and bind flags.
    virtual bool createFromUserEingabeImpl() = 0;
    virtual bool createFromFileImpl(const DecodedImage& image) = 0;

    bool IsInUse() const override { return GetLockCount() > 0; }

    // The texture that holds the pixels; null while a texture on the way is not created.
    Texture2D* GetDataHolder();
    const Texture2D* GetDataHolder() const;

    Rect m_usedRect{0, 0, 0, 0};
    Rect m_fullRect{0, 0, 0, 0};
    cml::vector2i m_usedSize{0, 0};
    cml::vector2i m_fullSize{0, 0};
    cml::vector2f m_usedSizeReciprocal{0.0f, 0.0f};
    cml::vector2f m_fullSizeReciprocal{0.0f, 0.0f};
    cml::vector2f m_scale{1.0f, 1.0f};
    Texture2DInfo m_info;
    bool m_pow2 = false;
    std::shared_ptr<Texture2D> m_parent;
    bool m_cut = false;
    TextureAlphaTreatment m_alphaTreatment;
    bool m_createDefaultAnimation = false;
    std::wstring m_defaultAnimationName;

private:
    void AverageTransparentPixels();
    // The used rectangle from "TEX_RECT" (else the node's edges) in image-file pixels, times
    // the scale.
    void LoadUsedRect(const XML::Node& node);
    // Connects OnLanguageChanged to the language manager's signal, once.
    void ConnectLanguage();
    void DisconnectLanguage();
    // The result's animation fields as the node and part paths give them.
    void FillAnimation(TextureCreateResult& result) const;
    // After a creation of device data: render targets are never suspended.
    void KeepRenderTargetAlive();
    // The common end of the node and file paths: a suspended texture only counts as created;
    // otherwise the image is decoded at the texture's size and handed to createDevice.
    // Defined and used in the creation unit only.
    template <class CreateDevice>
    bool CreateFromImageFile(const wchar_t* method, std::shared_ptr<FileBuffer>& bytes,
                             const std::wstring& fileName, CreateDevice createDevice);
    // The suspended end of both paths: the texture counts as created.
    bool CreateSuspended(const wchar_t* method, const std::wstring& fileName);
    // The rest after the decode: device data, alpha treatment and log lines.
    template <class CreateDevice>
    bool CreateFromDecodedImage(const wchar_t* method, const DecodedImage& image, const std::wstring& fileName,
                                CreateDevice createDevice);
    // The parent, read apart from a creation on another thread.
    std::shared_ptr<Texture2D> LockedParent() const;

    TextureCreationSource::Enumeration m_creationSource = TextureCreationSource::NONE;
    // The description the texture was made from (node and part paths); empty otherwise.
    std::unique_ptr<XML::Node> m_keptNode;
    // The picture of a texture loaded suspended, decoded by its list's loader, for its first
    // resume. Written before the texture is handed out; taken under the suspension lock.
    std::unique_ptr<DecodedImage> m_keptPicture;
    // The picture DecodeAhead is decoding; taken like the kept picture.
    struct PictureAhead;
    std::shared_ptr<PictureAhead> m_pictureAhead;
    bool m_resuming = false;
    bool m_languageConnected = false;
    // A part's rectangle as its description gave it, in image-file pixels.
    Rect m_fileRect{0, 0, 0, 0};

    // Read without the pixel lock only to decide whether a first lock has to resume the holder,
    // and by a suspension, which a first lock keeps out with the suspension lock.
    std::atomic<std::int32_t> m_lockCount{0};
    Rect m_lockedRect{0, 0, 0, 0};
    std::int16_t m_lockedLevel = 0;
    LockFlags::Enumeration m_lockFlags = LockFlags::NONE;
    std::uint32_t m_lockedWidth = 0;
    std::uint32_t m_lockedHeight = 0;
    mutable std::recursive_mutex m_pixelLock;
};

} // namespace Engine
