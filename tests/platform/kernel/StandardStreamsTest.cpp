#include "platform/kernel/StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// In a child process: the descriptors are the process's own.
TEST(StandardStreams, ClosedDescriptorsGoToDevNullSoNoFileTakesTheirPlace)
{
    EXPECT_EXIT(
        {
            close(STDIN_FILENO);
            close(STDERR_FILENO);
            Platform::PrepareStandardStreams();
            bool good = fcntl(STDIN_FILENO, F_GETFD) != -1 && fcntl(STDERR_FILENO, F_GETFD) != -1;
            // The first file the program opens gets a number of its own.
            std::FILE* log = std::tmpfile();
            good = good && log != nullptr && fileno(log) > STDERR_FILENO;
            // What the console writes goes nowhere.
            good = good && write(STDERR_FILENO, "x\n", 2) == 2;
            char byte = 0;
            good = good && read(STDIN_FILENO, &byte, 1) == 0;
            std::_Exit(good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(StandardStreams, OpenDescriptorsStayAndAClosedPipeFailsTheWriteInsteadOfKilling)
{
    EXPECT_EXIT(
        {
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0 || dup2(pipeEnds[1], STDERR_FILENO) != STDERR_FILENO)
                std::_Exit(2);
            close(pipeEnds[1]);
            Platform::PrepareStandardStreams();
            // stderr is still the pipe.
            char byte = 0;
            bool good = write(STDERR_FILENO, "y", 1) == 1 && read(pipeEnds[0], &byte, 1) == 1 && byte == 'y';
            close(pipeEnds[0]);
            errno = 0;
            good = good && write(STDERR_FILENO, "z", 1) == -1 && errno == EPIPE;
            std::fputs("the console's line\n", stderr);
            std::_Exit(good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
