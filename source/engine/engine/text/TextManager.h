#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/resources/AppSavePath.h"
#include "engine/engine/text/LanguageText.h"

namespace Engine {

class ApplicationParams;

// The localised texts by name and the text variables they may reference. The variables named
// like the text macros ("$(PRODUCT_NAME)", "$(VERSION_MAJOR)" ...) follow the application
// parameters once ListenTo has connected the slots below to the parameters' signals.
class TextManager : public BaseManagerSharedPtr<LanguageText> {
public:
    TextManager();
    ~TextManager() override;

    // Adds the variable or replaces its value.
    void SetVariable(const std::wstring& name, const std::wstring& value);
    // False, leaving the value alone, when no variable has that name.
    bool GetVariable(const std::wstring& name, std::wstring& value) const;

    // Takes the parameters' current values and follows their product-name, save-path and
    // version signals from now on.
    void ListenTo(ApplicationParams& params);

    // "$(PRODUCT_NAME)" and "$(PRODUCT_NAME_UPPER)".
    int onProductNameChanged(const std::wstring& productName);
    // "$(APPSAVE_PATH)".
    int onSavePathChanged(const APP_SAVE_PATH::Enumeration& mode, const std::wstring& savePath);
    // "$(VERSION_MAJOR)", "$(VERSION_MINOR)", "$(VERSION_BUILD)", "$(VERSION_REVISION)".
    int onVersionChanged(const int& major, const int& minor, const int& build, const int& revision);

private:
    mutable std::mutex m_variablesLock;
    std::map<std::wstring, std::wstring> m_variables;
};

} // namespace Engine
