/*
 * Runs effect source through the preprocessor and compares the whole rewritten text with a
 * literal, and, where a capture is set up, the logged error lines too. Each test gets a fresh
 * fixture with its own effect folder, so included files are written there first and then named in
 * the source. A LogCapture has to be alive before the call whose messages are wanted; Errors then
 * picks the relevant ones out of it. The later tests show how include cycles, deep chains and
 * runaway growth are stopped.
 */
#include "engine/engine/rendering/EffectPreprocessor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "EffectFiles.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/EffectManager.h"

namespace {

using Engine::EffectMacroList;
using Engine::PreprocessEffectSource;

// Effect files in a temporary folder that serves as the effect root folder; the categories the
// preprocessor's lines need are switched on while it lives.
class PreprocessorFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switches are shared by the whole test program, so their state is read before they
        // are turned on; read afterwards, TearDown would leave both on for later tests.
        m_oldEffect = Engine::Log::IsOutputEnabled(L"EFFECT");
        m_oldFileIo = Engine::Log::IsConsoleEnabled(L"FILEIO");
        Engine::Log::SetOutputCategory(L"EFFECT", true);
        Engine::Log::SetConsoleCategory(L"FILEIO", true);
    }
    void TearDown() override
    {
        Engine::Log::SetOutputCategory(L"EFFECT", m_oldEffect);
        Engine::Log::SetConsoleCategory(L"FILEIO", m_oldFileIo);
    }

    void Write(const std::string& name, const std::string& text) { m_files.WriteInRoot(name, text); }

    // The messages of the error lines the preprocessor wrote.
    static std::vector<std::wstring> Errors(const Engine::LogCapture& capture)
    {
        std::vector<std::wstring> errors;
        // Two forms count: the preprocessor's own messages, known by their prefix, and the
        // loader's "not found!", which carries another prefix. Other captured lines are dropped,
        // so tests can compare the full list.
        for (const std::wstring& message : TestSupport::LogMessages(capture)) {
            if (message.starts_with(L"Engine::Effect::Preprocess") || message.find(L"not found!") != std::wstring::npos)
                errors.push_back(message);
        }
        return errors;
    }

private:
    TestSupport::EffectFiles m_files;
    bool m_oldEffect = false;
    bool m_oldFileIo = false;
};

struct Case {
    const wchar_t* what;
    std::wstring source;
    EffectMacroList macros;
    std::wstring expected;
};

