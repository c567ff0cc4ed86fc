#pragma once
// The log of files and file contents: "Logs\LockedFilePtr.log", category "FILEIO".

#include <string>

namespace Engine::FileLog {

enum Severity { ERR = 0, WAR = 1, INF = 2, DBG = 3 };
enum Detail { L0 = 1, L1 = 2, L2 = 3, L3 = 4, L4 = 5 };

// Whether a line of this severity and detail would be written; test it before building a line.
bool IsEnabled(Severity severity, Detail detail);
// Writes one line: the method name, then the message.
void Write(Severity severity, Detail detail, const std::wstring& line);

} // namespace Engine::FileLog
