// Text files: a node file whose "TEXT" nodes go through the text manager, every text read and
// formatted, the player's name set to what the input types, and that name replaced as a text
// that holds markers. The input is cut at the first "\n==>\n": the text file before it, the
// typed name after it (without it, the whole input is typed as well).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"
#include "fuzz/FuzzTarget.h"

namespace {

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Engine::XML::Node root;
    Engine::XML::NodeFile::FromBytes(root, pieces[0]);

    Engine::ApplicationParams params(L"Z:\\fuzz\\Verdalune.exe", L"Z:\\fuzz", nullptr);
    Engine::LanguageManager languages;
    languages.RequestLanguage(L"ENG");
    Engine::TextManager texts(languages, params);
    texts.Load(root);
    texts.Load(root); // every entry again, replacing the first

    const auto readAll = [&texts] {
        for (const auto& text : texts.GetAll()) {
            Fuzz::Check(text->GetCurrentText().size() <= Engine::LanguageText::kMaxLength, "a text stays in bounds");
            text->Format(1, 2.5, L"name");
        }
    };
    readAll();

    const std::wstring typed = Fuzz::Text(pieces.size() > 1 ? pieces[1] : input, 65001);
    texts.GetVariable(L"$(PLAYER_NAME)")->SetText(typed);
    const std::wstring replaced = texts.ReplaceVariables(typed);
    Fuzz::Check(replaced.size() <= std::max(typed.size(), Engine::LanguageText::kMaxLength),
                "a replaced text stays in bounds");
    languages.NextLanguage(true);
    readAll();
}

const Fuzz::Registration kTarget{"text_file", Run};

} // namespace
