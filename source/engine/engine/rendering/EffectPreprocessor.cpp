/*
 * Expands an effect's source in one forward walk over a linked list of tokens, editing the list in
 * place. Run gives each token to a handler, which returns the token to go on from; joining what is
 * left gives the result. Definitions therefore act only on text after them, and an included file
 * shares the macro table with the text around it. Limits on text growth, search steps and includes
 * bound the work: the first two end the walk with the rest unchanged, while a refused include is
 * merely left in place.
 */
#include "engine/engine/rendering/EffectPreprocessor.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <string_view>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/rendering/EffectManager.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"Effect", L"EFFECT");

// "#" is not in the set, so "#define" stays one token that Classify can match. Neither is ".", so
// a macro named "color" does not touch "color.rgb". Include relies on the quote being a token of
// its own.
constexpr std::wstring_view kDelimiters = L" \t\n\r(){}=;,-+*/\"";

// A token remembers the include it came from, so the scan knows how deep it stands and which
// files enclose it. Frame 0 is the source itself.
struct Token {
    std::wstring text;
    std::uint32_t frame;
};
using TokenList = std::list<Token>;
using TokenIt = TokenList::iterator;

struct Frame {
    std::wstring name; // lower case, for the cycle test
    // Index into the frame table. The source's own frame has 0 here, and walks up the chain end on
    // reaching it.
    std::uint32_t parent;
    std::uint32_t depth;
};

bool IsDelimiter(wchar_t c)
{
    return kDelimiters.find(c) != std::wstring_view::npos;
}

// Every delimiter a token of its own, every run of other characters one token.
TokenList Split(std::wstring_view text, std::uint32_t frame)
{
    // No character is dropped, so joining the tokens restores the text exactly: "a = b;" becomes
    // "a", " ", "=", " ", "b", ";".
    TokenList tokens;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsDelimiter(text[i]))
            continue;
        if (i > start)
            tokens.push_back({std::wstring(text.substr(start, i - start)), frame});
        tokens.push_back({std::wstring(1, text[i]), frame});
        start = i + 1;
    }
    if (start < text.size())
        tokens.push_back({std::wstring(text.substr(start)), frame});
    return tokens;
}

std::size_t Cost(const TokenList& tokens)
{
    std::size_t cost = 0;
    // The fixed charge per token makes a text of many tiny tokens count for more than its length,
    // as each one is a list node.
    for (const Token& token : tokens)
        cost += token.text.size() + kEffectTokenCost;
    return cost;
}

bool IsLineEnd(const Token& token)
{
    return token.text == L"\n" || token.text == L"\r";
}

// Case-insensitive comparison with a lower-case directive word, without a copy.
bool IsWord(const std::wstring& text, std::wstring_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const wchar_t lower = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        if (lower != word[i])
            return false;
    }
    return true;
}

enum class Directive { NONE, INCLUDE, DEFINE, UNDEF, IFDEF, IFNDEF, ELSE, ENDIF };

Directive Classify(const std::wstring& text)
{
    // Most text leaves here after one character. A directive must be a single whole token, so "#
    // define" with a space is ordinary text.
    if (text.empty() || text[0] != L'#')
        return Directive::NONE;
    if (IsWord(text, L"#include"))
        return Directive::INCLUDE;
    if (IsWord(text, L"#define"))
        return Directive::DEFINE;
    if (IsWord(text, L"#undef"))
        return Directive::UNDEF;
    if (IsWord(text, L"#ifdef"))
        return Directive::IFDEF;
    if (IsWord(text, L"#ifndef"))
        return Directive::IFNDEF;
    if (IsWord(text, L"#else"))
        return Directive::ELSE;
    if (IsWord(text, L"#endif"))
        return Directive::ENDIF;
    return Directive::NONE;
}

class Preprocessor {
public:
    // The size is computed from the tokens, so m_tokens must stay declared before m_size. The
    // source is not held to the text limit here; only later additions are.
    Preprocessor(const std::wstring& source, const EffectMacroList& macros)
        : m_tokens(Split(source, 0))
        , m_size(Cost(m_tokens))
    {
        for (const EffectMacro& macro : macros)
            m_defines[macro.name] = macro.definition;
        m_frames.push_back({std::wstring(), 0, 0});
    }

    std::wstring Run()
    {
        TokenIt n = m_tokens.begin();
        // A branch that is not taken is erased before the walk reaches it, so its defines and
        // includes have no effect. An "#else" or "#endif" without an opening directive falls to
        // the default case like ordinary text.
        while (n != m_tokens.end() && !m_stopped) {
            switch (Classify(n->text)) {
            case Directive::INCLUDE:
                n = Include(n);
                break;
            case Directive::DEFINE:
                n = Define(n);
                break;
            case Directive::UNDEF:
                n = Undef(n);
                break;
            case Directive::IFDEF:
                n = Conditional(n, false);
                break;
            case Directive::IFNDEF:
                n = Conditional(n, true);
                break;
            default:
                n = Substitute(n);
                break;
            }
        }
        std::size_t size = 0;
        for (const Token& token : m_tokens)
            size += token.text.size();
        std::wstring result;
        result.reserve(size);
        for (const Token& token : m_tokens)
            result += token.text;
        return result;
    }

private:
    // The first "\n" or "\r" token after n; end() when the directive is unterminated or the
    // search runs out of steps.
    TokenIt LineEnd(TokenIt n)
    {
        // Each token looked at costs a step from a budget shared by the whole run, so many
        // directives that each search far ahead cannot multiply the work.
        for (TokenIt it = std::next(n); it != m_tokens.end() && Step(n->text); ++it) {
            if (IsLineEnd(*it))
                return it;
        }
        return m_tokens.end();
    }

