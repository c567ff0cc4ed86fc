#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine {

std::wstring ComposeReadableTemplateName(std::wstring_view templateName, std::wstring_view argumentName)
{
    std::wstring name;
    name.reserve(templateName.size() + argumentName.size() + 3);
    name.append(templateName).append(1, L'<').append(argumentName);
    if (argumentName.ends_with(L'>'))
        name.append(1, L' ');
    name.append(1, L'>');
    return name;
}

} // namespace Engine