TEST_F(PreprocessorFiles, RewritesTheTextCaseByCase)
{
    // Used by the "include defines for the rest" case: its line feed and the one after the
    // #include give the two leading line feeds before 9.
    Write("inc.fx", "#define C 9\n");
    // A resolved directive vanishes but the line feed ending it stays, so "#DEFINE A 5\nA" gives
    // "\n5". A directive that needs a line feed and has none is left as text. One blank separates
    // name and definition and further ones belong to the definition, hence " 7". A name defined as
    // 0 counts as undefined for #ifdef and #ifndef. Only #ifdef and #ifndef nest: after "#ifdef
    // A\n#if 1" the first #endif closes the #ifdef and the second stays in the text.
    const std::vector<Case> cases = {
        {L"no directive, no macro", L"float4 main(float2 uv : TEXCOORD0) {\r\n\treturn tex2D(s, uv) * 2;\r\n}\r\n", {},
         L"float4 main(float2 uv : TEXCOORD0) {\r\n\treturn tex2D(s, uv) * 2;\r\n}\r\n"},
        {L"upper-case directive", L"#DEFINE A 5\nA", {}, L"\n5"},
        {L"mixed-case directive, name only", L"#Define A\nA", {}, L"\n1"},
        {L"hash and word apart", L"# define A 5\nA", {}, L"# define A 5\nA"},
        {L"word run together with the name", L"#defineA 5\nA", {}, L"#defineA 5\nA"},
        {L"definition keeps its leading blank", L"#define A  7\nA+A", {}, L"\n 7+ 7"},
        {L"define in the last line", L"A\n#define A 5", {}, L"A\n#define A 5"},
        {L"undef", L"#define A 5\n#undef A\nA", {}, L"\n\nA"},
        {L"ifdef on a name defined as 0", L"#ifdef Z\na\n#else\nb\n#endif\n", {{L"Z", L"0"}}, L"\nb\n\n"},
        {L"ifndef on a name defined as 0", L"#ifndef Z\na\n#else\nb\n#endif\n", {{L"Z", L"0"}}, L"\na\n\n"},
        {L"either name of two", L"#ifdef A B\nyes\n#endif\n", {{L"B", L"1"}}, L"\nyes\n\n"},
        {L"nested block removed with a false block", L"#ifdef A\n#ifdef B\nx\n#endif\ny\n#endif\nz", {}, L"\nz"},
        {L"nested block resolved inside a true block", L"#ifdef A\n#ifdef B\nx\n#endif\ny\n#endif\nz",
         {{L"A", L"1"}}, L"\n\ny\n\nz"},
        {L"other directive does not nest", L"#ifdef A\n#if 1\nx\n#endif\ny\n#endif\n", {}, L"\ny\n#endif\n"},
        {L"last else at depth 1 wins", L"#ifdef A\na\n#else\nb\n#else\nc\n#endif\n", {}, L"\nc\n\n"},
        {L"no re-expansion", L"A", {{L"A", L"B"}, {L"B", L"2"}}, L"B"},
        {L"later macro of a name wins", L"A", {{L"A", L"1"}, {L"A", L"2"}}, L"2"},
        {L"macro in a line comment", L"// A\n", {{L"A", L"5"}}, L"// 5\n"},
        {L"define in a line comment", L"//#define B 3\nB", {}, L"//\n3"},
        {L"empty definition removes the token", L"a E b", {{L"E", L""}}, L"a  b"},
        {L"include defines for the rest", L"#include \"inc.fx\"\nC", {}, L"\n\n9"},
        {L"include without a quoted name", L"#include inc.fx\nC", {}, L"#include inc.fx\nC"},
        {L"missing endif runs to the end (false)", L"#ifdef A\nx\ny", {}, L""},
        {L"missing endif runs to the end (true)", L"#ifdef A\nx\n#else\ny", {{L"A", L"1"}}, L"\nx\n"},
        {L"unterminated ifdef", L"x #ifdef A", {}, L"x #ifdef A"},
    };
    // The case's name is added to a failure, as the loop alone would not tell which entry broke.
    for (const Case& c : cases)
        EXPECT_EQ(PreprocessEffectSource(c.source, c.macros), c.expected) << c.what;
}

TEST_F(PreprocessorFiles, AnUnopenableIncludeStaysAndTheScanGoesOn)
{
    Engine::LogCapture capture;
    // The directive stays word for word, yet the A behind it on the same line still becomes 1, so
    // the scan resumes right after the include.
    EXPECT_EQ(PreprocessEffectSource(L"#include \"none.fx\" A\n", {{L"A", L"1"}}), L"#include \"none.fx\" 1\n");
    EXPECT_EQ(Errors(capture), std::vector<std::wstring>{L"Engine::EffectManager::LoadEffectFile none.fx not found!"});
}

TEST_F(PreprocessorFiles, IncludeCyclesEndWithOneErrorNamingTheFile)
{
    // The file is read once; the #include inside it names a file still being expanded and is
    // therefore left standing.
    Write("self.fx", "s\n#include \"self.fx\"\n");
    Write("a.fx", "a\n#include \"b.fx\"\n");
    Write("b.fx", "b\n#include \"a.fx\"\n");
    {
        Engine::LogCapture capture;
        EXPECT_EQ(PreprocessEffectSource(L"#include \"self.fx\"", {}), L"s\n#include \"self.fx\"\n");
        EXPECT_EQ(Errors(capture),
                  std::vector<std::wstring>{L"Engine::Effect::Preprocess self.fx includes itself; left in the text"});
    }
    {
        Engine::LogCapture capture;
        // a.fx brings in b.fx, whose #include of a.fx closes the cycle and stays. The two line
        // feeds at the end are those after the #include in b.fx and in a.fx.
        EXPECT_EQ(PreprocessEffectSource(L"#include \"a.fx\"", {}), L"a\nb\n#include \"a.fx\"\n\n");
        EXPECT_EQ(Errors(capture),
                  std::vector<std::wstring>{L"Engine::Effect::Preprocess a.fx includes itself; left in the text"});
    }
}