    // Counts one step of the search for the directive's end; false once the run's steps are
    // spent, and the run stops naming the directive.
    bool Step(const std::wstring& directive)
    {
        if (++m_steps <= kMaxEffectScanSteps)
            return true;
        Stop(directive, L" searched too long; the rest is left as it is");
        return false;
    }

    // Takes the cost of what is about to enter the text; false when it would pass the bound, and
    // the run stops naming the file or macro.
    bool Grow(const TokenList& tokens, const std::wstring& name)
    {
        const std::size_t cost = Cost(tokens);
        // The minimum keeps the unsigned subtraction from wrapping when the source alone exceeds
        // the limit. With a limit of 100, a size of 90 admits a cost of 10, and a size of 120
        // admits only an empty list. Erased tokens give nothing back.
        if (cost <= kMaxEffectTextSize - std::min(m_size, kMaxEffectTextSize)) {
            m_size += cost;
            return true;
        }
        Stop(name, L" makes the text too long; the rest is left as it is");
        return false;
    }

    void Stop(const std::wstring& name, const wchar_t* reason)
    {
        // Only the first stop is logged.
        if (!m_stopped && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "Engine::Effect::Preprocess" << " " << name << reason;
        m_stopped = true;
    }

    static std::wstring Text(TokenIt first, TokenIt last)
    {
        std::wstring text;
        for (; first != last; ++first)
            text += first->text;
        return text;
    }

    TokenIt Include(TokenIt n)
    {
        TokenIt open = n;
        while (open != m_tokens.end() && open->text != L"\"" && Step(n->text))
            ++open;
        // The loop also ends when the steps run out, and then the iterator need not be at a quote,
        // so both conditions are checked.
        if (open == m_tokens.end() || m_stopped)
            return std::next(n);
        TokenIt close = std::next(open);
        while (close != m_tokens.end() && close->text != L"\"" && Step(n->text))
            ++close;
        if (close == m_tokens.end() || m_stopped)
            return std::next(n);
        const std::wstring name = Text(std::next(open), close);
        const TokenIt after = std::next(close);
        // Checked before the file is opened. On this and the later refusals the directive stays in
        // the text and the walk goes on after the closing quote.
        if (!MayInclude(n->frame, name))
            return after;
        File file;
        if (!EffectManager::LoadEffectFile(file, name))
            return after;
        const std::wstring text = file.GetText();
        // The tokens get the index their frame will have once it is added below, so no other frame
        // may be added in between.
        TokenList included = Split(text, static_cast<std::uint32_t>(m_frames.size()));
        if (!Grow(included, name))
            return after;
        // Must come before the erase, which destroys the token that holds the parent index.
        m_frames.push_back({ToLower(name), n->frame, m_frames[n->frame].depth + 1});
        m_tokens.erase(n, after);
        const TokenIt first = included.begin();
        // An empty list has no first token: its begin is its own end and would not point into the
        // main list.
        if (included.empty())
            return after;
        m_tokens.splice(after, included);
        // Going on from the first inserted token is what gets the file's own directives and macros
        // processed. The iterator stays valid because splicing moves list nodes without copying
        // them.
        return first;
    }

    // Refuses an include nested too deep, one of a file that already encloses it, and any
    // past the count limit; logs the file's name.
    bool MayInclude(std::uint32_t frame, const std::wstring& name)
    {
        const char* reason = nullptr;
        if (m_frames[frame].depth + 1 > kMaxEffectIncludeDepth) {
            reason = " nested too deep; left in the text";
        } else if (m_frames.size() > kMaxEffectIncludes) {
            reason = " one include too many; left in the text";
        } else {
            const std::wstring lower = ToLower(name);
            // Only enclosing files are compared, by name as written and ignoring case. A file may
            // be included twice side by side, but not from within itself, directly or through
            // another.
            for (std::uint32_t f = frame; f != 0; f = m_frames[f].parent) {
                if (m_frames[f].name == lower) {
                    reason = " includes itself; left in the text";
                    break;
                }
            }
        }
        if (!reason)
            return true;
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "Engine::Effect::Preprocess" << " " << name << reason;
        return false;
    }

    TokenIt Define(TokenIt n)
    {
        const TokenIt end = LineEnd(n);
        if (end == m_tokens.end())
            return std::next(n);
        const std::wstring line = TrimChar(Text(std::next(n), end), L' ', true, true);
        // The line break itself is kept, so the text keeps its line count. Undef and Conditional
        // do the same.
        m_tokens.erase(n, end);
        std::size_t start = 0;
        while (start < line.size() && (line[start] == L' ' || line[start] == L'\t'))
            ++start;
        if (start == line.size())
            return end;
        // The name ends at the first blank and the definition starts right after that one: "N 4"
        // defines N as "4". A name alone is defined as "1", which the conditionals count as set.
        const std::size_t stop = line.find_first_of(L" \t", start);
        std::wstring name = line.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
        std::wstring definition = stop == std::wstring::npos ? std::wstring() : line.substr(stop + 1);
        m_defines[std::move(name)] = definition.empty() ? std::wstring(L"1") : std::move(definition);
        return end;
    }

    TokenIt Undef(TokenIt n)
    {
        const TokenIt end = LineEnd(n);
        if (end == m_tokens.end())
            return std::next(n);
        // The whole rest of the line is taken as one name; removing a name that is not defined
        // does nothing.
        const std::wstring name = TrimChar(Text(std::next(n), end), L' ', true, true);
        m_tokens.erase(n, end);
        m_defines.erase(name);
        return end;
    }

    TokenIt Conditional(TokenIt n, bool inverted)
    {
        // Copied because the directive's token is erased before the block search, which needs the
        // word for its message.
        const std::wstring word = n->text;
        const TokenIt end = LineEnd(n);
        if (m_stopped)
            return end;
        bool condition = false;
        // Any macro on the line that is defined as something other than "0" makes the condition
        // true, so "#ifdef A B" means A or B. The inversion follows the loop, so "#ifndef A B"
        // needs both unset.
        for (TokenIt it = std::next(n); it != end; ++it) {
            const auto found = m_defines.find(it->text);
            if (found != m_defines.end() && found->second != L"0")
                condition = true;
        }
        if (inverted)
            condition = !condition;
        if (end == m_tokens.end())
            return std::next(n);
        m_tokens.erase(n, end);
        // From here n is the line break after the directive, the first token of the block.
        n = end;

        // Without its "#endif" the block runs to the end of the text.
        TokenIt elsePos = m_tokens.end();
        TokenIt endif = m_tokens.end();
        int depth = 1;
        // Only an "#else" at depth 1 belongs to this block; nested blocks just move the depth and
        // are resolved when the walk reaches them. Includes are not expanded yet, so an "#endif"
        // inside an included file cannot close this block.
        for (TokenIt it = std::next(n); it != m_tokens.end(); ++it) {
            if (!Step(word))
                return m_tokens.end();
            const Directive directive = Classify(it->text);
            if (directive == Directive::IFDEF || directive == Directive::IFNDEF) {
                ++depth;
            } else if (directive == Directive::ELSE && depth == 1) {
                elsePos = it;
            } else if (directive == Directive::ENDIF && --depth == 0) {
                endif = it;
                break;
            }
        }
        const bool hasElse = elsePos != m_tokens.end();
        const auto through = [this](TokenIt last) { return last == m_tokens.end() ? last : std::next(last); };
        // For "#ifdef A", "x", "#else", "y", "#endif" on separate lines, a set A leaves x and an
        // unset A leaves y. The kept branch is returned unprocessed, so the walk still handles its
        // directives and macros.
        if (condition) {
            if (hasElse)
                m_tokens.erase(elsePos, through(endif));
            else if (endif != m_tokens.end())
                m_tokens.erase(endif);
            return n;
        }
        if (hasElse) {
            // The "#endif" goes first, on its own, as it stands behind the branch that is kept.
            if (endif != m_tokens.end())
                m_tokens.erase(endif);
            return m_tokens.erase(n, std::next(elsePos));
        }
        return m_tokens.erase(n, through(endif));
    }

    // Inserted tokens are not examined again.
    TokenIt Substitute(TokenIt n)
    {
        // The whole token must match, including case.
        const auto found = m_defines.find(n->text);
        if (found == m_defines.end())
            return std::next(n);
        TokenList replacement = Split(found->second, n->frame);
        // Returning the same token does not loop forever, because a refused growth has already
        // stopped the run.
        if (!Grow(replacement, n->text))
            return n;
        // The new tokens go in front of n and the walk resumes behind it. With A as "B" and B as
        // "C", an A in the source becomes B, and a macro that names itself is replaced just once.
        // An empty definition simply removes the token.
        m_tokens.splice(n, replacement);
        return m_tokens.erase(n);
    }

    // A list, because handlers keep iterators while tokens elsewhere are inserted and erased.
    TokenList m_tokens;
    std::map<std::wstring, std::wstring> m_defines;
    // Only ever appended to, so the indices stored in tokens and parents stay valid.
    std::vector<Frame> m_frames;
    // What entered the text so far, the search steps taken, and whether the run stopped at a
    // bound.
    std::size_t m_size;
    std::size_t m_steps = 0;
    bool m_stopped = false;
};

} // namespace

std::wstring PreprocessEffectSource(const std::wstring& source, const EffectMacroList& macros)
{
    // A new object for each call, so definitions and used-up limits do not carry over to the next
    // source.
    return Preprocessor(source, macros).Run();
}

} // namespace Engine
