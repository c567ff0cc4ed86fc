// The real program, headless, started on the whole bundled content as a player gets it: every
// file the start reads is there and loads, so the start logs no error.

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/TempFolder.h"

// A namespace of its own: the folder's tests build as one unit.
namespace BundledStart {

// The error lines of the text, but the compiled-effect cache's misses: a first start finds the
// cache empty and fills it.
std::string ErrorLines(const std::string& text)
{
    std::istringstream lines(text);
    std::string errors;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" ERR ") != std::string::npos && line.find("FXCache\\") == std::string::npos)
            errors += line + "\n";
    }
    return errors;
}

TEST(Program, AStartOnTheBundledContentLogsNoError)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW NP_NAMENSEINGABE"));
    script.Close();
    const auto prepare = [](const TestSupport::TempFolder& folder) {
        std::filesystem::copy(VERDALUNE_CONTENT_DIR, folder.Path(), std::filesystem::copy_options::recursive);
        // Only this run's logs.
        std::filesystem::remove_all(folder.Path() / "Logs");
        folder.Write("Logs/.keep", "");
    };
    const std::vector<ProgramRun::Run> runs =
        ProgramRun::RunAtOnce({{"the bundled content", "", prepare}}, script.text, 60 * ProgramRun::kTimeScale);
    const TestSupport::TempFolder& folder = *runs[0].folder;
    ASSERT_EQ(runs[0].exitValue, 0) << folder.Read("program.out");
    std::string errors = ErrorLines(folder.Read("program.out"));
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "Logs"))
        errors += ErrorLines(folder.Read("Logs/" + entry.path().filename().string()));
    EXPECT_EQ(errors, "");
}

} // namespace BundledStart
