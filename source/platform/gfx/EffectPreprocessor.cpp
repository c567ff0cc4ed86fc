#include "platform/gfx/internal/EffectPreprocessor.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/gfx/GfxEffectInclude.h"

namespace Platform::GfxInternal {
namespace {

// Bounds on what one effect text may cost.
constexpr std::size_t kMaxIncludeDepth = 32;
constexpr std::size_t kMaxOutputBytes = 32u * 1024 * 1024;
constexpr std::size_t kMaxExpansionDepth = 32;
constexpr std::size_t kMaxLineBytes = 1024 * 1024;

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Replaces comments by blanks, keeping the line breaks so line numbers hold.
std::string StripComments(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            i += 2;
            result += ' ';
            while (i < text.size() && text.compare(i, 2, "*/") != 0) {
                if (text[i] == '\n')
                    result += '\n';
                ++i;
            }
            i = std::min(i + 2, text.size());
        } else {
            result += text[i++];
        }
    }
    return result;
}

struct Macro {
    std::string body;
    bool functionLike = false;
};

class ExpressionParser {
public:
    ExpressionParser(const std::string& text, const std::map<std::string, Macro>& macros)
        : m_text(text)
        , m_macros(macros)
    {
    }

    std::optional<long long> Evaluate()
    {
        const long long value = Or();
        SkipBlanks();
        if (m_failed || m_position != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    void SkipBlanks()
    {
        while (m_position < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_position])) != 0)
            ++m_position;
    }
    bool Accept(const char* token)
    {
        SkipBlanks();
        const std::size_t length = std::char_traits<char>::length(token);
        if (m_text.compare(m_position, length, token) != 0)
            return false;
        // "<" must not take the first half of "<=", nor "&" of "&&".
        if (length == 1 && m_position + 1 < m_text.size()) {
            const char next = m_text[m_position + 1];
            if ((token[0] == '<' || token[0] == '>' || token[0] == '!' || token[0] == '=') && next == '=')
                return false;
            if ((token[0] == '&' && next == '&') || (token[0] == '|' && next == '|'))
                return false;
        }
        m_position += length;
        return true;
    }
    long long Or()
    {
        long long value = And();
        while (Accept("||")) {
            const long long right = And();
            value = (value != 0 || right != 0) ? 1 : 0;
        }
        return value;
    }
    long long And()
    {
        long long value = Comparison();
        while (Accept("&&")) {
            const long long right = Comparison();
            value = (value != 0 && right != 0) ? 1 : 0;
        }
        return value;
    }
    long long Comparison()
    {
        long long value = Sum();
        for (;;) {
            if (Accept("=="))
                value = value == Sum();
            else if (Accept("!="))
                value = value != Sum();
            else if (Accept("<="))
                value = value <= Sum();
            else if (Accept(">="))
                value = value >= Sum();
            else if (Accept("<"))
                value = value < Sum();
            else if (Accept(">"))
                value = value > Sum();
            else
                return value;
        }
    }
    long long Sum()
    {
        long long value = Product();
        for (;;) {
            if (Accept("+"))
                value += Product();
            else if (Accept("-"))
                value -= Product();
            else
                return value;
        }
    }
    long long Product()
    {
        long long value = Unary();
        for (;;) {
            if (Accept("*")) {
                value *= Unary();
            } else if (Accept("/") || Accept("%")) {
                const bool divide = m_text[m_position - 1] == '/';
                const long long right = Unary();
                if (right == 0) {
                    m_failed = true;
                    return 0;
                }
                value = divide ? value / right : value % right;
            } else {
                return value;
            }
        }
    }
    long long Unary()
    {
        if (++m_depth > 64) {
            m_failed = true;
            return 0;
        }
        long long value = 0;
        if (Accept("!"))
            value = Unary() == 0 ? 1 : 0;
        else if (Accept("-"))
            value = -Unary();
        else if (Accept("+"))
            value = Unary();
        else
            value = Primary();
        --m_depth;
        return value;
    }
    long long Primary()
    {
        SkipBlanks();
        if (Accept("(")) {
            const long long value = Or();
            if (!Accept(")"))
                m_failed = true;
            return value;
        }
        if (m_position < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_position])) != 0) {
            char* end = nullptr;
            const long long value = std::strtoll(m_text.c_str() + m_position, &end, 0);
            m_position = static_cast<std::size_t>(end - m_text.c_str());
            while (m_position < m_text.size() && (m_text[m_position] == 'u' || m_text[m_position] == 'U' ||
                                                  m_text[m_position] == 'l' || m_text[m_position] == 'L'))
                ++m_position;
            return value;
        }
        if (m_position < m_text.size() && IsIdentifierStart(m_text[m_position])) {
            const std::string name = Identifier();
            if (name == "defined") {
                const bool parenthesised = Accept("(");
                SkipBlanks();
                const std::string tested = Identifier();
                if (tested.empty() || (parenthesised && !Accept(")")))
                    m_failed = true;
                return m_macros.count(tested) != 0 ? 1 : 0;
            }
            const auto found = m_macros.find(name);
            if (found == m_macros.end() || found->second.functionLike || m_expansions > 32)
                return 0;
            ++m_expansions;
            ExpressionParser inner(found->second.body.empty() ? "0" : found->second.body, m_macros);
            inner.m_expansions = m_expansions;
            const std::optional<long long> value = inner.Evaluate();
            if (!value)
                m_failed = true;
            return value.value_or(0);
        }
        m_failed = true;
        return 0;
    }
    std::string Identifier()
    {
        const std::size_t start = m_position;
        while (m_position < m_text.size() && IsIdentifierChar(m_text[m_position]))
            ++m_position;
        return m_text.substr(start, m_position - start);
    }

    std::string m_text;
    const std::map<std::string, Macro>& m_macros;
    std::size_t m_position = 0;
    bool m_failed = false;
    int m_depth = 0;
    int m_expansions = 0;
};

