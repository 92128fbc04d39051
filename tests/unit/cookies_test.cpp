// ClearIeCookies on the in-memory registry and directory: where the cookie folder comes from (the
// system's known folder, the Shell Folders value where that gives no answer), which texts name a
// cookie folder, what becomes of each kind of entry, its Low subfolder, and the outcome's count,
// with the faults real files cannot produce on demand (access denied). tests/win32 runs the same
// on Wine's real registry and files.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/fixed_known_folders.h"
#include "../support/memory_directory.h"
#include "../support/memory_registry.h"
#include "../support/ui_doubles.h"
#include "ie/cookies.h"

namespace velmora::test {
namespace {

using velmora::testing::FixedKnownFolders;
using velmora::testing::MemoryDirectory;
using Kind = MemoryDirectory::Entry::Kind;

const Text kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const Text kCleared = "Cookies успешно очищен";
const Text kNotFound = "Директория с Cookies не найдена";
const Text kFolder = "C:\\Users\\Пётр\\Cookies";

Text NotAllCleared(int stayed) {
    return "Cookies очищен не полностью: не удалось удалить файлов: " + std::to_string(stayed);
}

// Absolute, below a volume's root, "." and ".." resolved.
TEST(IsCookieFolderPath, TakesAnAbsoluteFolderBelowItsVolumesRoot) {
    for (const Text path :
         {"C:\\x", "c:\\Documents and Settings\\Пётр\\Cookies", "C:\\x\\Cookies\\", "C:/x/Cookies", "C:\\x\\.\\Cookies",
          "C:\\x\\..\\Cookies", "C:\\..\\x", "C:\\x\\\\Cookies", "\\\\server\\share\\Cookies", "//server/share/x",
          "\\\\?\\C:\\x", "\\\\?\\c:\\x\\", "\\\\.\\C:\\x", "\\\\?\\UNC\\server\\share\\x",
          "\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\x", "C:\\🍪\\クッキー", "C:\\x.\\y", "C:\\.x"})
        EXPECT_TRUE(IsCookieFolderPath(path)) << path;
}

TEST(IsCookieFolderPath, RefusesARootAndWhatIsRelative) {
    // A path that climbs back to its root is refused like the root: C:\x\..\..\.. ends at C:\, and
    // \\server\share\x\.. at the share, itself a root. C:Cookies names a drive but starts at that
    // drive's current folder, so it is relative. Windows drops trailing dots and spaces from
    // names, so C:\... need not open what its text says.
    for (const Text path : {"",
                            "C:\\",
                            "C:/",
                            "C:",
                            "c:",
                            "C:\\.",
                            "C:\\x\\..",
                            "C:\\x\\..\\",
                            "C:\\x\\..\\..\\..",
                            "C:\\\\",
                            "\\\\server\\share",
                            "\\\\server\\share\\",
                            "\\\\server\\share\\x\\..",
                            "\\\\server",
                            "\\\\server\\",
                            "\\\\",
                            "\\\\\\share\\x",
                            "\\\\?\\C:",
                            "\\\\?\\C:\\",
                            "\\\\.\\C:\\",
                            "\\\\?\\UNC\\server\\share",
                            "\\\\?\\UNC\\server\\share\\",
                            "\\\\?\\UNC\\server",
                            "\\\\?\\Volume{0}\\",
                            "\\\\.\\pipe\\x",
                            "\\\\?\\GLOBALROOT\\Device\\x",
                            "//?/C:/x",
                            ".",
                            "..",
                            "Cookies",
                            ".\\Cookies",
                            "..\\Cookies",
                            "C:Cookies",
                            "C:.",
                            "\\Cookies",
                            "/Cookies",
                            "\\\\..\\share\\x",
                            "C:\\...",
                            "C:\\x\\. ",
                            "C:\\ ",
                            "C:\\x\\ .. \\y",
                            "1:\\x",
                            "ＣＣ:\\x"})
        EXPECT_FALSE(IsCookieFolderPath(path)) << path;
}

class ClearIeCookiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory.AddVolumeRoot("C:\\");
        directory.AddFolder("C:\\Users\\Пётр");
        directory.AddFolder(kFolder);
        directory.AddFolder("C:\\elsewhere");
        PointCookiesAt(kFolder);
    }
    void PointCookiesAt(const Text& path) {
        registry.SetValue(RegistryRoot::CurrentUser, kShellFolders, "Cookies", StoredValue{kRegSz, path + '\0'});
    }
    void Clear() { ClearIeCookies(registry, knownFolders, directory, dialogs); }
    void ExpectOutcome(const Text& message) {
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions[0].text, "Вы действительно хотите очистить Cookies?");
        EXPECT_EQ(dialogs.questions[0].caption, "Очистка Cookies");
        EXPECT_EQ(dialogs.messages, std::vector<Text>{message});
        EXPECT_EQ(directory.LiveFolders(), 0) << "the folder is closed";
        EXPECT_EQ(registry.LiveAccessors(), 0);
    }
    std::vector<std::u16string> Left() const { return directory.Names(kFolder); }

    MemoryRegistry registry;
    MemoryDirectory directory;
    FixedKnownFolders knownFolders;  // no answer unless a test gives one: the Shell Folders value counts
    RecordingDialogs dialogs;
};

