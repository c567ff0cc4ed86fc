// Replays every input kept for a fuzz target, its seed corpus and the crash inputs found
// before, with the normal compiler: one test per target, so CI guards the readers without
// clang. An input that crashes a reader ends the test's process, which fails it.
#include <algorithm>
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
