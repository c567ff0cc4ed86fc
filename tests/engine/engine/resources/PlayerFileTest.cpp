/*
 * Checks what happens to a player's own file that cannot be read whole: it is moved to a free name
 * beside the original, one log line gives the reason, and whatever was read before the damage
 * stays in the node. MayWrite then tells whether a save may use the original path. The tests work
 * on an in-memory file system that the fixture registers with the shared FileSystems instance, so
 * each one fills the file map first, then loads, then inspects the map and the captured log.
 */
#include "engine/engine/resources/PlayerFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryFileSystem.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/Utf16Bytes.h"

namespace {

using CoreTest::Bytes;
using CoreTest::MemoryFileSystem;
using Engine::XML::Node;
using Engine::XML::NodeFile;

// A player's file as the game writes it: two players.
Node Players()
{
    Node root(L"PROFILMANAGER");
    for (const wchar_t* name : {L"Anna", L"Bert"})
        root.AddChild(Node(L"PROFIL")).AddAttribute(Engine::XML::Attribute(L"NAME", std::wstring(name)));
    return root;
}

Bytes AsFile(const Node& root, bool compress = false)
{
    return NodeFile::ToBytes(root, compress);
}

using TestSupport::Utf16File;
using TestSupport::Utf16LEBytes;

// The members are built before the constructor body changes the log levels and registers the
// files, and they are destroyed only after the destructor body has removed the files again.
class PlayerFileTest : public testing::Test {
protected:
    PlayerFileTest()
    {
        Engine::Log::ReportingLevel(Engine::LogSeverity::ERR) = Engine::LogLevel::L0;
        Engine::Log::ReportingLevel(Engine::LogSeverity::WARN) = Engine::LogLevel::L0;
        Engine::FileSystems::Instance().Add(files);
    }
    // The FileSystems instance outlives the test, so files left registered would still be visible
    // to the next one.
    ~PlayerFileTest() override { Engine::FileSystems::Instance().Remove(files); }

    std::vector<std::wstring> Lines(std::wstring_view with) const
    {
        std::vector<std::wstring> lines;
        for (const std::wstring& line : capture.Lines()) {
            // Cuts off what precedes the searched text and the line breaks at the end, so messages
            // can be compared exactly. For a line of three prefix characters, then abc and a line
            // break, the match is at 3, the last kept character at 5, and the length is 5 + 1 - 3
            // = 3.
            if (line.find(with) != std::wstring::npos)
                lines.push_back(line.substr(line.find(with), line.find_last_not_of(L"\n") + 1 - line.find(with)));
        }
        return lines;
    }