TEST_F(ClearIeCookiesTest, EveryFileGoesWhateverItsNameAndAttributes) {
    // Names that go wrong if turned into a code page on the way to deletion: a full-width ＼ can
    // become a real backslash, so "..＼victim.txt" would reach the parent folder, and café.txt can
    // lose its accent and hit cafe.txt. The lone surrogate 0xD800 is not valid UTF-16, so a strict
    // conversion would fail or alter it.
    const std::u16string names[] = {u"user@site[1].txt", u"..＼victim.txt", u"．．＼victim.txt",
                                    u"クッキー.txt",     u"🍪.txt",          u"café.txt",
                                    u"cafe.txt",         u"\xD800lone.txt", u"index.dat"};
    for (const auto& name : names) directory.AddFile(kFolder, name);
    // Windows refuses to delete a read-only file, so this one goes only if its attributes are
    // cleared first.
    directory.AddFile(kFolder, u"locked.txt", "x",
                      MemoryDirectory::kReadOnly | MemoryDirectory::kHidden | MemoryDirectory::kSystem);
    directory.AddFile("C:\\Users\\Пётр", u"victim.txt", "victim");
    Clear();
    ExpectOutcome(kCleared);
    EXPECT_TRUE(Left().empty());
    EXPECT_TRUE(directory.Find("C:\\Users\\Пётр", u"victim.txt"));
    const auto& touched = directory.Touched();
    EXPECT_EQ(std::count(touched.begin(), touched.end(), u"."), 0) << "the folder itself is left alone";
    EXPECT_EQ(std::count(touched.begin(), touched.end(), u".."), 0) << "and so is its parent";
    EXPECT_EQ(std::count(touched.begin(), touched.end(), u"cafe.txt"), 1) << "each file by its own name, once";
}

