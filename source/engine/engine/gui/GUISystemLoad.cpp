// GUI files, the template tables, the window factory and the GUI system's frame update.

#include "engine/engine/gui/GUISystem.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUICheckBoxButton.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUIFFD.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUIProgressbar.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIToolTip.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"
#include "engine/engine/gui/internal/GUIWindowNameIndex.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "platform/kernel/ProgramStates.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUISystem", L"GUI");

void Info(const std::wstring& message)
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L3))
        Log(s_log, LogSeverity::INFO, LogLevel::L3).Get() << L"Engine::GUISystem::Load" << message;
}

void Warn(const std::wstring& message)
{
    if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get() << L"Engine::GUISystem::Load" << message;
}

// The levels of the window's tree: 1 for a window without sub-windows.
std::uint32_t Height(const GUIWindow& window)
{
    std::uint32_t below = 0;
    for (const GUIWindow::Ptr& child : window.GetSubWindows())
        below = std::max(below, Height(*child));
    return below + 1;
}

// Whether the window's tree, attached below the parent, stays within the levels the update
// and the drawing walk.
bool FitsBelow(const GUIWindow& parent, const GUIWindow& window)
{
    std::uint32_t level = 0;
    for (const GUIWindow* at = &parent; at != nullptr && level <= GUIWindow::kMaxNesting; at = at->GetParent())
        ++level;
    return level + Height(window) <= GUIWindow::kMaxNesting;
}

void Error(const std::wstring& message)
{
    if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << L"Engine::GUISystem::Load" << message;
}

// The file a "GUI_FILE" child names, as the file systems match it: case and the kind of
// separator do not count.
std::wstring ChainName(const XML::Node& file)
{
    std::wstring name;
    for (const wchar_t* key : {L"FILE_NAME", L"FILENAME", L"NAME", L"FILE"}) {
        if (file.GetAttribute(name, key))
            break;
    }
    for (wchar_t& c : name)
        c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
    return name;
}

// False once the load has made as much as it may: templates are then ignored and windows
// skipped. The first refusal of a load is logged.
bool MayBuild()
{
    if (!GUIWindowBuild::Exhausted())
        return true;
    if (GUIWindowBuild::ReportExhausted() && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
            << L"Engine::GUISystem::Load" << L": too many windows and copies for one load, further ones skipped";
    return false;
}

// Each file that a child names ("FILE_NAME", "NAME", ...), read as a node tree; a file that
// cannot be read is skipped.
template <class Use>
void ForEachListFile(const XML::Node& node, const wchar_t* key, Use use)
{
    for (const XML::Node* file : node.GetChildren(key)) {
        XML::Node tree;
        if (XML::NodeFile::LoadDescribed(tree, *file))
            use(tree);
    }
}

} // namespace

template <class T>
std::shared_ptr<T> GUISystem::TemplateTables<T>::Find(const std::wstring& name) const
{
    for (const TemplateMap<T>* table : {&temporary, &permanent}) {
        if (const auto found = table->find(name); found != table->end())
            return found->second;
    }
    return nullptr;
}

namespace {

// One list of a template block: each entry with a "NAME" stored under it, a copy of the
// "PREFAB" template of its kind (read again from the entry) or made from the entry alone.
template <class T, class Tables, class Copy, class Make>
void LoadTemplateList(const XML::Node& block, const wchar_t* listKey, const wchar_t* entryKey, const Tables& tables,
                      GUISystem::TemplateMap<T>& target, Copy copy, Make make)
{
    const XML::Node* list = block.GetChild(listKey);
    if (list == nullptr)
        return;
    for (const XML::Node* entry : list->GetChildren(entryKey)) {
        std::wstring name;
        if (!entry->GetAttribute(name, L"NAME"))
            continue;
        std::shared_ptr<T> pattern;
        if (std::wstring prefab; entry->GetAttribute(prefab, L"PREFAB"))
            pattern = tables.Find(prefab);
        if (pattern && !MayBuild())
            pattern.reset();
        if (pattern)
            GUIWindowBuild::Charge(GUIWindowBuild::CopyCost(*pattern));
        target[name] = pattern ? copy(*pattern, *entry) : make(*entry);
    }
}

// Goals and tool-tip parameters: made from the node for no window, or copied and read again.
template <class T>
std::shared_ptr<T> CopyBlock(const T& pattern, const XML::Node& node)
{
    auto copy = std::make_shared<T>(pattern);
    copy->Load(node);
    return copy;
}

template <class T>
std::shared_ptr<T> MakeBlock(const XML::Node& node)
{
    return std::make_shared<T>(node, nullptr);
}

} // namespace

