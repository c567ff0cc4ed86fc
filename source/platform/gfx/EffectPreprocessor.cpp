/*
 * Turns one effect text into a flat list of source lines, resolving includes, conditionals and
 * object-like macros, and records for each line the file and line number it came from. Preprocess
 * seeds the macro table from the caller's array and starts Run on the main text. Run strips
 * comments, joins continued lines, and then either acts on a directive or expands the line and
 * emits it; an include calls Run again in place, so its lines land where the directive stood.
 * Conditions go to ExpressionParser, which reads the same macro table that line expansion uses.
 * Macros, byte counters and the stop flag are shared by all nested runs, so limits and definitions
 * hold for the effect as a whole.
 */
#include "platform/gfx/internal/EffectPreprocessor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "platform/gfx/GfxEffectInclude.h"

namespace Platform::GfxInternal {
namespace {

// Bounds on what one effect text may cost, counted over the text and everything it includes.
// Past one of them the effect fails with an error naming the file and line where it happened.
constexpr std::size_t kMaxIncludeDepth = 32;
// Each include is counted, so a file that includes the next one twice, twenty deep, stops
// after the first thousand rather than after a million.
constexpr std::size_t kMaxIncludes = 1024;
constexpr std::size_t kMaxIncludedBytes = 32u * 1024 * 1024;
// The preprocessed text as held: each line's characters and its record.
constexpr std::size_t kMaxOutputBytes = 32u * 1024 * 1024;
// Charging the record as well as the characters means a text of nothing but empty lines still
// reaches the output limit.
constexpr std::size_t kLineRecordBytes = sizeof(SourceLine);
// Object-like macros are substituted, then the line is scanned again, up to this many times.
constexpr std::size_t kMaxExpansionDepth = 32;
// Bytes written while expanding one line, every scan counted; checked as they are written, so a
// macro that expands to several copies of itself costs at most this much per effect.
constexpr std::size_t kMaxExpansionBytes = 1024u * 1024;
// The same over all lines of the effect, far above what real effects write (tens of kilobytes).
constexpr std::size_t kMaxExpansionTotal = 8u * 1024 * 1024;
// How deeply the bodies of macros in an #if expression may nest; each body read also costs its
// length (and a record) from the expansion budgets.
constexpr int kMaxConditionNesting = 32;
// Flat charge added to the body length for each macro read in an #if, so short bodies cannot be
// read almost for free: a one-character body costs 17, and one expression can read at most 65536
// macros from a budget of 1 MiB.
constexpr std::size_t kMacroLookupBytes = 16;

bool IsIdentifierStart(char c)
{
    // The cast matters because the cctype functions are undefined for negative values, which a
    // plain char holds for bytes above 127 on platforms where it is signed.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string Trim(const std::string& text)
{
    // Line feeds are not in the set because callers pass text already split into lines. A text of
    // blanks alone gives an empty string.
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
        // compare clamps its length at the end of the text, so a lone slash as the last character
        // simply fails to match. The line feed that ends the comment is left for the next pass to
        // copy.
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
            // An unterminated comment leaves i at the end of the text; without the clamp, i would
            // be two past it and the next compare would throw.
            i = std::min(i + 2, text.size());
        } else {
            result += text[i++];
        }
    }
    return result;
}

// A function-like macro is stored with an empty body and is never substituted here. Its entry
// exists so that defined, #ifdef and #ifndef can see the name.
struct Macro {
    std::string body;
    bool functionLike = false;
};
// Looked up by the words of a line without copying them.
using Macros = std::map<std::string, Macro, std::less<>>;

// Bytes an expansion may still write or read; spent by everything it leads to.
struct ExpansionBudget {
    std::size_t left = 0;
    bool exhausted = false;

    // Failure is sticky: with 10 left, Spend(12) fails and a following Spend(1) fails too, so
    // callers deep in a recursion all unwind. A refused amount is not deducted from left.
    bool Spend(std::size_t bytes)
    {
        if (exhausted || bytes > left) {
            exhausted = true;
            return false;
        }
        left -= bytes;
        return true;
    }
};

// Recursive descent over one #if expression, with a method per precedence level from Or down to
// Primary. Errors do not unwind: a method sets m_failed and returns some number, parsing carries
// on, and Evaluate discards the result at the end. An object serves for one evaluation, since the
// position and the failure flag are not reset.
class ExpressionParser {
public:
    // A macro's body is read by a parser of its own, one level deeper, from the same budget.
    ExpressionParser(std::string text, const Macros& macros, ExpansionBudget& budget, int nesting = 0)
        : m_text(std::move(text))
        , m_macros(macros)
        , m_budget(budget)
        , m_nesting(nesting)
    {
    }