TEST_F(ClearIeCookiesTest, SubfoldersAndLinksStayUncountedAndWhatTheyLeadToUntouched) {
    directory.AddSubfolder(kFolder, u"sub", kFolder + "\\sub", MemoryDirectory::kHidden);
    directory.AddFile(kFolder + "\\sub", u"inner.txt", "inner", MemoryDirectory::kReadOnly);
    // Read-only serves as a tell-tale, like the hidden flag on sub: clearing attributes through
    // link.txt, or before looking at an entry's kind, would show here.
    directory.AddFile("C:\\elsewhere", u"target.txt", "target", MemoryDirectory::kReadOnly);
    directory.AddLink(kFolder, u"link.txt", "C:\\elsewhere\\target.txt");
    directory.AddLink(kFolder, u"folder-link", "C:\\elsewhere");
    directory.AddFile(kFolder, u"cookie.txt");
    Clear();
    // Three entries remain, yet the message is the full success: the count covers files that could
    // not be deleted, not folders or links.
    ExpectOutcome(kCleared);
    EXPECT_EQ(Left(), (std::vector<std::u16string>{u"folder-link", u"link.txt", u"sub"}));
    EXPECT_EQ(directory.Find(kFolder, u"sub")->attributes, MemoryDirectory::kHidden) << "the subfolder is left alone";
    EXPECT_EQ(directory.Find(kFolder + "\\sub", u"inner.txt")->attributes, MemoryDirectory::kReadOnly)
        << "never entered";
    EXPECT_EQ(directory.Find("C:\\elsewhere", u"target.txt")->content, "target");
    EXPECT_EQ(directory.Find("C:\\elsewhere", u"target.txt")->attributes, MemoryDirectory::kReadOnly);
}

// Held open without delete sharing, access denied, still there once deleted: each stays and is
// counted; the others go.
TEST_F(ClearIeCookiesTest, FilesThatStayAreCountedAndTheOthersGo) {
    directory.AddFile(kFolder, u"a.txt");
    directory.AddFile(kFolder, u"held.txt", "held", MemoryDirectory::kHidden);
    directory.AddFile(kFolder, u"denied.txt", "denied", MemoryDirectory::kSystem);
    directory.AddFile(kFolder, u"held read-only.txt", "x", MemoryDirectory::kReadOnly);
    directory.AddFile(kFolder, u"shared.txt");
    directory.AddFile(kFolder, u"z.txt");
    directory.Deny(kFolder, u"denied.txt");
    // The holders are kept in variables so that the files are still open while Clear runs; they
    // let go at the end of the test.
    const auto holder = directory.HoldWithoutDeleteSharing(kFolder, u"held.txt");
    const auto other = directory.HoldWithoutDeleteSharing(kFolder, u"held read-only.txt");
    // Windows accepts the deletion of such a file but keeps its name until the last handle closes,
    // so a delete call that succeeds does not prove the file gone.
    const auto sharer = directory.HoldSharingDeletion(kFolder, u"shared.txt");
    Clear();
    // The 4 are denied.txt, held.txt, held read-only.txt and shared.txt; a.txt and z.txt must go,
    // so a failure may not end the loop.
    ExpectOutcome(NotAllCleared(4));
    EXPECT_EQ(Left(), (std::vector<std::u16string>{u"denied.txt", u"held read-only.txt", u"held.txt", u"shared.txt"}));
    // Attributes are cleared before the delete is tried and not put back when it fails; for
    // denied.txt even the clearing is refused, so it keeps kSystem.
    EXPECT_EQ(directory.Find(kFolder, u"held.txt")->attributes, 0u) << "cleared all the same";
    EXPECT_EQ(directory.Find(kFolder, u"denied.txt")->attributes, MemoryDirectory::kSystem);
}

TEST_F(ClearIeCookiesTest, AnEmptyFolderIsClearedAndATrailingBackslashNamesTheSameFolder) {
    Clear();
    PointCookiesAt(kFolder + "\\");
    directory.AddFile(kFolder, u"new.txt");
    Clear();
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kCleared, kCleared}));
    EXPECT_EQ(directory.Opened(), (std::vector<Text>{kFolder, kFolder + "\\"})) << "the text as it is stored";
    EXPECT_TRUE(Left().empty());
}

