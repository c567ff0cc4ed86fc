#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/engine/foundation/LogOutput.h"

namespace Engine {

// A log file. The path is a Windows path ("Logs\log.log"), relative to the working folder. The
// file is opened at construction, truncated, and written as UTF-8 without a byte-order mark;
// every line is flushed at once, so the file holds every line written up to any moment. A file
// that cannot be opened (a missing folder, no rights) swallows every line: nothing creates the
// folder. Not locked of its own: the log serialises its writes.
class Output2FILEStream : public LogOutput {
public:
    explicit Output2FILEStream(std::wstring_view path);

    void Output(std::wstring_view line) override;

    bool IsOpen() const { return m_file != nullptr; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileCloser> m_file;
};

// The one log file on a path for the whole process, opened by the first call. Every source that
// names the same file writes through it, so none truncates or overwrites another's lines. The
// files stay open until the process ends (each line is already flushed), so that objects
// destroyed at exit can still log.
Output2FILEStream& SharedLogFile(std::wstring_view path);

} // namespace Engine