    // The whole text has to be consumed, so "1 2" or "3.5" gives no value even though a number was
    // read from its start.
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
    // Skips blanks, then moves past the token if it is next. On a mismatch only the blanks are
    // consumed, so callers can try one token after another. m_position must not exceed the text
    // size, or compare would throw.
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
            // The right side is parsed even when the left already decides the result, because the
            // position has to move past it. A failure in it, such as a division by zero, therefore
            // fails the whole expression.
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
        // Comparisons chain from left to right on results of 0 or 1: 3 > 2 > 1 becomes 1 > 1,
        // which is 0.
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
            // The arithmetic is done on unsigned values because signed overflow is undefined in
            // C++. Adding 1 to the largest value gives the smallest.
            if (Accept("+"))
                value = Wrap(Bits(value) + Bits(Product()));
            else if (Accept("-"))
                value = Wrap(Bits(value) - Bits(Product()));
            else
                return value;
        }
    }
    long long Product()
    {
        long long value = Unary();
        for (;;) {
            if (Accept("*")) {
                value = Wrap(Bits(value) * Bits(Unary()));
            } else if (Accept("/") || Accept("%")) {
                // Accept leaves the position just past the operator, so the character before it
                // tells which of the two matched. It must be read before Unary moves on.
                const bool divide = m_text[m_position - 1] == '/';
                const long long right = Unary();
                if (right == 0) {
                    m_failed = true;
                    return 0;
                }
                // The one quotient that does not fit: the smallest value divided by -1.
                if (right == -1)
                    value = divide ? Wrap(0 - Bits(value)) : 0;
                else
                    value = divide ? value / right : value % right;
            } else {
                return value;
            }
        }
    }
    long long Unary()
    {
        // Bounds the recursion, since each sign and each parenthesis passes through here again. 63
        // nested pairs around a number reach depth 64 and pass; one more pair fails. The count
        // drops again on the way out, so it measures nesting and not the length of the expression.
        if (++m_depth > 64) {
            m_failed = true;
            return 0;
        }
        long long value = 0;
        if (Accept("!"))
            value = Unary() == 0 ? 1 : 0;
        else if (Accept("-"))
            value = Wrap(0 - Bits(Unary()));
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
            // Base 0 takes the C prefixes: 0x10 is 16 and 010 is 8. A number too large for the
            // type is clamped to its limit by strtoll. At least one digit is consumed, as the test
            // above saw one.
            const long long value = std::strtoll(m_text.c_str() + m_position, &end, 0);
            m_position = static_cast<std::size_t>(end - m_text.c_str());
            while (m_position < m_text.size() && (m_text[m_position] == 'u' || m_text[m_position] == 'U' ||
                                                  m_text[m_position] == 'l' || m_text[m_position] == 'L'))
                ++m_position;
            return value;
        }
        if (m_position < m_text.size() && IsIdentifierStart(m_text[m_position])) {
            const std::string name = Identifier();
            // Handled before the macro lookup and with the raw name, because the operand must not
            // be replaced by its value. Both defined X and defined(X) are accepted, and a
            // function-like macro counts as defined.
            if (name == "defined") {
                const bool parenthesised = Accept("(");
                SkipBlanks();
                const std::string tested = Identifier();
                if (tested.empty() || (parenthesised && !Accept(")")))
                    m_failed = true;
                return m_macros.count(tested) != 0 ? 1 : 0;
            }
            const auto found = m_macros.find(name);
            // A macro that names itself ends as 0, as an unknown name does.
            if (found == m_macros.end() || found->second.functionLike || m_nesting >= kMaxConditionNesting)
                return 0;
            // The budget is shared by reference with the nested parsers, so macros whose bodies
            // name others several times are charged for each read. Running out marks this parser
            // as failed, and the exhausted flag lets Settle tell that apart from a syntax error.
            if (!m_budget.Spend(found->second.body.size() + kMacroLookupBytes)) {
                m_failed = true;
                return 0;
            }
            // An empty body is read as 0, since an empty text would fail in Primary. So after
            // "#define X", "#if X" is false but not an error.
            ExpressionParser inner(found->second.body.empty() ? "0" : found->second.body, m_macros, m_budget,
                                   m_nesting + 1);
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

    // Integers wrap as two's complement rather than overflow.
    static long long Wrap(unsigned long long value) { return static_cast<long long>(value); }
    // Counterpart of Wrap; arithmetic goes through Bits, is done unsigned, and comes back through
    // Wrap.
    static unsigned long long Bits(long long value) { return static_cast<unsigned long long>(value); }

    std::string m_text;
    const Macros& m_macros;
    ExpansionBudget& m_budget;
    int m_nesting;
    std::size_t m_position = 0;
    bool m_failed = false;
    int m_depth = 0;
};

