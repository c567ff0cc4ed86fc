/*
 * Loads the localised texts, hands them out by id and passes a variable's change on to the texts
 * that use it. A change arrives from a text's own signal in onTextChanged; for a variable,
 * RefreshAllVariables first goes over the registered texts, and only then do the manager's signals
 * go out. The slots for application parameters all end in SetVariable, so program values are
 * written through the same texts that callers read. Refreshes can nest through these signals, so
 * the refresh stack, pass counter and left-out name are shared by the nested calls and reset only
 * by the outermost one.
 */
#include "engine/engine/text/TextManager.h"

#include <algorithm>
#include <ostream>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/text/LanguageManager.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"TextManager", L"TEXTE");

// A text shown in a warning, cut to a readable length.
std::wstring Excerpt(const std::wstring& text)
{
    constexpr std::size_t kShown = 80;
    // Exactly 80 characters stay whole; 81 come out as 83, because the dots are added after the
    // cut.
    return text.size() <= kShown ? text : text.substr(0, kShown) + L"...";
}

} // namespace

// The error text is built directly instead of through MakeText, so it is neither registered nor
// connected to onTextChanged.
TextManager::TextManager(LanguageManager& languages, ApplicationParams& params)
    : m_languages(languages)
    , m_errorText(std::make_shared<LanguageText>(kErrorTextId, L"ERROR", this))
{
    languages.LanguageChanged.connect(this, &TextManager::onLanguageChanged);
    params.SignalVersionChanged.connect(this, &TextManager::onVersionChanged);
    params.SignalProductNameChanged.connect(this, &TextManager::onProductNameChanged);
    params.SignalSavePathChanged.connect(this, &TextManager::onSavePathChanged);
    // The signal reports only later switches, so the language in force now is read once; texts
    // loaded before a switch start with it.
    m_currentLanguage = languages.GetActiveLanguageName();

    const VersionNumbers& version = params.GetProductVersion();
    // The slots are called by hand for the same reason: they give the variables their first
    // values.
    onVersionChanged(version.major, version.minor, version.build, version.revision);
    onProductNameChanged(params.GetProductName());
    // Set directly, since the slot would also want a save-path mode, which it ignores.
    SetVariable(L"$(APPSAVE_PATH)", params.GetSavePath());
    // The folders never change, so they have no signal.
    SetVariable(L"$(WORKING_DIRECTORY)", params.GetWorkingDirectory());
    SetVariable(L"$(APP_DIRECTORY)", params.GetAppDirectory());
}

TextManager::~TextManager()
{
    // No slot may run on a half-destroyed manager, and a text that someone still holds must not
    // reach back into it.
    disconnect_all();
    for (const ItemPtr& text : GetAll())
        text->m_manager = nullptr;
    // GetAll does not return the error text, so its pointer back is cut separately.
    m_errorText->m_manager = nullptr;
    Clear();
}

void TextManager::Load(const XML::Node& node)
{
    for (const XML::Node* child : node.GetChildren(L"TEXT")) {
        const XML::Attribute* name = child->FindAttribute(L"NAME");
        // An entry without a name cannot be looked up and is skipped without a log line.
        if (name == nullptr)
            continue;
        const std::wstring& id = name->GetText();
        if (const ItemPtr existing = Get(id)) {
            // The object stays the same, so whoever already holds this text gets the added entry
            // too.
            existing->Load(*child);
            if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
                Log(s_log, LogSeverity::DBG, LogLevel::L3).Get()
                    << "Engine::TextManager::Load" << " " << id << " modified existing LanguageText \"";
            continue;
        }
        const auto text = std::make_shared<LanguageText>(*child, m_currentLanguage, this);
        // Connected after construction, so reading the node raises no signal here, and before Add,
        // so a text that can be found by id already reports its changes.
        text->SignalTextChanged.connect(this, &TextManager::onTextChanged);
        Add(text);
        if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
            Log(s_log, LogSeverity::DBG, LogLevel::L4).Get()
                << "Engine::TextManager::Load" << " " << id << " added to LanguageTexte \"";
    }
}