    LogTest::SettingsGuard settings;
    Engine::LogCapture capture;
    std::shared_ptr<MemoryFileSystem> files = MemoryFileSystem::Make(-1000);
};

TEST_F(PlayerFileTest, AFileThatDoesNotReadWholeIsSetAsideAndWhatCouldBeReadIsKept)
{
    const Bytes whole = AsFile(Players());
    // Cut inside Bert's element: Anna's was read.
    const std::wstring text = NodeFile::ToText(Players());
    // The byte order mark is added by hand because the text is cut before it is turned into bytes.
    // The cut falls inside the NAME value, so Bert's tag never ends.
    Bytes cut{0xFF, 0xFE};
    const Bytes before = Utf16LEBytes(std::wstring_view(text).substr(0, text.find(L"Bert")));
    cut.insert(cut.end(), before.begin(), before.end());
    // The root is complete here, so both players count as read, while Carl stands outside it and
    // is not taken in. The surplus alone makes the file damaged.
    Bytes trailing = whole;
    const Bytes more = Utf16LEBytes(L"<PROFIL NAME=\"Carl\"/>");
    trailing.insert(trailing.end(), more.begin(), more.end());
    Bytes flipped = AsFile(Players(), true);
    // Flips a single bit in the middle of the stream. Nothing of a damaged stream is used, so no
    // player is expected.
    flipped[flipped.size() / 2] ^= 0x10;
    const struct {
        const char* what;
        Bytes bytes;
        const wchar_t* reason;
        std::size_t playersRead;
    } cases[] = {
        {"cut in half", cut, L"cut short", 1},
        {"more after the root's end", trailing, L"damaged, text after its end", 2},
        {"a flipped byte in a compressed file", flipped, L"a damaged zlib stream", 0},
        {"no element at all", Utf16File(L"PROFILMANAGER"), L"no element could be read", 0},
        {"empty", Bytes{}, L"no element could be read", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole map, which also clears the copy set aside by the previous case;
        // otherwise this one would get a numbered name.
        files->files = {{L"profile.prf", c.bytes}};
        // Leaves only this case's message for the comparison of log lines at the end.
        capture.Clear();
        Engine::PlayerFile file(L"profile.prf");
        Node read;
        EXPECT_FALSE(file.Load(read));
        EXPECT_EQ(read.GetChildren(L"PROFIL").size(), c.playersRead);
        // Moved, byte for byte, so the next save writes a new file beside it.
        EXPECT_FALSE(files->files.contains(L"profile.prf"));
        EXPECT_EQ(files->files[L"profile.prf.bad"], c.bytes);
        // The original path is free after the move, so saving there destroys nothing.
        EXPECT_TRUE(file.MayWrite());
        EXPECT_EQ(Lines(L"Engine::PlayerFile"),
                  std::vector<std::wstring>{L"Engine::PlayerFile profile.prf ignored, it does not read whole (" +
                                            std::wstring(c.reason) + L"): kept as profile.prf.bad"});
    }
}

TEST_F(PlayerFileTest, AWholeFileOrNoFileStaysAsItIs)
{
    for (const Bytes& bytes : {AsFile(Players()), AsFile(Players(), true)}) {
        files->files = {{L"propertys.cfg", bytes}};
        Engine::PlayerFile file(L"propertys.cfg");
        Node read;
        EXPECT_TRUE(file.Load(read));
        EXPECT_EQ(read.GetChildren(L"PROFIL").size(), 2u);
        // A single entry means that no copy was set aside. It is checked before the lookup by
        // name, which would add an entry if the name were absent.
        EXPECT_EQ(files->files.size(), 1u);
        EXPECT_EQ(files->files[L"propertys.cfg"], bytes);
    }
    files->files.clear();
    Engine::PlayerFile missing(L"propertys.cfg");
    Node read;
    // A missing file makes Load return false just as a damaged one does. The difference lies in
    // what follows: nothing is moved, nothing is logged, and a first save is allowed.
    EXPECT_FALSE(missing.Load(read));
    EXPECT_TRUE(missing.MayWrite());
    EXPECT_TRUE(files->files.empty());
    EXPECT_TRUE(Lines(L"Engine::PlayerFile").empty());
}

TEST_F(PlayerFileTest, AnEarlierFileSetAsideIsNeverReplaced)
{
    files->files = {{L"config.cfg", Utf16LEBytes(L"<CONFIG>")},
                    {L"config.cfg.bad", Utf16LEBytes(L"first")},
                    {L"config.cfg.bad2", Utf16LEBytes(L"second")}};
    Engine::PlayerFile file(L"config.cfg");
    // Lets a caller reject a file for a reason of its own, without a Load before it. The plain
    // name and the one ending in 2 are taken, so the copy must go to the one ending in 3.
    file.SetAside(L"the display does not start with its settings");
    EXPECT_EQ(files->files[L"config.cfg.bad"], Utf16LEBytes(L"first"));
    EXPECT_EQ(files->files[L"config.cfg.bad2"], Utf16LEBytes(L"second"));
    EXPECT_EQ(files->files[L"config.cfg.bad3"], Utf16LEBytes(L"<CONFIG>"));
    EXPECT_FALSE(files->files.contains(L"config.cfg"));
    EXPECT_EQ(Lines(L"Engine::PlayerFile"),
              std::vector<std::wstring>{L"Engine::PlayerFile config.cfg ignored, the display does not start with its "
                                        L"settings: kept as config.cfg.bad3"});
}

TEST_F(PlayerFileTest, AFileThatCannotBeMovedIsNeverWrittenOver)
{
    const Bytes damaged = Utf16File(L"<PROFILMANAGER><PROFIL");
    files->files = {{L"profile.prf", damaged}};
    // Makes the file system refuse to move files.
    files->moves = false;
    Engine::PlayerFile file(L"profile.prf");
    Node read;
    EXPECT_FALSE(file.Load(read));
    // The damaged file is still at its path and is the only copy, so saving there has to be
    // refused.
    EXPECT_FALSE(file.MayWrite());
    EXPECT_EQ(files->files[L"profile.prf"], damaged);
    EXPECT_EQ(Lines(L"Engine::PlayerFile"),
              std::vector<std::wstring>{L"Engine::PlayerFile profile.prf ignored, it does not read whole (cut short): "
                                        L"it could not be moved to profile.prf.bad and is not written over"});
}

TEST_F(PlayerFileTest, IncludesAreDroppedNeverFollowed)
{
    // An absolute path would pull any node file of the disk into the player's file, and the
    // next save would write it into the save folder.
    files->files = {
        {L"profile.prf", Utf16File(L"<PROFILMANAGER><PROFIL NAME=\"Anna\"/><XML_INCLUDE FILE_NAME=\"secret.xml\"/>"
                                   L"</PROFILMANAGER>")},
        {L"secret.xml", Utf16File(L"<SECRET/>")},
    };
    Engine::PlayerFile file(L"profile.prf");
    Node read;
    // Taken before the load so that the difference counts only this load's opens. One more means
    // that profile.prf was opened and secret.xml was not even tried.
    const int opened = files->getFileCalls;
    EXPECT_TRUE(file.Load(read));
    EXPECT_EQ(files->getFileCalls, opened + 1);
    // The include element itself is gone too, so a later save would not carry it on. Dropping it
    // does not count as damage, as Load returned true.
    EXPECT_EQ(read.GetChildNodes().size(), 1u);
    EXPECT_EQ(read.GetChild(L"SECRET"), nullptr);
    EXPECT_EQ(Lines(L"secret.xml"),
              std::vector<std::wstring>{L"secret.xml not included: this file may not include others!"});

    // Content files still include.
    Node content;
    // Reads the same file through NodeFile directly, where the include is followed. This also
    // shows that secret.xml could be found, so its absence above comes from the player file's own
    // rule.
    ASSERT_TRUE(NodeFile::Load(content, L"profile.prf"));
    EXPECT_NE(content.GetChild(L"SECRET"), nullptr);
}

} // namespace