class Preprocessor {
public:
    Preprocessor(GfxEffectInclude* include, PreprocessedSource& output)
        : m_include(include)
        , m_output(output)
    {
    }

    void Define(const std::string& name, const std::string& body) { m_macros[name] = Macro{body, false}; }

    void Run(const std::string& text, std::uint32_t file, std::size_t depth)
    {
        const std::string stripped = StripComments(text);
        struct Condition {
            bool active;
            bool taken;
            bool sawElse;
        };
        std::vector<Condition> conditions;
        const auto active = [&] { return conditions.empty() || conditions.back().active; };
        const auto parentActive = [&] { return conditions.size() < 2 || conditions[conditions.size() - 2].active; };

        std::size_t position = 0;
        std::uint32_t lineNumber = 0;
        while (position <= stripped.size() && m_output.errors.size() < 50) {
            std::size_t end = stripped.find('\n', position);
            if (end == std::string::npos)
                end = stripped.size();
            std::string line = stripped.substr(position, end - position);
            const std::uint32_t firstLine = ++lineNumber;
            position = end + 1;
            // A backslash at the end joins the next line.
            while (!line.empty() && line.back() == '\\' && position <= stripped.size()) {
                line.pop_back();
                end = stripped.find('\n', position);
                if (end == std::string::npos)
                    end = stripped.size();
                line += stripped.substr(position, end - position);
                position = end + 1;
                ++lineNumber;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string trimmed = Trim(line);
            if (!trimmed.empty() && trimmed[0] == '#') {
                std::string rest = Trim(trimmed.substr(1));
                std::size_t nameEnd = 0;
                while (nameEnd < rest.size() && IsIdentifierChar(rest[nameEnd]))
                    ++nameEnd;
                const std::string directive = rest.substr(0, nameEnd);
                const std::string argument = Trim(rest.substr(nameEnd));
                if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
                    bool value = false;
                    if (active()) {
                        if (directive == "if")
                            value = EvaluateCondition(argument, file, firstLine);
                        else
                            value = (m_macros.count(FirstIdentifier(argument)) != 0) == (directive == "ifdef");
                    }
                    conditions.push_back(Condition{active() && value, value, false});
                } else if (directive == "elif") {
                    if (conditions.empty() || conditions.back().sawElse) {
                        Error(file, firstLine, "#elif without #if");
                        continue;
                    }
                    Condition& condition = conditions.back();
                    const bool value = !condition.taken && parentActive() && EvaluateCondition(argument, file, firstLine);
                    condition.active = value;
                    condition.taken = condition.taken || value;
                } else if (directive == "else") {
                    if (conditions.empty() || conditions.back().sawElse) {
                        Error(file, firstLine, "#else without #if");
                        continue;
                    }
                    Condition& condition = conditions.back();
                    condition.sawElse = true;
                    condition.active = !condition.taken && parentActive();
                    condition.taken = true;
                } else if (directive == "endif") {
                    if (conditions.empty())
                        Error(file, firstLine, "#endif without #if");
                    else
                        conditions.pop_back();
                } else if (!active()) {
                    continue;
                } else if (directive == "define") {
                    DefineFrom(argument, file, firstLine, line);
                } else if (directive == "undef") {
                    m_macros.erase(FirstIdentifier(argument));
                } else if (directive == "include") {
                    IncludeFile(argument, file, firstLine, depth);
                } else if (directive == "error") {
                    Error(file, firstLine, "#error " + argument);
                } else if (directive == "version") {
                    // The effect's stages get their own #version line.
                } else if (directive == "extension" || directive == "pragma" || directive == "line" || directive.empty()) {
                    Emit(line, file, firstLine);
                } else {
                    Error(file, firstLine, "unknown directive #" + directive);
                }
                continue;
            }
            if (active())
                Emit(Expand(line, 0), file, firstLine);
        }
        if (!conditions.empty())
            Error(file, lineNumber, "#if without #endif");
    }

private:
    void Error(std::uint32_t file, std::uint32_t line, const std::string& message)
    {
        m_output.errors.push_back(m_output.files[file] + "(" + std::to_string(line) + "): error: " + message);
    }