// Holds the state of one effect across all its nested runs. A macro defined in an included file
// stays defined for the lines after the #include.
class Preprocessor {
public:
    // Both arguments are kept by pointer or reference and must outlive the object. A null include
    // handler is allowed; an #include that is reached then reports that the file cannot be opened.
    Preprocessor(GfxEffectInclude* include, PreprocessedSource& output)
        : m_include(include)
        , m_output(output)
    {
    }

    // Stores the body as given, without trimming, and replaces an earlier definition of the same
    // name.
    void Define(const std::string& name, const std::string& body) { m_macros[name] = Macro{body, false}; }

    // Processes one text. The file argument indexes m_output.files, so the name must have been
    // added there before the call; depth is 0 for the main text and grows by one per include.
    void Run(const std::string& text, std::uint32_t file, std::size_t depth)
    {
        const std::string stripped = StripComments(text);
        // State of one open #if. active already includes the state of the enclosing sections, and
        // taken records that some branch has been chosen. For #if 0, #elif 1, #else, active goes
        // false, true, false and taken goes false, true, true.
        struct Condition {
            bool active;
            bool taken;
            bool sawElse;
        };
        // Local to this call, so a conditional has to be closed in the file that opened it, and an
        // included file cannot end its parent's section.
        std::vector<Condition> conditions;
        const auto active = [&] { return conditions.empty() || conditions.back().active; };
        // #elif and #else replace the innermost state, so they have to consult the level around
        // it; the innermost one describes the branch being left.
        const auto parentActive = [&] { return conditions.size() < 2 || conditions[conditions.size() - 2].active; };

        std::size_t position = 0;
        std::uint32_t lineNumber = 0;
        // The test allows position to equal the size, so an empty text still yields one empty
        // line, as does a final line feed. Errors are counted over all files, so 50 of them also
        // end the outer runs.
        while (position <= stripped.size() && m_output.errors.size() < 50 && !m_stopped) {
            std::size_t end = stripped.find('\n', position);
            if (end == std::string::npos)
                end = stripped.size();
            std::string line = stripped.substr(position, end - position);
            // Messages and emitted lines carry the first physical line of a joined group, while
            // lineNumber moves on past the joined ones so that later numbers stay right.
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
                // Trimming after the # allows forms like "#  define". The name ends at the first
                // non-identifier character, so "#if(X)" and "#include<a>" split correctly without
                // a blank.
                std::string rest = Trim(trimmed.substr(1));
                std::size_t nameEnd = 0;
                while (nameEnd < rest.size() && IsIdentifierChar(rest[nameEnd]))
                    ++nameEnd;
                const std::string directive = rest.substr(0, nameEnd);
                const std::string argument = Trim(rest.substr(nameEnd));
                // Conditional directives are handled before the inactive check below, because
                // nested #if and #endif pairs must be counted even in skipped text. Otherwise an
                // inner #endif would close the outer section.
                if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
                    bool value = false;
                    // Inside a skipped section the expression is not evaluated, so it can neither
                    // report an error nor use up budget.
                    if (active()) {
                        if (directive == "if")
                            value = EvaluateCondition(argument, file, firstLine);
                        else
                            value = (m_macros.count(FirstIdentifier(argument)) != 0) == (directive == "ifdef");
                    }
                    // active() is read before the push and so still describes the enclosing
                    // section.
                    conditions.push_back(Condition{active() && value, value, false});
                } else if (directive == "elif") {
                    if (conditions.empty() || conditions.back().sawElse) {
                        Error(file, firstLine, "#elif without #if");
                        continue;
                    }
                    Condition& condition = conditions.back();
                    // The order of the tests keeps the expression from being evaluated once a
                    // branch was taken or when the enclosing section is skipped.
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
                    // The untrimmed line goes along because a function-like definition is passed
                    // through to the output as written.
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
                    // Passed on without macro expansion, for the GLSL compiler to interpret.
                    Emit(line, file, firstLine);
                } else {
                    Error(file, firstLine, "unknown directive #" + directive);
                }
                continue;
            }
            if (active()) {
                std::optional<std::string> expanded = ExpandLine(line, file, firstLine);
                if (expanded)
                    Emit(std::move(*expanded), file, firstLine);
            }
        }
        // After a stop the remaining text was not read, so a missing #endif would be a false
        // report.
        if (!conditions.empty() && !m_stopped)
            Error(file, lineNumber, "#if without #endif");
    }