// A root, the current folder or drive: never opened, whatever they hold.
TEST_F(ClearIeCookiesTest, AValueThatIsNoAbsoluteFolderBelowARootIsNotFoundAndNothingIsOpened) {
    directory.AddFile(kFolder, u"cookie.txt");
    // The last value looks absolute and deep but climbs three levels, past Cookies, Пётр and
    // Users, and ends at C:\.
    for (const Text value : {"", "C:\\", "C:", ".", "Cookies", "\\Users\\Пётр\\Cookies", "C:Cookies",
                             "\\\\server\\share\\", "\\\\?\\C:\\", "C:\\Users\\Пётр\\Cookies\\..\\..\\.."}) {
        PointCookiesAt(value);
        Clear();
    }
    // Ten values, ten runs, one message each: the 10 must follow the list above.
    EXPECT_EQ(dialogs.messages, std::vector<Text>(10, kNotFound));
    EXPECT_TRUE(directory.Opened().empty());
    EXPECT_EQ(Left(), std::vector<std::u16string>{u"cookie.txt"});
    EXPECT_EQ(registry.LiveAccessors(), 0);
}

TEST_F(ClearIeCookiesTest, AFolderThatCannotBeOpenedIsNotFound) {
    directory.AddFile(kFolder, u"cookie.txt");
    // Both paths pass the text check, being absolute and below a root, and fail only at opening:
    // one names nothing, the other a file.
    for (const Text& value : {kFolder + "\\missing", kFolder + "\\cookie.txt"}) {
        PointCookiesAt(value);
        Clear();
    }
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kNotFound, kNotFound}));
    EXPECT_EQ(Left(), std::vector<std::u16string>{u"cookie.txt"});
}

TEST_F(ClearIeCookiesTest, NoAtTheQuestionOpensNothing) {
    directory.AddFile(kFolder, u"cookie.txt");
    knownFolders.cookies = kFolder;
    dialogs.answer = false;
    Clear();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(knownFolders.asked, 0);
    EXPECT_TRUE(directory.Opened().empty());
    EXPECT_EQ(Left(), std::vector<std::u16string>{u"cookie.txt"});
}

// The system's answer names the folder; the Shell Folders value, which Windows keeps only for old
// programs, is not even read (a value of a type that would raise stays unread).
TEST_F(ClearIeCookiesTest, TheKnownFolderIsClearedAndShellFoldersIsNotRead) {
    directory.AddFile(kFolder, u"cookie.txt");
    directory.AddFile("C:\\elsewhere", u"other.txt");
    registry.SetValue(RegistryRoot::CurrentUser, kShellFolders, "Cookies", StoredValue{kRegDword, std::string("\x01\0\0\0", 4)});
    knownFolders.cookies = kFolder;
    Clear();
    ExpectOutcome(kCleared);
    EXPECT_EQ(knownFolders.asked, 1);
    EXPECT_TRUE(Left().empty());
    EXPECT_EQ(directory.Names("C:\\elsewhere"), std::vector<std::u16string>{u"other.txt"});
    EXPECT_EQ(directory.Opened(), std::vector<Text>{kFolder});
}

// What the system answers is checked as the value is, and a refused answer is not made good by
// the Shell Folders value: the user's folder is the system's, not an older copy of its name.
TEST_F(ClearIeCookiesTest, AKnownFolderThatIsNoCookieFolderIsNotFoundWithoutFallingBack) {
    directory.AddFile(kFolder, u"cookie.txt");
    for (const Text answer : {"", "C:\\", "Cookies", "C:\\Users\\Пётр\\missing"}) {
        knownFolders.cookies = answer;
        Clear();
    }
    EXPECT_EQ(dialogs.messages, std::vector<Text>(4, kNotFound));
    EXPECT_EQ(directory.Opened(), std::vector<Text>{"C:\\Users\\Пётр\\missing"});
    EXPECT_EQ(Left(), std::vector<std::u16string>{u"cookie.txt"});
}