std::shared_ptr<LanguageText> TextManager::GetText(const std::wstring& id)
{
    if (ItemPtr text = Get(id))
        return text;
    if (LanguageText::IsVariableId(id))
        return MakeText(id, LanguageText::kVariableLanguage);
    // One shared object answers for all such ids, and nothing is registered for them. A caller
    // that writes to it changes it for every other holder.
    return m_errorText;
}

std::shared_ptr<LanguageText> TextManager::GetVariable(const std::wstring& name)
{
    if (ItemPtr text = Get(name))
        return text;
    // No check of the name's form here, so the error text is never the fallback.
    return MakeText(name, LanguageText::kVariableLanguage);
}

std::shared_ptr<LanguageText> TextManager::MakeText(const std::wstring& id, const std::wstring& language)
{
    const auto text = std::make_shared<LanguageText>(id, language, this);
    text->SignalTextChanged.connect(this, &TextManager::onTextChanged);
    if (Add(text))
        return text;
    // Another thread registered the id in between.
    ItemPtr registered = Get(id);
    // The text built here is dropped in favour of the registered one; it is returned only if that
    // one has vanished again, which keeps the result from being null.
    return registered ? registered : text;
}

std::wstring TextManager::ReplaceVariables(const std::wstring& source)
{
    std::wstring result = source;
    for (std::size_t replaced = 0;; ++replaced) {
        // Each round searches from the start again, which is how inserted text gets scanned. A
        // "#(" anywhere goes before a "$(", even one further left: in "$(A) #(B)", B is replaced
        // first.
        std::size_t marker = result.find(L"#(");
        if (marker == std::wstring::npos)
            marker = result.find(L"$(");
        if (marker == std::wstring::npos)
            return result;

        // In "Hi $(NAME)!" marker is 3 and close 9, so the id is the 4 characters from 5 on and
        // rest is 10. A value of 3 characters gives a length of 11 - 7 + 3 = 7.
        const std::size_t close = result.find(L')', marker);
        const std::size_t idEnd = close == std::wstring::npos ? result.size() : close;
        const std::size_t rest = close == std::wstring::npos ? result.size() : close + 1;
        std::shared_ptr<LanguageText> text;
        std::size_t length = result.size();
        // Past the bound no text is looked up, and the empty pointer ends the loop below. This is
        // what stops a text whose value contains its own marker.
        if (replaced < kMaxReplacements) {
            text = GetText(result.substr(marker + 2, idEnd - marker - 2));
            length = result.size() - (rest - marker) + text->GetCurrentText().size();
        }
        // An overlong result is refused only if this replacement makes it longer, so a source
        // already above the limit can still have markers replaced by shorter values.
        if (!text || (length > LanguageText::kMaxLength && length > result.size())) {
            if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
                Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                    << "Engine::TextManager::ReplaceVariables" << " \"" << Excerpt(source) << "\": stopped after "
                    << replaced << " replacements at " << result.size() << " characters (at most "
                    << kMaxReplacements << " replacements and " << LanguageText::kMaxLength
                    << " characters); the rest stays as written";
            return result;
        }
        const std::wstring& value = text->GetCurrentText();
        result.replace(marker, rest - marker, value);
    }
}

int TextManager::onTextChanged(LanguageText& text)
{
    if (text.IsVariable()) {
        // Runs before both signals, so their listeners read texts that already carry the new
        // value.
        RefreshAllVariables(text);
        SignalVariableChanged.emit(text);
    }
    SignalTextChanged.emit(text);
    return 0;
}