    void Emit(const std::string& text, std::uint32_t file, std::uint32_t line)
    {
        m_bytes += text.size() + 1;
        if (m_bytes > kMaxOutputBytes) {
            if (!m_tooLarge)
                Error(file, line, "the effect text is too large");
            m_tooLarge = true;
            return;
        }
        m_output.lines.push_back(SourceLine{text, file, line});
    }

    static std::string FirstIdentifier(const std::string& text)
    {
        std::size_t end = 0;
        while (end < text.size() && IsIdentifierChar(text[end]))
            ++end;
        return text.substr(0, end);
    }

    bool EvaluateCondition(const std::string& expression, std::uint32_t file, std::uint32_t line)
    {
        const std::optional<long long> value = ExpressionParser(expression, m_macros).Evaluate();
        if (!value) {
            Error(file, line, "bad #if expression: " + expression);
            return false;
        }
        return *value != 0;
    }

    void DefineFrom(const std::string& argument, std::uint32_t file, std::uint32_t line, const std::string& original)
    {
        const std::string name = FirstIdentifier(argument);
        if (name.empty() || !IsIdentifierStart(name[0])) {
            Error(file, line, "#define without a name");
            return;
        }
        if (argument.size() > name.size() && argument[name.size()] == '(') {
            // GLSL's own preprocessor expands function-like macros.
            m_macros[name] = Macro{{}, true};
            Emit(original, file, line);
            return;
        }
        m_macros[name] = Macro{Trim(argument.substr(name.size())), false};
    }

    void IncludeFile(const std::string& argument, std::uint32_t file, std::uint32_t line, std::size_t depth)
    {
        if (argument.size() < 2 || !((argument.front() == '"' && argument.back() == '"') ||
                                     (argument.front() == '<' && argument.back() == '>'))) {
            Error(file, line, "#include needs a file name in quotes");
            return;
        }
        const std::string name = argument.substr(1, argument.size() - 2);
        if (depth + 1 >= kMaxIncludeDepth) {
            Error(file, line, "includes nest too deeply at \"" + name + "\"");
            return;
        }
        const void* data = nullptr;
        std::uint32_t bytes = 0;
        if (m_include == nullptr ||
            Failed(m_include->Open(argument.front() == '"' ? D3DXINC_LOCAL : D3DXINC_SYSTEM, name.c_str(), nullptr, &data, &bytes)) ||
            (data == nullptr && bytes != 0)) {
            Error(file, line, "cannot open include file \"" + name + "\"");
            return;
        }
        std::string text(static_cast<const char*>(data), bytes);
        m_include->Close(data);
        m_output.files.push_back(name);
        Run(text, static_cast<std::uint32_t>(m_output.files.size() - 1), depth + 1);
    }

    std::string Expand(const std::string& text, std::size_t depth)
    {
        if (depth > kMaxExpansionDepth || m_macros.empty())
            return text;
        std::string result;
        result.reserve(text.size());
        bool expanded = false;
        for (std::size_t i = 0; i < text.size();) {
            if (IsIdentifierStart(text[i]) && (i == 0 || !IsIdentifierChar(text[i - 1]))) {
                std::size_t end = i;
                while (end < text.size() && IsIdentifierChar(text[end]))
                    ++end;
                const std::string word = text.substr(i, end - i);
                const auto found = m_macros.find(word);
                if (found != m_macros.end() && !found->second.functionLike) {
                    result += found->second.body;
                    expanded = true;
                } else {
                    result += word;
                }
                i = end;
            } else {
                result += text[i++];
            }
            if (result.size() > kMaxLineBytes)
                return result;
        }
        return expanded ? Expand(result, depth + 1) : result;
    }

    GfxEffectInclude* m_include;
    PreprocessedSource& m_output;
    std::map<std::string, Macro> m_macros;
    std::size_t m_bytes = 0;
    bool m_tooLarge = false;
};

} // namespace

PreprocessedSource Preprocess(const std::string& text, const std::string& name, const GfxMacro* macros,
                              GfxEffectInclude* include)
{
    PreprocessedSource output;
    output.files.push_back(name);
    Preprocessor preprocessor(include, output);
    for (const GfxMacro* macro = macros; macro != nullptr && macro->Name != nullptr; ++macro)
        preprocessor.Define(macro->Name, macro->Definition != nullptr ? macro->Definition : "");
    preprocessor.Run(text, 0, 0);
    return output;
}

} // namespace Platform::GfxInternal
