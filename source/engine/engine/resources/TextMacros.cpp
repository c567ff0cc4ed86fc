/*
 * Replaces a text that is exactly one macro name, such as "$(SCREEN_SIZE)", with a value taken
 * from the engine at that moment. ExpandTextMacrosInto searches a fixed table that pairs each name
 * with a function, and ExpandTextMacros wraps it to hand back unknown text unchanged. A macro
 * inside a longer text is not expanded. Nothing is cached, so two calls may give different values.
 */
#include "engine/engine/resources/TextMacros.h"

#include <array>
#include <string_view>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/ValueText.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {
namespace {

using XML::ToText;

// The result is dereferenced, so the version, product and path macros need an engine that already
// holds its parameters.
const ApplicationParams& Params()
{
    return *MyEngine::Instance().GetApplicationParams();
}

std::wstring Pair(float x, float y)
{
    return ToText(x) + L' ' + ToText(y);
}

// Without a display mode there is nothing to divide by; the relative position is then 0.
float Relative(float position, std::uint32_t size)
{
    return size == 0 ? 0.0f : position / static_cast<float>(size);
}

// Divides each axis by the display mode's size: x 960 at width 1920 gives 0.5. The value is not
// clamped, so a position beyond the mode's size gives more than 1.
cml::vector2f RelativeCursorPosition()
{
    const MyEngine& engine = MyEngine::Instance();
    const cml::vector2f position = engine.GetCursorPosition();
    const DisplayModeSize mode = engine.GetDisplayModeSize();
    return {Relative(position[0], mode.width), Relative(position[1], mode.height)};
}

// A plain function pointer suffices because the lambdas capture nothing, which also lets the table
// be constexpr.
struct TextMacro {
    std::wstring_view name;
    std::wstring (*value)();
};

// Keep the size equal to the number of entries: too small does not compile, too large leaves
// trailing entries with an empty name and a null function. Names are compared whole, so
// "$(CURSOR_POS)" cannot hide "$(CURSOR_POS_X)" and the order is free.
constexpr std::array<TextMacro, 19> kTextMacros{{
    {L"$(VERSION_MAJOR)", [] { return ToText(Params().GetProductVersion().major); }},
    {L"$(VERSION_MINOR)", [] { return ToText(Params().GetProductVersion().minor); }},
    {L"$(VERSION_BUILD)", [] { return ToText(Params().GetProductVersion().build); }},
    {L"$(VERSION_REVISION)", [] { return ToText(Params().GetProductVersion().revision); }},
    {L"$(PRODUCT_NAME)", [] { return Params().GetProductName(); }},
    {L"$(PRODUCT_NAME_UPPER)", [] { return ToUpper(Params().GetProductName()); }},
    {L"$(APPSAVE_PATH)", [] { return Params().GetSavePath(); }},
    {L"$(WORKING_DIRECTORY)", [] { return Params().GetWorkingDirectory(); }},
    {L"$(APP_DIRECTORY)", [] { return Params().GetAppDirectory(); }},
    {L"$(CURSOR_POS)",
     [] {
         // Read once, so that both coordinates come from the same position.
         const cml::vector2f position = MyEngine::Instance().GetCursorPosition();
         return Pair(position[0], position[1]);
     }},
    {L"$(CURSOR_POS_X)", [] { return ToText(MyEngine::Instance().GetCursorPosition()[0]); }},
    {L"$(CURSOR_POS_Y)", [] { return ToText(MyEngine::Instance().GetCursorPosition()[1]); }},
    {L"$(CURSOR_POS_REL)",
     [] {
         const cml::vector2f relative = RelativeCursorPosition();
         return Pair(relative[0], relative[1]);
     }},
    {L"$(CURSOR_POS_REL_X)", [] { return ToText(RelativeCursorPosition()[0]); }},
    {L"$(CURSOR_POS_REL_Y)", [] { return ToText(RelativeCursorPosition()[1]); }},
    {L"$(ELAPSED_TIME)", [] { return ToText(MyEngine::Instance().GetUpdateTimer().GetEffectiveTotal()); }},
    {L"$(DELTA_TIME)", [] { return ToText(MyEngine::Instance().GetUpdateTimer().GetDelta(false)); }},
    {L"$(DELTA_TIME_RENDER)", [] { return ToText(MyEngine::Instance().GetRenderTimer().GetDelta(false)); }},
    {L"$(SCREEN_SIZE)",
     [] {
         const DisplayModeSize mode = MyEngine::Instance().GetDisplayModeSize();
         return ToText(mode.width) + L' ' + ToText(mode.height);
     }},
}};

} // namespace

// On false, text keeps what it held; names are case-sensitive.
bool ExpandTextMacrosInto(std::wstring& text, const std::wstring& name)
{
    // Conditions and scripts ask for every key here; most are plain variable names.
    if (!name.starts_with(L"$("))
        return false;
    for (const TextMacro& macro : kTextMacros) {
        if (macro.name == name) {
            text = macro.value();
            return true;
        }
    }
    return false;
}

std::wstring ExpandTextMacros(const std::wstring& text)
{
    std::wstring value;
    return ExpandTextMacrosInto(value, text) ? value : text;
}

} // namespace Engine