private:
    // Formats as name(line): error: message. Recording an error does not end the run by itself;
    // Stop does that.
    void Error(std::uint32_t file, std::uint32_t line, const std::string& message)
    {
        m_output.errors.push_back(m_output.files[file] + "(" + std::to_string(line) + "): error: " + message);
    }

    // An error past one of the budgets ends the run: what follows would only cost more.
    void Stop(std::uint32_t file, std::uint32_t line, const std::string& message)
    {
        Error(file, line, message);
        m_stopped = true;
    }

    void Emit(std::string text, std::uint32_t file, std::uint32_t line)
    {
        // Counted before storing, so the line that crosses the limit is not added to the output.
        m_bytes += text.size() + kLineRecordBytes;
        if (m_bytes > kMaxOutputBytes) {
            Stop(file, line, "the effect text grows past " + std::to_string(kMaxOutputBytes) + " bytes");
            return;
        }
        m_output.lines.push_back(SourceLine{std::move(text), file, line});
    }

    // Also accepts a leading digit, so a caller that needs a proper identifier has to check the
    // first character, as DefineFrom does.
    static std::string FirstIdentifier(const std::string& text)
    {
        std::size_t end = 0;
        while (end < text.size() && IsIdentifierChar(text[end]))
            ++end;
        return text.substr(0, end);
    }

    // What one expansion may spend: its own bound, or what is left of the effect's.
    ExpansionBudget NewBudget() const
    {
        // The subtraction cannot wrap, because an expansion spends no more than it was granted.
        // With 7.5 MiB of the 8 already used, the next expansion is granted 0.5 MiB.
        return ExpansionBudget{std::min(kMaxExpansionBytes, kMaxExpansionTotal - m_expansionBytes)};
    }

    // Spends the budget's use from the effect's; false, with an error that ends the run, when
    // the budget ran out.
    bool Settle(const ExpansionBudget& budget, const std::size_t granted, std::uint32_t file, std::uint32_t line,
                const std::string& what)
    {
        // What was granted less what is left is what was spent. A grant below the per-line bound
        // means the effect's total was the tighter limit, and that decides which message is given.
        m_expansionBytes += granted - budget.left;
        if (!budget.exhausted)
            return true;
        if (granted < kMaxExpansionBytes)
            Stop(file, line, "macro expansions in the effect grow past " + std::to_string(kMaxExpansionTotal) + " bytes");
        else
            Stop(file, line, what + " grows past " + std::to_string(kMaxExpansionBytes) + " bytes");
        return false;
    }

    bool EvaluateCondition(const std::string& expression, std::uint32_t file, std::uint32_t line)
    {
        ExpansionBudget budget = NewBudget();
        const std::size_t granted = budget.left;
        const std::optional<long long> value = ExpressionParser(expression, m_macros, budget).Evaluate();
        // Must come before the test of the value: an exhausted budget also leaves no value, and
        // would otherwise be reported as a bad expression without ending the run.
        if (!Settle(budget, granted, file, line, "the macro expansion of the #if expression"))
            return false;
        if (!value) {
            Error(file, line, "bad #if expression: " + expression);
            return false;
        }
        return *value != 0;
    }

    // The parenthesis has to touch the name to make a macro function-like. "F(x) x" is one, while
    // "F (x)" is an object-like macro with the body "(x)".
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
        // The main text has depth 0, so an include found at depth 30 still runs at 31 and one
        // found at 31 is refused. This error skips the one include and lets the rest go on.
        if (depth + 1 >= kMaxIncludeDepth) {
            Error(file, line, "includes nest too deeply at \"" + name + "\"");
            return;
        }
        if (m_includes == kMaxIncludes) {
            Stop(file, line, "more than " + std::to_string(kMaxIncludes) + " includes in one effect at \"" + name + "\"");
            return;
        }
        ++m_includes;
        const void* data = nullptr;
        std::uint32_t bytes = 0;
        // A null buffer counts as a failure only when the handler reports bytes for it, so an
        // empty file may come back as null.
        if (m_include == nullptr ||
            Failed(m_include->Open(argument.front() == '"' ? D3DXINC_LOCAL : D3DXINC_SYSTEM, name.c_str(), nullptr, &data, &bytes)) ||
            (data == nullptr && bytes != 0)) {
            Error(file, line, "cannot open include file \"" + name + "\"");
            return;
        }
        m_includedBytes += bytes;
        // Files are counted each time they are opened, repeated ones included. The buffer is
        // closed on this path too, since the handler owns it until Close.
        if (m_includedBytes > kMaxIncludedBytes) {
            m_include->Close(data);
            Stop(file, line, "more than " + std::to_string(kMaxIncludedBytes) + " bytes read through includes at \"" +
                                 name + "\"");
            return;
        }
        // The text is copied so that the buffer can be closed before the nested run, which keeps
        // one include open at a time however deep they nest.
        std::string text(static_cast<const char*>(data), bytes);
        m_include->Close(data);
        // A file included twice gets two entries. Lines refer to entries by index, which stays
        // valid when the vector grows.
        m_output.files.push_back(name);
        Run(text, static_cast<std::uint32_t>(m_output.files.size() - 1), depth + 1);
    }

    // The line with its object-like macros substituted; nothing when the expansion ran past its
    // budget (and the run ends).
    std::optional<std::string> ExpandLine(const std::string& text, std::uint32_t file, std::uint32_t line)
    {
        // Without macros nothing can change, so the line is returned as it is and costs no budget.
        if (m_macros.empty())
            return text;
        ExpansionBudget budget = NewBudget();
        const std::size_t granted = budget.left;
        std::string result = Expand(text, 0, budget);
        if (!Settle(budget, granted, file, line, "the macro expansion of this line"))
            return std::nullopt;
        return result;
    }

    // Every byte written costs one of the budget; the scan stops as soon as it runs out.
    std::string Expand(const std::string& text, std::size_t depth, ExpansionBudget& budget)
    {
        // Ends macros that refer to each other, without an error. With A defined as B and B as A,
        // a line holding A is scanned 33 times, at depths 0 to 32, and comes out as B.
        if (depth > kMaxExpansionDepth)
            return text;
        std::string result;
        result.reserve(std::min(text.size(), budget.left));
        bool expanded = false;
        for (std::size_t i = 0; i < text.size();) {
            // A word starts only where no identifier character precedes it, so the x in 0x10 is
            // not looked up as a macro.
            if (IsIdentifierStart(text[i]) && (i == 0 || !IsIdentifierChar(text[i - 1]))) {
                std::size_t end = i;
                while (end < text.size() && IsIdentifierChar(text[end]))
                    ++end;
                // The view points into text, and a substituted body into the macro table; neither
                // changes during the scan, so no copies are needed until the result is written.
                const std::string_view word(text.data() + i, end - i);
                const auto found = m_macros.find(word);
                const bool substituted = found != m_macros.end() && !found->second.functionLike;
                const std::string_view written = substituted ? std::string_view(found->second.body) : word;
                if (!budget.Spend(written.size()))
                    return {};
                result += written;
                // A macro defined as its own name changes nothing and needs no further scan.
                expanded = expanded || (substituted && written != word);
                i = end;
            } else {
                if (!budget.Spend(1))
                    return {};
                result += text[i++];
            }
        }
        // Another scan is made only if a substitution changed something, because a body may name
        // further macros. The same budget goes along, so every pass is charged.
        return expanded ? Expand(result, depth + 1, budget) : result;
    }

    GfxEffectInclude* m_include;
    PreprocessedSource& m_output;
    Macros m_macros;
    // The counters below grow over the whole effect and are not lowered when an include ends.
    std::size_t m_bytes = 0;
    std::size_t m_includes = 0;
    std::size_t m_includedBytes = 0;
    std::size_t m_expansionBytes = 0;
    // Checked by the loop of each nested run, so setting it once unwinds them all.
    bool m_stopped = false;
};

} // namespace

// The macros array ends at the first entry with a null Name, and a null array means no macros.
// Problems are returned in the errors of the result, whose lines may then be incomplete.
PreprocessedSource Preprocess(const std::string& text, const std::string& name, const GfxMacro* macros,
                              GfxEffectInclude* include)
{
    PreprocessedSource output;
    // The main text has to be entry 0 before Run starts, since error messages look up the file
    // name by index.
    output.files.push_back(name);
    Preprocessor preprocessor(include, output);
    for (const GfxMacro* macro = macros; macro != nullptr && macro->Name != nullptr; ++macro)
        preprocessor.Define(macro->Name, macro->Definition != nullptr ? macro->Definition : "");
    preprocessor.Run(text, 0, 0);
    return output;
}

} // namespace Platform::GfxInternal