GUISystem::~GUISystem()
{
    // The lost slots use the window pointers below: no window may reach them from here on.
    disconnect_all();
    m_focusWindow.reset();
    m_inputWindow.reset();
    m_hotWindow.reset();
    // Windows that others still hold must not point at a system that is gone.
    for (const WindowPtr& window : m_windows)
        window->DetachGUISystem(this);
    for (const TemplateMap<GUIWindow>* table : {&m_windowTemplates.temporary, &m_windowTemplates.permanent}) {
        for (const auto& [name, window] : *table) {
            if (window)
                window->DetachGUISystem(this);
        }
    }
    // Tool tips held elsewhere (not in a tree of this system) would leave the set on their own
    // destruction, by then through a dangling pointer. Each detaching removes it from the set.
    std::vector<GUIToolTip*> toolTips;
    {
        const std::lock_guard lock(m_toolTipLock);
        toolTips = m_toolTips;
    }
    for (GUIToolTip* toolTip : toolTips)
        toolTip->DetachGUISystem(this);
}

LogOutput& GUISystem::LogFile() { return s_log.LogFile(); }

const std::wstring& GUISystem::LogCategory()
{
    static const std::wstring s_category(s_log.Category());
    return s_category;
}

TextureManager* GUISystem::GetTextureManager() const
{
    if (const std::shared_ptr<TextureManager> own = m_params.GetTextureManager())
        return own.get();
    IRenderer* renderer = MyEngine::Instance().GetRenderer();
    if (renderer == nullptr)
        throw error(L"No Texturemanager assigned");
    return renderer->GetTextureManager();
}

void GUISystem::Load(const XML::Node& node)
{
    const FrameLock lock(*this);
    const LoadingScope loading(*this);
    // Windows, templates and their copies made by this file and the files it names share one
    // budget.
    const GUIWindowBuild::LoadScope build;
    struct Depth {
        GUISystem& system;
        explicit Depth(GUISystem& owner)
            : system(owner)
        {
            if (system.m_loadDepth++ == 0) {
                system.m_guiFilesRead = 0;
                system.m_guiFilesReported = false;
            }
        }
        ~Depth() { --system.m_loadDepth; }
    } depth(*this);

    if (const XML::Node* settings = node.GetChild(L"GUISYSTEMPROPERTY"))
        m_params.Load(*settings);
    for (const wchar_t* key : {L"TEXTURE_FILE", L"TEXTURES_FILE"}) {
        ForEachListFile(node, key, [this](const XML::Node& list) {
            TextureManagerAccess::Get().Load(*GetTextureManager(), list, GetAnimationManager());
        });
    }
    for (const wchar_t* key : {L"ANIMATION_FILE", L"ANIMATIONS_FILE"})
        ForEachListFile(node, key, [this](const XML::Node& list) { GetAnimationManager()->Load(list); });
    for (const wchar_t* key : {L"ANIMATEDMESH_FILE", L"ANIMATEDMESHES_FILE"})
        ForEachListFile(node, key, [this](const XML::Node& list) { GetAnimatedMeshManager()->Load(list); });
    LoadGUIFiles(node);

    // A file sees its own temporary templates and the permanent ones, never those of the file
    // before.
    ClearTemporaryTemplates();
    if (const XML::Node* block = node.GetChild(L"TEMPORARY_PREFAB"))
        LoadTemplateBlock(*block, true);
    if (const XML::Node* block = node.GetChild(L"PREFAB"))
        LoadTemplateBlock(*block, false);

    Info(L": Loading Windows!");
    const std::vector<const XML::Node*> roots = node.GetChildren(L"WINDOW");
    // Made at the first "ADD_THIS_TO" of this file.
    std::optional<GUIWindowNameIndex> names;
    for (const XML::Node* root : roots) {
        if (!MayBuild())
            break;
        WindowPtr window = CreateWindowFromNode(*root, this, nullptr);
        WindowPtr parent;
        if (std::wstring path; root->GetAttribute(path, L"ADD_THIS_TO")) {
            if (!names)
                names.emplace(GetWindows());
            // A path's later parts may search a subtree: that work is paid from the budget.
            parent = GUIWindowBuild::ChargeSearch([&names, &path] { return names->Find(path); });
            if (parent && !FitsBelow(*parent, *window)) {
                Warn(L": WINDOW " + window->GetName() + L" would nest deeper than " +
                     std::to_wstring(GUIWindow::kMaxNesting) + L" levels below ADD_THIS_TO " + path +
                     L", added as a top-level window");
                parent.reset();
            }
        }
        // The parent's child lock guards the adding; the list lock stays free, since the
        // parent's redraw slots may search the windows.
        if (parent && parent->AddSubWindow(window)) {
            if (names)
                names->AddAttached(window);
            continue;
        }
        {
            const RWLock::Hold held = m_windowsLock.LockExclusive();
            m_windows.push_back(window);
            // The new windows take their place by EBENE.
            m_resortRequested = true;
            m_windowsLock.Unlock(held);
        }
        CountAddedWindow();
        if (names)
            names->AddTopLevel(window);
    }
    SortWindows();
    // The new windows may lie under the cursor.
    SetFocusCheckPending();
    Info(L" " + std::to_wstring(roots.size()) + L" Windows loaded!");
    ConnectSharedFFDMatrix();
}

