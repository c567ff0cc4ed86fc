/*
 * Moves the display settings between an XML node and the fields of DisplayBaseParams. Load hands
 * the registered window blocks their children first, keeps the node in storedConfig, then reads
 * its own sections; Save writes the same sections in the same order. A block registered after Load
 * gets its settings from storedConfig in AddWindowParams, so registration may come before or after
 * reading. Blocks are held by weak pointers only, and Load and Save reach them through
 * GetWindowParams, which skips those that have ended.
 */
#include "engine/engine/rendering/DisplayBaseParams.h"

#include <algorithm>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/rendering/IWindowParams.h"

namespace Engine {
namespace {

// Without the key the size stays as it was, which is how the defaults (0 x 0 for the minima, 32768
// x 32768 for the maxima) outlast a configuration that doesn't name them.
void LoadSize(const XML::Node& node, const std::wstring& key, DisplayBaseParams::Size& size)
{
    std::wstring text;
    if (node.GetAttribute(text, key))
        ReadSizeText(text, size.first, size.second);
}

XML::Attribute SizeAttribute(const std::wstring& key, const DisplayBaseParams::Size& size)
{
    return XML::Attribute(key, SizeText(size.first, size.second));
}

// Replaces the list by one entry per child that names a resolution; without such a child the
// list stays as it is. A child without "RESOLUTION" adds nothing.
void LoadSizeList(const XML::Node& node, const std::wstring& childName, std::vector<DisplayBaseParams::Size>& list)
{
    const auto children = node.GetChildren(childName);
    if (children.empty())
        return;
    // From here on the old entries are gone, even if no child turns out readable: a single
    // RES_TO_USE without RESOLUTION leaves resToUse empty instead of at its defaults.
    list.clear();
    for (const XML::Node* child : children) {
        std::wstring text;
        // Made anew for each child, so no side read from one child can carry over into the next.
        DisplayBaseParams::Size size{0, 0};
        if (child->GetAttribute(text, L"RESOLUTION") && ReadSizeText(text, size.first, size.second))
            list.push_back(size);
    }
}

// Follows the rule of LoadSizeList: no child keeps the list, and a child without "FORMAT" adds
// nothing. The text itself isn't checked here; whatever FromString returns for it is appended.
void LoadFormatList(const XML::Node& node, const std::wstring& childName, std::vector<TextureFormat::Enumeration>& list)
{
    const auto children = node.GetChildren(childName);
    if (children.empty())
        return;
    list.clear();
    for (const XML::Node* child : children) {
        std::wstring text;
        if (child->GetAttribute(text, L"FORMAT"))
            list.push_back(TextureFormat::FromString(text));
    }
}

} // namespace

// breakAfter starts as a copy of formatOrder. That works because the header declares formatOrder
// first and members are initialised in declaration order, not in the order written here. Load
// later replaces the two lists independently of each other.
DisplayBaseParams::DisplayBaseParams()
    : formatOrder{TextureFormat::ARGB8_U, TextureFormat::XRGB8_U, TextureFormat::R5G6B5_U, TextureFormat::X1RGB5_U,
                  TextureFormat::BGRA8_U}
    , breakAfter(formatOrder)
    , modeKeys{DisplayModeKey::FORMAT, DisplayModeKey::RESOLUTION, DisplayModeKey::REFRESH_RATE}
    , resToUse{{1024, 768}, {1280, 700}, {1600, 900}, {1680, 1050}, {1920, 1080}, {1920, 1200}}
{
}

DisplayBaseParams::~DisplayBaseParams() = default;

// A second Load works on top of the first: fields whose keys are missing keep the values of the
// earlier call, while storedConfig is replaced as a whole.
void DisplayBaseParams::Load(const XML::Node& node)
{
    for (const auto& block : GetWindowParams()) {
        if (const XML::Node* child = node.GetChild(block->GetName()))
            block->Load(*child);
    }
    // Kept for AddWindowParams, which looks up the child of a block that registers only after this
    // call.
    storedConfig = node;

    if (const XML::Node* mode = node.GetChild(L"ACTUAL_MODE"))
        actualMode.Load(*mode);

    // Each section is optional; without it none of its fields are touched.
    if (const XML::Node* dimensions = node.GetChild(L"DIMENSIONS")) {
        dimensions->GetAttribute(onlyKnownResolutions, L"ONLY_KNOWN_RESOLUTIONS");
        LoadSize(*dimensions, L"MIN_RESOLUTION", minResolution);
        LoadSize(*dimensions, L"MAX_RESOLUTION", maxResolution);
        LoadSize(*dimensions, L"MIN_WINDOWSIZE", minWindowSize);
        LoadSize(*dimensions, L"MAX_WINDOWSIZE", maxWindowSize);
        dimensions->GetAttribute(useResToUse, L"USE_RES_TO_USE");
        dimensions->GetAttribute(useResToAvoid, L"USE_RES_TO_AVOID");
        dimensions->GetAttribute(greaterAsDesktop, L"GREATER_AS_DESKTOP");
        LoadSizeList(*dimensions, L"RES_TO_USE", resToUse);
        LoadSizeList(*dimensions, L"RES_TO_AVOID", resToAvoid);
    }

    if (const XML::Node* format = node.GetChild(L"FORMAT")) {
        LoadFormatList(*format, L"FORMAT_ORDER", formatOrder);
        LoadFormatList(*format, L"BREAK_AFTER", breakAfter);
        std::wstring text;
        if (format->GetAttribute(text, L"FORMAT_DEPTH_STENCIL"))
            depthStencilFormat = TextureFormat::FromString(text);
        format->GetAttribute(useDepthStencil, L"USE_DEPTH_STENCIL");
    }

    if (const XML::Node* renderer = node.GetChild(L"RENDERER")) {
        renderer->GetAttribute(saveFxCache, L"SAVE_FXCACHE");
        renderer->GetAttribute(loadFxCache, L"LOAD_FXCACHE");
        renderer->GetAttribute(fxCacheDir, L"FXCACHE_DIR");
    }
}

// Only what Load reads is written. The confirmation settings, limitWindowToDesktop, modeKeys,
// desktopSize, previousMode and windowTitle appear in neither method, so they don't survive a
// restart through the configuration. storedConfig isn't refreshed either: a block registered after
// a Save still loads what the last Load brought.
void DisplayBaseParams::Save(XML::Node& node) const
{
    for (const auto& block : GetWindowParams()) {
        // The child is named after the block, the same name Load and AddWindowParams search for;
        // two blocks therefore need different names to keep their settings apart.
        XML::Node child(block->GetName());
        block->Save(child);
        node.AddChild(std::move(child));
    }

    XML::Node mode(L"ACTUAL_MODE");
    actualMode.Save(mode);
    node.AddChild(std::move(mode));

    XML::Node dimensions(L"DIMENSIONS");
    dimensions.AddAttribute(SizeAttribute(L"MIN_WINDOWSIZE", minWindowSize));
    dimensions.AddAttribute(SizeAttribute(L"MAX_WINDOWSIZE", maxWindowSize));
    dimensions.AddAttribute(SizeAttribute(L"MIN_RESOLUTION", minResolution));
    dimensions.AddAttribute(SizeAttribute(L"MAX_RESOLUTION", maxResolution));
    dimensions.AddAttribute(XML::Attribute(L"ONLY_KNOWN_RESOLUTIONS", onlyKnownResolutions));
    dimensions.AddAttribute(XML::Attribute(L"USE_RES_TO_USE", useResToUse));
    dimensions.AddAttribute(XML::Attribute(L"USE_RES_TO_AVOID", useResToAvoid));
    dimensions.AddAttribute(XML::Attribute(L"GREATER_AS_DESKTOP", greaterAsDesktop));
    // One child per size, in list order, so Load rebuilds the same order. An empty list writes no
    // child, which Load reads as "keep the list".
    for (const Size& size : resToUse) {
        XML::Node child(L"RES_TO_USE");
        child.AddAttribute(SizeAttribute(L"RESOLUTION", size));
        dimensions.AddChild(std::move(child));
    }
    for (const Size& size : resToAvoid) {
        XML::Node child(L"RES_TO_AVOID");
        child.AddAttribute(SizeAttribute(L"RESOLUTION", size));
        dimensions.AddChild(std::move(child));
    }
    node.AddChild(std::move(dimensions));

    XML::Node format(L"FORMAT");
    for (const auto value : formatOrder) {
        XML::Node child(L"FORMAT_ORDER");
        child.AddAttribute(XML::Attribute(L"FORMAT", TextureFormat::ToString(value)));
        format.AddChild(std::move(child));
    }
    // Saved on its own although it begins as a copy of formatOrder, since a configuration can set
    // either list alone.
    for (const auto value : breakAfter) {
        XML::Node child(L"BREAK_AFTER");
        child.AddAttribute(XML::Attribute(L"FORMAT", TextureFormat::ToString(value)));
        format.AddChild(std::move(child));
    }
    format.AddAttribute(XML::Attribute(L"FORMAT_DEPTH_STENCIL", TextureFormat::ToString(depthStencilFormat)));
    format.AddAttribute(XML::Attribute(L"USE_DEPTH_STENCIL", useDepthStencil));
    node.AddChild(std::move(format));

    XML::Node renderer(L"RENDERER");
    renderer.AddAttribute(XML::Attribute(L"SAVE_FXCACHE", saveFxCache));
    renderer.AddAttribute(XML::Attribute(L"LOAD_FXCACHE", loadFxCache));
    renderer.AddAttribute(XML::Attribute(L"FXCACHE_DIR", fxCacheDir));
    node.AddChild(std::move(renderer));
}

void DisplayBaseParams::AddWindowParams(const std::shared_ptr<IWindowParams>& block)
{
    if (!block)
        return;
    // Clears out ended blocks on each registration, so windows that come and go don't make the
    // list grow. The same live block added twice is listed twice.
    std::erase_if(windowParams, [](const std::weak_ptr<IWindowParams>& entry) { return entry.expired(); });
    windowParams.push_back(block);
    // Before the first Load storedConfig has no such child, and the block keeps its own values
    // until Load reaches it.
    if (const XML::Node* child = storedConfig.GetChild(block->GetName()))
        block->Load(*child);
}

void DisplayBaseParams::RemoveWindowParams(const IWindowParams* block)
{
    // An ended block's address may have been reused; expired entries go as well.
    std::erase_if(windowParams, [block](const std::weak_ptr<IWindowParams>& entry) {
        // Locking once both tests for life and keeps the block alive during the comparison. With a
        // null argument no registered live block matches, and only expired entries go.
        const std::shared_ptr<IWindowParams> live = entry.lock();
        return !live || live.get() == block;
    });
}

// Returns owning pointers in a separate list: no block can end while Load or Save works on it, and
// a block registered or removed meanwhile doesn't disturb their loops.
std::vector<std::shared_ptr<IWindowParams>> DisplayBaseParams::GetWindowParams() const
{
    std::vector<std::shared_ptr<IWindowParams>> blocks;
    blocks.reserve(windowParams.size());
    for (const auto& entry : windowParams) {
        // Test and use are one step here; asking expired() first would leave a gap in which the
        // block could end.
        if (std::shared_ptr<IWindowParams> block = entry.lock())
            blocks.push_back(std::move(block));
    }
    return blocks;
}

} // namespace Engine
