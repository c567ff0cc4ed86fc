#include "engine/engine/text/TextManager.h"

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/ApplicationParams.h"

namespace Engine {

TextManager::TextManager() = default;
TextManager::~TextManager() = default;

void TextManager::SetVariable(const std::wstring& name, const std::wstring& value)
{
    std::lock_guard guard(m_variablesLock);
    m_variables.insert_or_assign(name, value);
}

bool TextManager::GetVariable(const std::wstring& name, std::wstring& value) const
{
    std::lock_guard guard(m_variablesLock);
    const auto found = m_variables.find(name);
    if (found == m_variables.end())
        return false;
    value = found->second;
    return true;
}

void TextManager::ListenTo(ApplicationParams& params)
{
    params.SignalProductNameChanged.connect(this, &TextManager::onProductNameChanged);
    params.SignalSavePathChanged.connect(this, &TextManager::onSavePathChanged);
    params.SignalVersionChanged.connect(this, &TextManager::onVersionChanged);

    onProductNameChanged(params.GetProductName());
    onSavePathChanged(params.GetSaveMode(), params.GetSavePath());
    const VersionNumbers& version = params.GetProductVersion();
    onVersionChanged(version.major, version.minor, version.build, version.revision);
    // The folders never change, so they have no signal.
    SetVariable(L"$(WORKING_DIRECTORY)", params.GetWorkingDirectory());
    SetVariable(L"$(APP_DIRECTORY)", params.GetAppDirectory());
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

int TextManager::onVersionChanged(const int& major, const int& minor, const int& build, const int& revision)
{
    SetVariable(L"$(VERSION_MAJOR)", std::to_wstring(major));
    SetVariable(L"$(VERSION_MINOR)", std::to_wstring(minor));
    SetVariable(L"$(VERSION_BUILD)", std::to_wstring(build));
    SetVariable(L"$(VERSION_REVISION)", std::to_wstring(revision));
    return 0;
}

} // namespace Engine