void GUISystem::LoadGUIFiles(const XML::Node& node)
{
    for (const XML::Node* file : node.GetChildren(L"GUI_FILE")) {
        const std::wstring name = ChainName(*file);
        if (std::find(m_guiFileChain.begin(), m_guiFileChain.end(), name) != m_guiFileChain.end()) {
            // A file that names itself, or a ring of files, would read on until the stack ends.
            Error(L": GUI_FILE " + name + L" is already being loaded, skipped");
            continue;
        }
        if (m_guiFileChain.size() >= kMaxGUIFileNesting) {
            Error(L": GUI_FILE " + name + L" nests deeper than " + std::to_wstring(kMaxGUIFileNesting) +
                  L" files, skipped");
            continue;
        }
        if (m_guiFilesRead >= kMaxGUIFiles) {
            // Files naming many others that name many others again would multiply.
            if (!std::exchange(m_guiFilesReported, true))
                Error(L": more than " + std::to_wstring(kMaxGUIFiles) + L" GUI_FILE files for one load, further ones skipped");
            continue;
        }
        ++m_guiFilesRead;
        XML::Node tree;
        if (!XML::NodeFile::LoadDescribed(tree, *file))
            continue;
        m_guiFileChain.push_back(name);
        struct Pop {
            std::vector<std::wstring>& chain;
            ~Pop() { chain.pop_back(); }
        } pop{m_guiFileChain};
        Load(tree);
    }
}

void GUISystem::ClearTemporaryTemplates()
{
    m_windowTemplates.temporary.clear();
    m_textureGoalTemplates.temporary.clear();
    m_shapeGoalTemplates.temporary.clear();
    m_optionGoalTemplates.temporary.clear();
    m_animGoalTemplates.temporary.clear();
    m_textTemplates.temporary.clear();
    m_ffdTemplates.temporary.clear();
    m_toolTipTemplates.temporary.clear();
    m_animatorTemplates.temporary.clear();
}

