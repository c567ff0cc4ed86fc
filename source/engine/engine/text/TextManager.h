#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/resources/AppSavePath.h"
#include "engine/engine/text/LanguageText.h"

namespace Engine {

class ApplicationParams;
class LanguageManager;

// The localised texts by id, and the variables among them: texts whose ids read "$(NAME)" and
// whose values the program sets (the player's name, the product name, the version). A text that
// refers to a variable is refreshed whenever the variable changes; every text follows the active
// language.
//
// The manager keeps "$(VERSION_MAJOR)", "$(VERSION_MINOR)", "$(VERSION_BUILD)",
// "$(VERSION_REVISION)", "$(PRODUCT_NAME)", "$(PRODUCT_NAME_UPPER)" and "$(APPSAVE_PATH)"
// following the application parameters' signals, and "$(WORKING_DIRECTORY)" and
// "$(APP_DIRECTORY)" as they were at construction.
//
// A variable may refer to itself, directly or through other variables (the player names
// himself "A$(PLAYER_NAME)"). Passing on a change is therefore bounded: a variable whose own
// refresh is running is not refreshed again inside it, refreshes nest at most kMaxRefreshDepth
// deep and one change takes at most kMaxRefreshPasses refreshes of all texts. Each change that
// hits a bound logs one warning.
//
// Texts are loaded, read and changed on one thread at a time (the game's update step); the
// registry's lock guards only its map, and the signals run their slots on the changing thread.
class TextManager : public BaseManagerSharedPtr<LanguageText> {
public:
    static constexpr const wchar_t* kErrorTextId = L"DEFAULT_ERROR";
    static constexpr std::size_t kMaxRefreshDepth = 16;
    static constexpr std::size_t kMaxRefreshPasses = 256;
    // ReplaceVariables replaces at most this many markers and lets its result grow to at most
    // LanguageText::kMaxLength characters; past either bound the rest stays as written.
    static constexpr std::size_t kMaxReplacements = 256;

    // Follows the language manager's language-changed signal (connected before any other
    // listener connects) and the parameters' version, product-name and save-path signals, and
    // sets the nine variables above. Both must outlive the manager.
    TextManager(LanguageManager& languages, ApplicationParams& params);
    ~TextManager() override;

    // The "TEXT" children of a text file's node: each with "NAME" adds a text or adds an entry
    // to the text of that id. Emits no signal.
    void Load(const XML::Node& node);
    // The text of that id; an unknown variable id makes an empty variable; any other unknown id
    // gives the error text, which reads empty. Never null.
    std::shared_ptr<LanguageText> GetText(const std::wstring& id);
    // As GetText, but every unknown name makes a text with an empty "VARIABLE" entry.
    std::shared_ptr<LanguageText> GetVariable(const std::wstring& name);
    // Replaces every marker "#(ID)" and then every "$(ID)" by the current text of the text ID
    // (the inner name, not the marker), scanning the inserted text again; an unclosed marker
    // takes the rest of the text as its id.
    std::wstring ReplaceVariables(const std::wstring& text);

    // "DEFAULT_ERROR", current language "ERROR", outside the registry.
    const std::shared_ptr<LanguageText>& GetErrorText() const { return m_errorText; }
    LanguageManager& GetLanguageManager() const { return m_languages; }

    // Every change of a registered text.
    SigSlot::signal1<LanguageText&> SignalTextChanged;
    // A variable changed; the texts that use it were refreshed before.
    SigSlot::signal1<LanguageText&> SignalVariableChanged;

    // The slots return 0, so later slots run. On every registered text's change: a variable's
    // change refreshes every text, then SignalVariableChanged; then SignalTextChanged.
    int onTextChanged(LanguageText& text);
    // Every text that is no variable switches to its entry for the language.
    int onLanguageChanged(const std::wstring& language);
    int onVersionChanged(const int& major, const int& minor, const int& build, const int& revision);
    // "$(PRODUCT_NAME)" and "$(PRODUCT_NAME_UPPER)".
    int onProductNameChanged(const std::wstring& productName);
    // "$(APPSAVE_PATH)".
    int onSavePathChanged(const APP_SAVE_PATH::Enumeration& mode, const std::wstring& savePath);

private:
    // A new text of that id with one empty entry for the language, connected and registered.
    std::shared_ptr<LanguageText> MakeText(const std::wstring& id, const std::wstring& language);
    void SetVariable(const std::wstring& name, const std::wstring& value);
    // RefreshVariables on every registered text in id order, within the bounds above.
    void RefreshAllVariables(LanguageText& variable);

    LanguageManager& m_languages;
    std::shared_ptr<LanguageText> m_errorText;
    // The language that new texts start with.
    std::wstring m_currentLanguage;

    // The variables whose refresh is running, outermost first, and what the outermost change
    // has cost so far.
    std::vector<const LanguageText*> m_refreshing;
    std::size_t m_refreshPasses = 0;
    // The variable whose refresh was left out first, and whether it was its own refresh.
    std::wstring m_refreshLeftOut;
    bool m_refreshLeftOutInOwn = false;
};

} // namespace Engine