void TextManager::RefreshAllVariables(LanguageText& variable)
{
    // An empty stack marks the start of a new change. Resetting here, not at the end, also clears
    // what a change ended by an exception left behind.
    const bool outermost = m_refreshing.empty();
    if (outermost) {
        m_refreshPasses = 0;
        m_refreshLeftOut.clear();
    }
    // For A used by B and B used by A, the stack holds A, B when A reports again, and that second
    // A is turned away.
    const bool inOwnRefresh = std::find(m_refreshing.begin(), m_refreshing.end(), &variable) != m_refreshing.end();
    if (inOwnRefresh || m_refreshing.size() >= kMaxRefreshDepth || m_refreshPasses >= kMaxRefreshPasses) {
        // Only the first omission is kept, which gives one warning per outermost change however
        // many refreshes are dropped. The return skips just the refresh; onTextChanged still emits
        // its signals.
        if (m_refreshLeftOut.empty()) {
            m_refreshLeftOut = variable.GetName();
            m_refreshLeftOutInOwn = inOwnRefresh;
        }
        return;
    }

    {
        // A slot that throws must not leave the variable marked as being refreshed.
        m_refreshing.push_back(&variable);
        struct Refreshing {
            std::vector<const LanguageText*>& stack;
            ~Refreshing() { stack.pop_back(); }
        } refreshing{m_refreshing};
        // Never lowered when a refresh ends, unlike the stack: depth alone would not bound the
        // work. If each refresh changed two more variables, 16 levels would allow 65535 passes.
        ++m_refreshPasses;
        for (const ItemPtr& text : GetAll())
            text->RefreshVariables();
    }

    // Nested calls leave the report to the outermost one, which gets here after its own stack
    // entry is popped.
    if (!outermost || m_refreshLeftOut.empty() || !s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        return;
    Log line(s_log, LogSeverity::WARN, LogLevel::L0);
    std::wostream& out = line.Get() << "Engine::TextManager::onTextChanged";
    if (m_refreshLeftOutInOwn)
        out << " \"" << m_refreshLeftOut
            << "\" refers to itself, directly or through other variables: it is not refreshed again inside its "
               "own refresh";
    else
        out << " The change of \"" << variable.GetName() << "\" left out the refresh of \"" << m_refreshLeftOut
            << "\": a change nests at most " << kMaxRefreshDepth << " variables deep and takes at most "
            << kMaxRefreshPasses << " refresh passes";
}

int TextManager::onLanguageChanged(const std::wstring& language)
{
    // Stored before the loop, so a text loaded by a slot during the switch already starts with the
    // new language.
    m_currentLanguage = language;
    for (const ItemPtr& text : GetAll())
        text->SetCurrentLanguage(language);
    return 0;
}

int TextManager::onVersionChanged(const int& major, const int& minor, const int& build, const int& revision)
{
    // Four separate changes: going from 1.9 to 2.0, a listener that runs on the first one still
    // reads 2 beside 9.
    SetVariable(L"$(VERSION_MAJOR)", std::to_wstring(major));
    SetVariable(L"$(VERSION_MINOR)", std::to_wstring(minor));
    SetVariable(L"$(VERSION_BUILD)", std::to_wstring(build));
    SetVariable(L"$(VERSION_REVISION)", std::to_wstring(revision));
    return 0;
}

int TextManager::onProductNameChanged(const std::wstring& productName)
{
    SetVariable(L"$(PRODUCT_NAME)", productName);
    SetVariable(L"$(PRODUCT_NAME_UPPER)", ToUpper(productName));
    return 0;
}

int TextManager::onSavePathChanged(const APP_SAVE_PATH::Enumeration&, const std::wstring& savePath)
{
    SetVariable(L"$(APPSAVE_PATH)", savePath);
    return 0;
}

void TextManager::SetVariable(const std::wstring& name, const std::wstring& value)
{
    // The name must have the form of a variable id. GetText then finds or creates the variable;
    // any other unknown name would send the value into the shared error text.
    GetText(name)->SetText(value);
}

} // namespace Engine