void GUISystem::LoadTemplateBlock(const XML::Node& block, bool temporary)
{
    const std::wstring key = temporary ? L"TEMPORARY_PREFAB" : L"PREFAB";
    Info(L": Loading " + key);
    const auto into = [temporary](auto& tables) -> auto& { return temporary ? tables.temporary : tables.permanent; };

    LoadTemplateList<GUITexturesGoal>(block, L"TEXTURE_GOALS", L"TEXTURE_GOAL", m_textureGoalTemplates,
                                      into(m_textureGoalTemplates), CopyBlock<GUITexturesGoal>,
                                      MakeBlock<GUITexturesGoal>);
    LoadTemplateList<GUIShapeGoal>(block, L"SHAPE_GOALS", L"SHAPE_GOAL", m_shapeGoalTemplates,
                                   into(m_shapeGoalTemplates), CopyBlock<GUIShapeGoal>, MakeBlock<GUIShapeGoal>);
    LoadTemplateList<GUIOptionsGoal>(block, L"OPTION_GOALS", L"OPTION_GOAL", m_optionGoalTemplates,
                                     into(m_optionGoalTemplates), CopyBlock<GUIOptionsGoal>, MakeBlock<GUIOptionsGoal>);
    LoadTemplateList<GUIAnimGoal>(block, L"ANIM_GOALS", L"ANIM_GOAL", m_animGoalTemplates, into(m_animGoalTemplates),
                                  CopyBlock<GUIAnimGoal>, MakeBlock<GUIAnimGoal>);
    LoadTemplateList<GUIToolTippParam>(block, L"TOOLTIP_PARAMS", L"TOOLTIP_PARAM", m_toolTipTemplates,
                                       into(m_toolTipTemplates), CopyBlock<GUIToolTippParam>,
                                       MakeBlock<GUIToolTippParam>);
    LoadTemplateList<GUIFFD>(block, L"FFD_PARAMS", L"FFD_PARAM", m_ffdTemplates, into(m_ffdTemplates),
                             CopyBlock<GUIFFD>, [](const XML::Node& node) {
                                 auto ffd = std::make_shared<GUIFFD>();
                                 ffd->Load(node);
                                 return ffd;
                             });
    LoadTemplateList<GUIText>(block, L"TEXT_PARAMS", L"TEXT_PARAM", m_textTemplates, into(m_textTemplates),
                              CopyBlock<GUIText>, [](const XML::Node& node) {
                                  auto text = std::make_shared<GUIText>(nullptr);
                                  text->Load(node);
                                  return text;
                              });
    LoadTemplateList<GUIWindowAnimator>(
        block, L"ANIMATORS", L"ANIMATOR", m_animatorTemplates, into(m_animatorTemplates),
        [](const GUIWindowAnimator& pattern, const XML::Node& node) {
            std::shared_ptr<GUIWindowAnimator> copy = pattern.Clone();
            copy->Load(node);
            return copy;
        },
        [](const XML::Node& node) { return GUIWindowAnimator::CreateFromNode(node); });

    const std::vector<const XML::Node*> windows = block.GetChildren(L"WINDOW");
    TemplateMap<GUIWindow>& windowTable = into(m_windowTemplates);
    for (const XML::Node* child : windows) {
        if (!MayBuild())
            break;
        WindowPtr window = CreateWindowFromNode(*child, this, nullptr);
        windowTable[window->GetName()] = std::move(window);
    }
    Info(L" " + std::to_wstring(windows.size()) + L" " + key + L" loaded!");
}

GUISystem::WindowPtr GUISystem::CreateWindowFromNode(const XML::Node& node, GUISystem* system, GUIWindow* prefabScope)
{
    std::wstring type;
    node.GetAttribute(type, L"TYPE");
    // Types without a class of their own make a plain window.
    std::shared_ptr<GUIWindow> window;
    if (type == L"CHECKBOX")
        window = std::make_shared<GUICheckBoxButton>(system);
    else if (type == L"SLIDER")
        window = std::make_shared<GUISlider>(system);
    else if (type == L"PROGRESSBAR")
        window = std::make_shared<GUIProgressbar>(system);
    else if (type == L"TOOLTIP")
        window = std::make_shared<GUIToolTip>(system);
    else if (type == L"CHOOSEPANEL")
        window = std::make_shared<GUIChoosePanel>(system);
    else if (type == L"PANEL")
        window = std::make_shared<GUIPanel>(system);
    else
        window = std::make_shared<GUIWindow>(system);
    window->SetSharedThis(window);
    window->Load(node, false, prefabScope);
    return window;
}