// Protected Mode's Low subfolder, in whatever case, is emptied too and its files that stay are
// counted with the folder's; its subfolders, and every other subfolder, are left as they are.
TEST_F(ClearIeCookiesTest, TheLowSubfolderIsEmptiedAndCountedAndNoOtherSubfolderIsEntered) {
    for (const Text low : {"Low", "LOW"}) {
        SCOPED_TRACE(low);
        MemoryDirectory scene;
        scene.AddFolder(kFolder);
        const Text lowPath = kFolder + "\\" + low;
        scene.AddSubfolder(kFolder, Utf16FromText(low), lowPath);
        scene.AddFile(lowPath, u"AB12CD34.txt");
        scene.AddFile(lowPath, u"index.dat", "index", MemoryDirectory::kReadOnly | MemoryDirectory::kHidden);
        scene.AddFile(lowPath, u"held.txt");
        scene.AddSubfolder(lowPath, u"Low", lowPath + "\\Low");
        scene.AddFile(lowPath + "\\Low", u"deeper.txt");
        for (const std::u16string& other : {u"Low2", u"sub", u"lo", u"Lów"}) {
            scene.AddSubfolder(kFolder, other, kFolder + "\\" + TextFromUtf16(other));
            scene.AddFile(kFolder + "\\" + TextFromUtf16(other), u"kept.txt");
        }
        scene.AddFile(kFolder, u"top.txt");
        scene.AddFile(kFolder, u"held top.txt");
        const auto holder = scene.HoldWithoutDeleteSharing(lowPath, u"held.txt");
        const auto other = scene.HoldWithoutDeleteSharing(kFolder, u"held top.txt");
        knownFolders.cookies = kFolder;
        RecordingDialogs seen;
        ClearIeCookies(registry, knownFolders, scene, seen);
        EXPECT_EQ(seen.messages, std::vector<Text>{NotAllCleared(2)});
        EXPECT_EQ(scene.Names(lowPath), (std::vector<std::u16string>{u"Low", u"held.txt"}));
        EXPECT_EQ(scene.Names(lowPath + "\\Low"), std::vector<std::u16string>{u"deeper.txt"});
        for (const std::u16string& name : {u"Low2", u"sub", u"lo", u"Lów"})
            EXPECT_EQ(scene.Names(kFolder + "\\" + TextFromUtf16(name)), std::vector<std::u16string>{u"kept.txt"})
                << TextFromUtf16(name);
        EXPECT_EQ(scene.LiveFolders(), 0) << "both folders are closed";
    }
}

// A Low that is a link, or a file of that name, is no folder of cookies: neither it nor what it
// leads to is touched, and it is not counted.
TEST_F(ClearIeCookiesTest, ALowThatIsALinkOrAFileIsLeftAlone) {
    directory.AddFile("C:\\elsewhere", u"precious.txt");
    directory.AddLink(kFolder, u"Low", "C:\\elsewhere");
    directory.AddFile(kFolder, u"cookie.txt");
    knownFolders.cookies = kFolder;
    Clear();
    ExpectOutcome(kCleared);
    EXPECT_EQ(Left(), std::vector<std::u16string>{u"Low"});
    EXPECT_EQ(directory.Names("C:\\elsewhere"), std::vector<std::u16string>{u"precious.txt"});
    EXPECT_EQ(directory.Opened(), std::vector<Text>{kFolder}) << "nothing but the folder is opened";
}

// Where the system gives no answer, the Shell Folders value names the folder, and its Low is
// emptied as well.
TEST_F(ClearIeCookiesTest, WithoutTheSystemsAnswerTheShellFoldersValueAndItsLowAreCleared) {
    directory.AddSubfolder(kFolder, u"Low", kFolder + "\\Low");
    directory.AddFile(kFolder + "\\Low", u"low.txt");
    directory.AddFile(kFolder, u"cookie.txt");
    Clear();
    ExpectOutcome(kCleared);
    EXPECT_EQ(knownFolders.asked, 1);
    EXPECT_EQ(Left(), std::vector<std::u16string>{u"Low"});
    EXPECT_TRUE(directory.Names(kFolder + "\\Low").empty());
}

}  // namespace
}  // namespace velmora::test
