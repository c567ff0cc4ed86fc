// A text entry state on a text of 300 characters with 20 inline tags: 1000 keys, typed
// characters and cursor moves (Left, Right, Ctrl+Left, Ctrl+Right, Home, End, Backspace) mixed,
// each move finding the text's tags once: budget 2 ms for the 1000. Thread CPU time, the median
// of rounds.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/KeyState.h"
#include "mahjongg/menus/TextEntryState.h"
#include "support/CtrlKeyState.h"
#include "support/Measure.h"

namespace {

constexpr int kKeys = 1000;
constexpr double kBudgetMs = 2.0;

using Key = Engine::VirtualKeyCode;

using TestSupport::CtrlKeyState;

// 20 words of 10 characters, each followed by a tag of 5: 300 characters.
std::wstring TaggedText()
{
    std::wstring text;
    for (int i = 0; i < 20; ++i)
        text += L"word " + std::wstring(5, static_cast<wchar_t>(L'a' + i)) + L"<c=" + std::to_wstring(i % 10) + L">";
    return text;
}

} // namespace

int main()
{
    const std::wstring text = TaggedText();
    CtrlKeyState keys;
    std::vector<double> rounds;
    std::size_t length = 0;
    for (int round = 0; round < 21; ++round) {
        Menues::TextEntryState state;
        state.SetText(text);
        state.SetCursorPos(150, true);
        const double start = BenchSupport::ThreadCpuMs();
        for (int i = 0; i < kKeys; ++i) {
            keys.ctrl = (i % 7) == 3;
            switch (i % 8) {
            case 0: state.HandleKey(Key::VKC_LEFT, &keys); break;
            case 1: state.InsertChar(L'x'); break;
            case 2: state.HandleKey(Key::VKC_RIGHT, &keys); break;
            case 3: state.HandleKey(Key::VKC_LEFT, &keys); break;
            case 4: state.HandleKey(Key::VKC_BACK, &keys); break;
            case 5: state.HandleKey(Key::VKC_RIGHT, &keys); break;
            case 6: state.HandleKey((i / 8) % 2 == 0 ? Key::VKC_HOME : Key::VKC_END, &keys); break;
            default: state.InsertChar(L'y'); break;
            }
        }
        rounds.push_back(BenchSupport::ThreadCpuMs() - start);
        length = state.GetLength();
    }
    std::printf("textentry: %zu characters, %zu tags; %zu characters after the keys\n", text.size(),
                static_cast<std::size_t>(20), length);
    const bool ok = BenchSupport::ReportBudget("textentry", "1000 keys on 300 characters with 20 tags",
                                               BenchSupport::Median(rounds), kBudgetMs, "ms");
    return ok ? 0 : 1;
}
