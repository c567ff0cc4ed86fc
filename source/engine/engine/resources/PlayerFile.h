#pragma once
// A file the game writes for its player: profiles, options, the configuration. What the player
// has built up lives only there, so such a file is never written over unless it was read whole
// (or was not there).

#include <string>

namespace Engine {

namespace XML {
class Node;
}

class PlayerFile {
public:
    explicit PlayerFile(std::wstring name = {});

    // Reads the file (without includes, NodeFile::LoadWithoutIncludes) into node, which keeps
    // what could be read. A file that is there but does not read whole is set aside first. True
    // when the file read whole.
    bool Load(XML::Node& node);
    // Moves the file out of the way under "<name>.bad" ("<name>.bad2", ... when that is taken)
    // in the file system it was found in, with an ERR naming both files and the reason. When it
    // cannot be moved, it stays, and MayWrite answers false from then on.
    void SetAside(const std::wstring& reason);
    // False while a file that could not be read stands under the name: writing would lose it.
    bool MayWrite() const { return m_mayWrite; }
    const std::wstring& GetName() const { return m_name; }

private:
    std::wstring m_name;
    bool m_mayWrite = true;
};

} // namespace Engine