TEST_F(PreprocessorFiles, AChainDeeperThanTheLimitStopsThere)
{
    // Five files more than the limit, so the chain is stopped by its depth and not by reaching a
    // file that does not exist.
    const std::size_t files = Engine::kMaxEffectIncludeDepth + 5;
    for (std::size_t i = 0; i < files; ++i)
        Write("f" + std::to_string(i) + ".fx", "#include \"f" + std::to_string(i + 1) + ".fx\"x");
    Engine::LogCapture capture;
    const std::wstring result = PreprocessEffectSource(L"#include \"f0.fx\"", {});
    const std::wstring stopped = L"f" + std::to_wstring(Engine::kMaxEffectIncludeDepth) + L".fx";
    // With a limit of N, files f0 to f(N-1) are opened and each adds one x after its #include; fN
    // is the first one refused. The kept directive is innermost, so it comes before the N x's.
    EXPECT_EQ(result, L"#include \"" + stopped + L"\"" + std::wstring(Engine::kMaxEffectIncludeDepth, L'x'));
    EXPECT_EQ(Errors(capture),
              std::vector<std::wstring>{L"Engine::Effect::Preprocess " + stopped + L" nested too deep; left in the text"});
}

std::string Repeat(const std::string& text, std::size_t times)
{
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST_F(PreprocessorFiles, WhatARunBringsInAndHowFarItSearchesAreBounded)
{
    // Nine files, each including the next twice, the last using a macro of 500 tokens 500 times:
    // unbounded, half a billion tokens.
    for (int level = 1; level <= 9; ++level) {
        // Doubling at each of the nine levels would bring in c10.fx 2^9 = 512 times. With 500 uses
        // of A per copy and 999 characters per use, that makes about 256 million characters.
        const std::string next = "#include \"c" + std::to_string(level + 1) + ".fx\"\n";
        Write("c" + std::to_string(level) + ".fx", next + next);
    }
    Write("c10.fx", Repeat("A ", 500));
    // 300,000 characters in a single file, so one include alone is enough to pass the bound.
    Write("big.fx", Repeat("x ", 150000));
    // This #define replaces the A = 1 passed in with the macros, since the later definition of a
    // name wins.
    const std::wstring manyCopies = L"#define A " + std::wstring(999, L'x') + L"\n#include \"c1.fx\"\n";
    // A is defined, so each block is kept and the next #ifdef in it searches again. 10,000
    // searches over up to 90,000 characters would add up to about 450 million.
    std::wstring unclosed;
    for (int i = 0; i < 10000; ++i)
        unclosed += L"#ifdef A\n";
    struct {
        const wchar_t* what;
        std::wstring source;
        std::wstring error;
    } cases[] = {
        {L"a macro of many tokens in files included many times", manyCopies,
         L"Engine::Effect::Preprocess A makes the text too long; the rest is left as it is"},
        {L"an included file larger than the bound", L"#include \"big.fx\" A\n",
         L"Engine::Effect::Preprocess big.fx makes the text too long; the rest is left as it is"},
        {L"conditions that each search to the end for their #endif", unclosed,
         L"Engine::Effect::Preprocess #ifdef searched too long; the rest is left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::LogCapture capture;
        const std::wstring result = PreprocessEffectSource(c.source, {{L"A", L"1"}});
        EXPECT_LT(result.size(), Engine::kMaxEffectTextSize);
        // Exactly one line is expected: the run ends at the first breach and does not report every
        // later include or condition.
        EXPECT_EQ(Errors(capture), std::vector<std::wstring>{c.error});
    }
    // Where the bound stops the run, the text stays as it was.
    EXPECT_EQ(PreprocessEffectSource(L"#include \"big.fx\" A\n", {{L"A", L"1"}}), L"#include \"big.fx\" A\n");
}

} // namespace
