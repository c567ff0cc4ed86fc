// Replays every input kept for a fuzz target, its seed corpus and the crash inputs found
// before, with the normal compiler: one test per target, so CI guards the readers without
// clang. An input that crashes a reader ends the test's process, which fails it.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

// Seconds one input may take here; a reader whose work an input can blow up takes far longer.
constexpr double kSecondsPerInput = 10.0;

std::vector<fs::path> Inputs(const std::string& target)
{
    std::vector<fs::path> inputs;
    for (const char* kept : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(VERDALUNE_FUZZ_DIR) / kept / target;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class Replay : public testing::Test {
public:
    explicit Replay(const Fuzz::Target& target) : m_target(target) {}

    void TestBody() override
    {
        const std::vector<fs::path> inputs = Inputs(m_target.name);
        ASSERT_FALSE(inputs.empty()) << "no seed corpus for " << m_target.name;
        for (const fs::path& path : inputs) {
            SCOPED_TRACE(path.string());
            std::ifstream file(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
            const auto start = std::chrono::steady_clock::now();
            m_target.run(Fuzz::Bytes(bytes.data(), bytes.size()));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took.count(), kSecondsPerInput);
        }
    }

private:
    const Fuzz::Target& m_target;
};

// Whether libFuzzer's dictionary reader takes the line: blank, a "#" comment, or an optional
// name, then one quoted entry of printable bytes whose only escapes are \\, \" and \xNN. The
// reader refuses the whole file at the first line it cannot take, and the target then does not
// start at all.
bool IsDictionaryLine(const std::string& line)
{
    std::size_t left = 0;
    std::size_t right = line.size();
    while (left < right && std::isspace(static_cast<unsigned char>(line[left])))
        ++left;
    while (right > left && std::isspace(static_cast<unsigned char>(line[right - 1])))
        --right;
    if (left == right || line[left] == '#')
        return true;
    // The entry lies between the first quote and a quote that ends the line; it is not empty.
    if (right - left < 3 || line[right - 1] != '"')
        return false;
    const std::size_t open = line.find('"', left);
    if (open >= right - 2)
        return false;
    for (std::size_t at = open + 1; at < right - 1; ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (!std::isprint(byte) && !std::isspace(byte))
            return false;
        if (byte != '\\')
            continue;
        if (at + 1 < right - 1 && (line[at + 1] == '\\' || line[at + 1] == '"')) {
            ++at;
        } else if (at + 3 < right - 1 && line[at + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(line[at + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(line[at + 3]))) {
            at += 3;
        } else {
            return false;
        }
    }
    return true;
}

TEST(FuzzDictionaries, LinesAreReadAsLibFuzzerReadsThem)
{
    const struct {
        const char* line;
        bool taken;
    } cases[] = {
        {"", true},
        {"  # a comment", true},
        {R"("WINDOW")", true},
        {R"(kw1="NAME=\"x\"")", true},
        {R"("a\\b\x0d\x0A")", true},
        {R"("with "inner" quotes")", true},
        {R"("\n")", false},
        {R"("\x4")", false},
        {R"("open)", false},
        {R"("")", false},
        {"\"tab\tinside\"", true},
        {"\"bell\x07inside\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDictionaryLine(c.line), c.taken) << c.line;
}

TEST(FuzzDictionaries, EachBelongsToATargetAndEveryLineIsTaken)
{
    std::vector<std::string> names;
    for (const Fuzz::Target& target : Fuzz::Targets())
        names.push_back(target.name);
    const fs::path folder = fs::path(VERDALUNE_FUZZ_DIR) / "dict";
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(entry.path().extension(), ".dict");
        EXPECT_NE(std::find(names.begin(), names.end(), entry.path().stem().string()), names.end());
        std::ifstream file(entry.path(), std::ios::binary);
        int number = 0;
        for (std::string line; std::getline(file, line);) {
            ++number;
            EXPECT_TRUE(IsDictionaryLine(line)) << "line " << number << ": " << line;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Fuzz::Prepare();
    for (const Fuzz::Target& target : Fuzz::Targets()) {
        testing::RegisterTest("FuzzRegressions", target.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [&target]() -> Replay* { return new Replay(target); });
    }
    return RUN_ALL_TESTS();
}