GUISystem::WindowPtr GUISystem::GetPrefab(const std::wstring& name) const { return m_windowTemplates.Find(name); }
std::shared_ptr<GUITexturesGoal> GUISystem::GetTextureGoalPrefab(const std::wstring& name) const
{
    return m_textureGoalTemplates.Find(name);
}
std::shared_ptr<GUIShapeGoal> GUISystem::GetShapeGoalPrefab(const std::wstring& name) const
{
    return m_shapeGoalTemplates.Find(name);
}
std::shared_ptr<GUIOptionsGoal> GUISystem::GetOptionGoalPrefab(const std::wstring& name) const
{
    return m_optionGoalTemplates.Find(name);
}
std::shared_ptr<GUIAnimGoal> GUISystem::GetAnimGoalPrefab(const std::wstring& name) const
{
    return m_animGoalTemplates.Find(name);
}
std::shared_ptr<GUIText> GUISystem::GetTextParamPrefab(const std::wstring& name) const
{
    return m_textTemplates.Find(name);
}
std::shared_ptr<GUIWindowAnimator> GUISystem::GetAnimatorPrefab(const std::wstring& name) const
{
    return m_animatorTemplates.Find(name);
}
std::shared_ptr<GUIFFD> GUISystem::GetFFDParamPrefab(const std::wstring& name) const { return m_ffdTemplates.Find(name); }
std::shared_ptr<GUIToolTippParam> GUISystem::GetToolTipParamPrefab(const std::wstring& name) const
{
    return m_toolTipTemplates.Find(name);
}

std::vector<GUISystem::WindowPtr> GUISystem::GetWindows() const
{
    const RWLock::Hold held = m_windowsLock.LockShared();
    std::vector<WindowPtr> windows = m_windows;
    m_windowsLock.Unlock(held);
    return windows;
}

void GUISystem::BringToFront(const WindowPtr& window)
{
    const RWLock::Hold held = m_windowsLock.LockExclusive();
    if (const auto found = std::find(m_windows.begin(), m_windows.end(), window); found != m_windows.end()) {
        WindowPtr moved = std::move(*found);
        m_windows.erase(found);
        m_windows.push_back(std::move(moved));
    }
    m_resortRequested = true;
    m_windowsLock.Unlock(held);
}

void GUISystem::SortWindows()
{
    const RWLock::Hold held = m_windowsLock.LockExclusive();
    if (m_resortRequested) {
        m_resortRequested = false;
        // A layer that is no number sorts as 0: NaN would break the order the sort needs.
        const auto layer = [](const WindowPtr& window) {
            const float ebene = window->GetActualState().Options().GetEbene(0);
            return std::isfinite(ebene) ? ebene : 0.0f;
        };
        std::stable_sort(m_windows.begin(), m_windows.end(),
                         [&layer](const WindowPtr& a, const WindowPtr& b) { return layer(a) < layer(b); });
    }
    m_windowsLock.Unlock(held);
}

void GUISystem::Update(const TimeMeasure& timer)
{
    const FrameLock lock(*this);
    // The clock is kept within one period: only the phase matters, and a long run would
    // otherwise lose the fraction to rounding.
    const double dt = timer.GetDelta();
    if (std::isfinite(dt) && dt > 0.0)
        m_blinkClock = std::fmod(m_blinkClock + dt, 0.5);
    const bool phase = m_blinkClock > 0.25;
    // A phase no cursor on screen shows changes nothing.
    if (m_blinkPhase.exchange(phase, std::memory_order_acq_rel) != phase &&
        m_blinkingCursorDrawn.load(std::memory_order_acquire))
        SetGUIChanged(true);

    // The windows update outside the list lock: a slot that brings a window to the front takes
    // it exclusively.
    const RWLock::Hold held = m_windowsLock.LockShared();
    m_updateWalk.assign(m_windows.begin(), m_windows.end());
    m_windowsLock.Unlock(held);
    for (const WindowPtr& window : m_updateWalk)
        window->Update(timer, true);
    m_updateWalk.clear();
    if (GetConstantFocusCheck())
        focusCheck();
    SortWindows();

    // An input script waiting for a window to show (WAIT WINDOW) asks here, where windows change.
    std::string question;
    if (Platform::ProgramStates::Asked(question) && question.starts_with(Platform::ProgramStates::kWindowQuestion)) {
        const std::string name = question.substr(std::char_traits<char>::length(Platform::ProgramStates::kWindowQuestion));
        const WindowPtr window = FindWindow(std::wstring(name.begin(), name.end()));
        Platform::ProgramStates::Answer(question, window && window->IsVisibleInTree(true));
    }
}

} // namespace Engine
