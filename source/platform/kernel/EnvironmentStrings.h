#pragma once
// Stand-in for ExpandEnvironmentStringsW.

#include <string>
#include <string_view>

namespace Platform {

// Replaces every "%NAME%" whose variable exists by its value. A variable of the process
// environment wins; otherwise the Windows folders the engine asks for are answered from their
// Linux counterparts (names compared without regard to case, as on Windows):
//   APPDATA          $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share
//   USERPROFILE      $HOME
//   ALLUSERSPROFILE  /var/lib
// (without $HOME, the home folder of the user's account). A value that is an absolute POSIX
// path is given in the engine's Windows form ("Z:\..."). An unknown name stays as written, and
// its closing percent sign may open the next name, as on Windows: "%NONE%%HOME%" keeps
// "%NONE%" and expands "%HOME%".
std::wstring ExpandEnvironmentStrings(std::wstring_view text);

} // namespace Platform
