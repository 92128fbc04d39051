// The Win32 folders on real files under Wine: the contract that the in-memory double keeps too,
// and what only the real system decides: Unix links and names that Wine lists but cannot open
// as themselves, hard links, long paths, a link put in the opened folder's place.
#include "platform/win32/directory_win32.h"

#include <iostream>

#include "ie/cookies.h"

#include "../support/directory_contract.h"
#include "../support/win32_scratch.h"
#include "platform/win32/wide.h"
#include "file_system_answers.h"
#include "unix_side.h"

namespace velmora::testing {
namespace {

constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::wstring Wide(const std::u16string& name) { return std::wstring(name.begin(), name.end()); }

// A scratch folder "cookies" with "outside" beside it, both in a fresh folder (their parent).
class Win32Environment {
public:
    Win32Environment() {
        ScratchFolder::MakeFolder(Utf8(folder_));
        ScratchFolder::MakeFolder(Utf8(outside_));
    }
    ~Win32Environment() { ::DeleteFileW((parent_ + L"\\victim.txt").c_str()); }

    Directory& Dir() { return directory_; }
    Text FolderPath() { return Utf8(folder_); }
    Text PathOf(const std::u16string& name) { return Utf8(At(name)); }
    Text RootPath() { return "C:\\"; }

    void MakeFile(const std::u16string& name, const std::string& content, unsigned attributes) {
        Write(At(name), content, attributes);
    }
    void MakeFolder(const std::u16string& name, unsigned attributes) {
        ScratchFolder::MakeFolder(Utf8(At(name)));
        if (attributes && !::SetFileAttributesW(At(name).c_str(), attributes)) ADD_FAILURE() << "attributes";
    }
    void MakeSubfolderFile(const std::u16string& folder, const std::u16string& name, const std::string& content) {
        Write(At(folder) + L"\\" + Wide(name), content, 0);
    }
    void MakeParentFile(const std::u16string& name, const std::string& content) {
        Write(parent_ + L"\\" + Wide(name), content, 0);
    }
    void MakeOutsideFile(const std::u16string& name, const std::string& content, unsigned attributes) {
        Write(outside_ + L"\\" + Wide(name), content, attributes);
    }
    void LinkToOutsideFile(const std::u16string& link, const std::u16string& outsideName) {
        Link(link, outside_ + L"\\" + Wide(outsideName));
    }
    void LinkToOutsideFolder(const std::u16string& link) {
        ScratchFolder::MakeFolder(Utf8(outside_ + L"\\folder"));
        Write(outside_ + L"\\folder\\kept.txt", "kept", 0);
        Link(link, outside_ + L"\\folder");
    }

    // By the listing, so that a link counts as itself, whatever it leads to.
    bool Exists(const std::u16string& name) {
        WIN32_FIND_DATAW found{};
        win32::UniqueFindHandle search(::FindFirstFileW((folder_ + L"\\*").c_str(), &found));
        if (!search) return false;
        do {
            if (Wide(name) == found.cFileName) return true;
        } while (::FindNextFileW(search.get(), &found));
        return false;
    }
    std::optional<std::string> ContentOf(const std::u16string& name) { return Content(At(name)); }
    std::optional<std::string> SubfolderContentOf(const std::u16string& folder, const std::u16string& name) {
        return Content(At(folder) + L"\\" + Wide(name));
    }
    std::optional<std::string> ParentContentOf(const std::u16string& name) {
        return Content(parent_ + L"\\" + Wide(name));
    }
    std::optional<std::string> OutsideContentOf(const std::u16string& name) {
        return Content(outside_ + L"\\" + Wide(name));
    }
    std::optional<std::string> OutsideFolderContent() { return Content(outside_ + L"\\folder\\kept.txt"); }
    unsigned AttributesOf(const std::u16string& name) {
        return ::GetFileAttributesW(At(name).c_str()) & kDosAttributes;
    }
    unsigned OutsideAttributesOf(const std::u16string& name) {
        return ::GetFileAttributesW((outside_ + L"\\" + Wide(name)).c_str()) & kDosAttributes;
    }
    win32::UniqueFileHandle HoldWithoutDeleteSharing(const std::u16string& name) {
        win32::UniqueFileHandle file(::CreateFileW(At(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) ADD_FAILURE() << "cannot hold " << TextFromUtf16(name) << ": " << ::GetLastError();
        return file;
    }
    win32::UniqueFileHandle HoldSharingDeletion(const std::u16string& name) {
        win32::UniqueFileHandle file(::CreateFileW(At(name).c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
        if (!file) ADD_FAILURE() << "cannot hold " << TextFromUtf16(name) << ": " << ::GetLastError();
        return file;
    }

    const std::wstring& Folder() const { return folder_; }
    const std::wstring& Outside() const { return outside_; }
    const std::wstring& Parent() const { return parent_; }
    std::wstring At(const std::u16string& name) const { return folder_ + L"\\" + Wide(name); }
    static Text Utf8(const std::wstring& path) { return win32::Utf8FromWide(path); }
    // A Unix-side entry of the scratch folder, removed before the folder is.
    void Keep(UnixEntry entry) { unixEntries_.push_back(std::move(entry)); }

private:
    static void Write(const std::wstring& path, const std::string& content, unsigned attributes) {
        ScratchFolder::MakeFile(Utf8(path), content);
        if (attributes && !::SetFileAttributesW(path.c_str(), attributes)) ADD_FAILURE() << "attributes";
    }
    static std::optional<std::string> Content(const std::wstring& path) { return ScratchFolder::ContentOf(Utf8(path)); }
    void Link(const std::u16string& link, const std::wstring& target) {
        if (UnderWine()) {
            Keep(UnixEntry::Symlink(folder_, TextFromUtf16(link), target));
        } else if (!::CreateSymbolicLinkW(At(link).c_str(), target.c_str(),
                                          (::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY ? 1 : 0) |
                                              2 /* SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE */)) {
            ADD_FAILURE() << "cannot make the link " << TextFromUtf16(link) << ": " << ::GetLastError();
        }
    }

    ScratchFolder scratch_;
    const std::wstring parent_ = win32::WideFromUtf8(scratch_.Root());
    const std::wstring folder_ = parent_ + L"\\cookies";
    const std::wstring outside_ = parent_ + L"\\outside";
    std::vector<UnixEntry> unixEntries_;  // released before the scratch folder goes
    win32::Win32Directory directory_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, DirectoryContract, Win32Environment);

// The same folders with the answers that a FAT32 or exFAT volume gives on Windows (no attribute
// tag, no POSIX deletion): the cookie cleaner's folders keep the contract there as well.
INSTANTIATE_TYPED_TEST_SUITE_P(Fat, DirectoryContract, OnFat<Win32Environment>);

class Win32FolderTest : public ::testing::Test {
protected:
    std::unique_ptr<Folder> Open() { return OpenScratchFolder(env); }
    static std::vector<std::u16string> Listed(Folder& folder) { return ListedNames(folder); }
    void SetUp() override {
        if (!UnderWine()) GTEST_SKIP() << "Wine's Unix side";
    }

    Win32Environment env;
};

// Wine marks a Unix link to a folder as a reparse point and one to a file as nothing, and opens
// either as its target even when asked not to. Neither is followed, and one that leads nowhere is
// not even listed.
TEST_F(Win32FolderTest, UnixLinksAreLeftWhateverTheyLeadTo) {
    env.MakeOutsideFile(u"target.txt", "target", FILE_ATTRIBUTE_HIDDEN);
    env.MakeFile(u"sibling.txt", "sibling", 0);
    env.Keep(UnixEntry::Symlink(env.Folder(), "to-sibling", env.At(u"sibling.txt")));
    env.Keep(UnixEntry::Symlink(env.Folder(), "to-parent", env.Parent()));
    env.Keep(UnixEntry::Symlink(env.Folder(), "dangling", env.Outside() + L"\\missing.txt"));
    env.Keep(UnixEntry::Symlink(env.Folder(), "クッキー.lnk", env.Outside() + L"\\target.txt"));
    const auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(Listed(*folder),
              (std::vector<std::u16string>{u"sibling.txt", u"to-parent", u"to-sibling", u"クッキー.lnk"}));
    for (const std::u16string name : {u"to-sibling", u"to-parent", u"クッキー.lnk"}) {
        EXPECT_EQ(folder->RemoveFile(name), Removal::Elsewhere) << TextFromUtf16(name);
        EXPECT_FALSE(folder->ClearAttributes(name)) << TextFromUtf16(name);
    }
    EXPECT_EQ(folder->RemoveFile(u"dangling"), Removal::Missing);
    EXPECT_EQ(env.ContentOf(u"sibling.txt"), "sibling");
    EXPECT_EQ(env.OutsideContentOf(u"target.txt"), "target");
    EXPECT_EQ(env.OutsideAttributesOf(u"target.txt"), static_cast<unsigned>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(env.Exists(u"to-sibling"));
    EXPECT_EQ(folder->RemoveFile(u"sibling.txt"), Removal::Removed) << "the file itself goes by its own name";
}

// A Unix name may hold what no Windows name holds. Wine lists a backslash as it is: joined to the
// folder's path, "..\victim.txt" names the parent's victim.txt.
TEST_F(Win32FolderTest, UnixNamesWineCannotOpenAsThemselvesStayAndSoDoesEverythingElse) {
    env.MakeParentFile(u"victim.txt", "victim");
    env.MakeFile(u"x", "x", 0);
    env.Keep(UnixEntry::File(env.Folder(), "..\\\\victim.txt"));
    env.Keep(UnixEntry::File(env.Folder(), "q*?.txt"));
    env.Keep(UnixEntry::File(env.Folder(), "x."));
    const auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(Listed(*folder), (std::vector<std::u16string>{u"..\\victim.txt", u"q*?.txt", u"x", u"x."}));
    EXPECT_EQ(folder->RemoveFile(u"..\\victim.txt"), Removal::Refused);
    EXPECT_EQ(folder->RemoveFile(u"q*?.txt"), Removal::Refused) << "Wine refuses the name";
    // Wine drops a name's trailing dots, so "x." opens "x": another file, never removed for it.
    EXPECT_NE(folder->RemoveFile(u"x."), Removal::Removed);
    EXPECT_EQ(env.ParentContentOf(u"victim.txt"), "victim");
    EXPECT_EQ(env.ContentOf(u"x"), "x");
}

// Bytes that are no UTF-8 (a byte 0xFF; the three bytes UTF-8 would give a lone surrogate) come
// back from Wine as U+FFFD, and that name still opens the file. A lone surrogate itself cannot be
// made into a name under Wine: the Windows side refuses it.
TEST_F(Win32FolderTest, UnixNamesOfBytesThatAreNoUtf8AreRemoved) {
    EXPECT_FALSE(win32::UniqueFileHandle(
        ::CreateFileW(env.At(u"\xD800.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)));
    env.Keep(UnixEntry::File(env.Folder(), "\\377.txt"));
    env.Keep(UnixEntry::File(env.Folder(), "\\355\\240\\200.txt"));
    const auto folder = Open();
    ASSERT_TRUE(folder);
    const auto names = Listed(*folder);
    ASSERT_EQ(names.size(), 2u);
    for (const auto& name : names) {
        EXPECT_NE(name.find(u'\uFFFD'), std::u16string::npos) << TextFromUtf16(name);
        EXPECT_EQ(folder->RemoveFile(name), Removal::Removed) << TextFromUtf16(name);
    }
    EXPECT_TRUE(Listed(*env.Dir().OpenFolder(env.FolderPath())).empty());
}

// The opened folder moved away, and a link to another folder put in its place: what the link
// leads to is never touched, although the folder's path now names it.
TEST_F(Win32FolderTest, ALinkThatTookTheOpenedFoldersPathIsNotFollowed) {
    env.MakeFile(u"cookie.txt", "old", 0);
    const auto folder = Open();
    ASSERT_TRUE(folder);
    const std::wstring elsewhere = env.Parent() + L"\\elsewhere";
    ScratchFolder::MakeFolder(Win32Environment::Utf8(elsewhere));
    ScratchFolder::MakeFile(Win32Environment::Utf8(elsewhere + L"\\cookie.txt"), "elsewhere");
    ASSERT_TRUE(::MoveFileW(env.Folder().c_str(), (env.Parent() + L"\\moved").c_str())) << ::GetLastError();
    env.Keep(UnixEntry::Symlink(env.Parent(), "cookies", elsewhere));
    EXPECT_NE(folder->RemoveFile(u"cookie.txt"), Removal::Removed);
    EXPECT_FALSE(folder->ClearAttributes(u"cookie.txt"));
    EXPECT_EQ(ScratchFolder::ContentOf(Win32Environment::Utf8(elsewhere + L"\\cookie.txt")), "elsewhere");
}

// Not Wine's: the plain Win32 behaviour of links that are no reparse points, and long names.
class Win32FolderOnRealFiles : public Win32FolderTest {
protected:
    void SetUp() override {}
};

// What the listing said of an entry counts for nothing: one listed as a plain file that its own
// handle tells to be a reparse point (on Windows, a symbolic link that took its place after the
// listing) is neither removed nor changed.
TEST_F(Win32FolderOnRealFiles, AnEntryListedAsAFileThatIsALinkOnceOpenedIsLeftAlone) {
    env.MakeFile(u"cookie.txt", "kept", FILE_ATTRIBUTE_HIDDEN);
    const auto folder = Open();
    ASSERT_TRUE(folder);
    std::u16string name;
    while (folder->Next(name) && name != u"cookie.txt") {
    }
    ASSERT_EQ(name, u"cookie.txt") << "listed as a file just before";
    FileSystemAnswers answers;
    answers.adjustQuery = [](int informationClass, void* information) {
        if (informationClass == win32::kFileBasicInformation)
            static_cast<FILE_BASIC_INFORMATION*>(information)->FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    };
    EXPECT_EQ(folder->RemoveFile(name), Removal::Elsewhere);
    EXPECT_EQ(folder->RemoveFile(name, ReadOnlyFiles::Refused), Removal::Elsewhere);
    EXPECT_FALSE(folder->ClearAttributes(name));
    EXPECT_EQ(env.ContentOf(u"cookie.txt"), "kept");
    EXPECT_EQ(env.AttributesOf(u"cookie.txt"), static_cast<unsigned>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(answers.Calls(false, win32::kFileBasicInformation).empty()) << "asked of the opened entry";
}

// A hard link is a name of the folder's own: it goes, and the file keeps its other name.
TEST_F(Win32FolderOnRealFiles, AHardLinkGoesAndItsFileStaysBehindItsOtherName) {
    env.MakeOutsideFile(u"shared.txt", "shared", 0);
    ASSERT_TRUE(::CreateHardLinkW(env.At(u"hard.txt").c_str(), (env.Outside() + L"\\shared.txt").c_str(), nullptr));
    const auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->RemoveFile(u"hard.txt"), Removal::Removed);
    EXPECT_FALSE(env.Exists(u"hard.txt"));
    EXPECT_EQ(env.OutsideContentOf(u"shared.txt"), "shared");
}

// Paths longer than MAX_PATH: the folder still checks every entry's full name. (A Unix name holds
// at most 255 bytes, so the name is ASCII.)
TEST_F(Win32FolderOnRealFiles, AnEntryWhosePathIsLongerThanMaxPathIsRemoved) {
    const std::u16string name = std::u16string(240, u'c') + u".txt";
    const std::wstring path = L"\\\\?\\" + env.At(name);
    ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
    win32::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file);
    file.reset();
    const auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(Listed(*folder), std::vector<std::u16string>{name});
    EXPECT_EQ(folder->RemoveFile(name), Removal::Removed);
    EXPECT_FALSE(env.Exists(name));
}

// The opened folder moved away and another made at its path, holding a file of the same name:
// that file is never touched. (Under Wine the removal is then lost altogether: Wine deletes by
// the path the file was opened at, and only when that path still names the same file; the file
// left is counted.)
TEST_F(Win32FolderOnRealFiles, AFolderThatTookTheOpenedFoldersPathKeepsItsFiles) {
    env.MakeFile(u"cookie.txt", "old", 0);
    const auto folder = Open();
    ASSERT_TRUE(folder);
    ASSERT_TRUE(::MoveFileW(env.Folder().c_str(), (env.Parent() + L"\\moved").c_str())) << ::GetLastError();
    ScratchFolder::MakeFolder(env.FolderPath());
    env.MakeFile(u"cookie.txt", "new", 0);
    const CookieFolderOutcome outcome = EmptyCookieFolder(*folder);
    EXPECT_EQ(env.ContentOf(u"cookie.txt"), "new");
    const bool left =
        ScratchFolder::ContentOf(Win32Environment::Utf8(env.Parent() + L"\\moved\\cookie.txt")).has_value();
    EXPECT_EQ(outcome.stayed, left ? 1u : 0u) << "the count tells whether the file itself is left";
}

// Polls for `path` to exist, for two minutes at most: a busy machine may be slow to start a process.
bool AppearsSoon(const std::wstring& path) {
    for (int waited = 0; waited < 12000; ++waited) {
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        ::Sleep(10);
    }
    return false;
}

// Exchanges two paths atomically, over and over, an even number of times in all, so that both end
// where they were: until a stop file appears, or after ten minutes whatever happens to the test.
// Marks its second exchange, and its end with the number of exchanges.
constexpr const char* kSwapper = R"(import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
a, b, stop, running, stopped = (s.encode() for s in sys.argv[1:6])
n, end = 0, time.monotonic() + 600
while libc.renameat2(-100, a, -100, b, 2) == 0:
    n += 1
    if n == 2:
        open(running, "w").close()
    if n % 2 == 0 and (os.path.exists(stop) or time.monotonic() > end):
        break
with open(stopped + b".part", "w") as f:
    f.write(str(n) + " " + os.strerror(ctypes.get_errno()))
os.rename(stopped + b".part", stopped)
)";

// Runs the swapper on two paths, and stops it however the test ends.
class Swapper {
public:
    Swapper(const std::wstring& folder, const std::wstring& a, const std::wstring& b)
        : stop_(folder + L"\\stop"), running_(folder + L"\\running"), stopped_(folder + L"\\stopped") {
        std::vector<std::string> arguments{kSwapper};
        for (const auto& path : {a, b, stop_, running_, stopped_}) arguments.push_back(UnixPathOf(path).value_or(""));
        launched_ = RunShell("python3 -c \"$1\" \"$2\" \"$3\" \"$4\" \"$5\" \"$6\" >/dev/null 2>&1 &", arguments);
        started_ = launched_ && AppearsSoon(running_);
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    ~Swapper() { Stop(); }

    bool Started() const { return started_; }
    // What it wrote at its end: the number of exchanges and the last error.
    const std::string& Ended() const { return ended_; }
    // Stops it and answers how many exchanges it made; -1 when it did not end, or ended on an odd
    // number (the paths swapped).
    int Stop() {
        if (!launched_) return -1;
        if (exchanges_ == -1) {
            ScratchFolder::MakeFile(Win32Environment::Utf8(stop_), "");
            const auto count =
                AppearsSoon(stopped_) ? ScratchFolder::ContentOf(Win32Environment::Utf8(stopped_)) : std::nullopt;
            ended_ = count.value_or("no end");
            exchanges_ = count && !count->empty() && std::stoi(*count) % 2 == 0 ? std::stoi(*count) : -2;
        }
        return exchanges_ < 0 ? -1 : exchanges_;
    }

private:
    std::wstring stop_, running_, stopped_;
    bool launched_ = false;
    bool started_ = false;
    int exchanges_ = -1;  // -1 not yet stopped, -2 stopped in no good state
    std::string ended_;
};

// Another process keeps exchanging the opened folder's path with a link to a folder that holds
// files of the same names, while the cookie folder is emptied. Wine deletes by path when the
// handle closes, and only if the path still leads to the same file at that moment, and reports
// nothing; it names an entry opened while the path was swapped after the other folder, so that it
// is taken for a link. So the count is checked against what is left: every file left is counted,
// or was taken for a link and left alone. What the other folder lost, a swap between Wine's
// look-up and its unlink, is shown, not asserted: nothing on the Windows side can prevent it.
// A fresh folder in the test's working folder (the build tree), out of the prefix's user folders:
// the prefix's start-up seals every link it finds there, and this one lives for seconds.
class WorkingFolder {
public:
    WorkingFolder() {
        wchar_t current[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, current);
        path_ = std::wstring(current) + L"\\velmora-swap-" + std::to_wstring(::GetCurrentProcessId());
        RemoveTree(path_);
        ScratchFolder::MakeFolder(win32::Utf8FromWide(path_));
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() { RemoveTree(path_); }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

TEST_F(Win32FolderTest, EachAnswerTellsWhatIsLeftWhileAnotherProcessSwapsTheFolderWithALink) {
    constexpr int kFiles = 2000;
    const WorkingFolder base;  // removed last, when the link in it is gone
    const std::wstring cookies = base.Path() + L"\\cookies", other = base.Path() + L"\\other";
    ScratchFolder::MakeFolder(win32::Utf8FromWide(cookies));
    ScratchFolder::MakeFolder(win32::Utf8FromWide(other));
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        names.push_back("cookie" + std::to_string(i) + ".txt");
        ScratchFolder::MakeFile(win32::Utf8FromWide(cookies) + "\\" + names.back(), "cookie");
        ScratchFolder::MakeFile(win32::Utf8FromWide(other) + "\\" + names.back(), "other");
    }
    const auto folder = env.Dir().OpenFolder(win32::Utf8FromWide(cookies));
    ASSERT_TRUE(folder);
    const UnixEntry link = UnixEntry::Symlink(base.Path(), "swap", other);
    Swapper swapper(base.Path(), cookies, base.Path() + L"\\swap");
    ASSERT_TRUE(swapper.Started()) << "the swapping process did not start: " << (swapper.Stop(), swapper.Ended());

    const CookieFolderOutcome outcome = EmptyCookieFolder(*folder);
    const int exchanges = swapper.Stop();
    ASSERT_GE(exchanges, 2) << "the swapping process did not end with the paths back: " << swapper.Ended();

    std::size_t left = 0, otherLost = 0;
    for (const auto& name : names) {
        left += ScratchFolder::ContentOf(win32::Utf8FromWide(cookies) + "\\" + name).has_value();
        otherLost += !ScratchFolder::ContentOf(win32::Utf8FromWide(other) + "\\" + name).has_value();
    }
    std::cout << kFiles << " files, " << exchanges << " exchanges: " << left << " left, " << outcome.stayed
              << " of them counted, " << outcome.leftAsLinks << " taken for links; the other folder lost " << otherLost
              << "\n";
    EXPECT_EQ(outcome.stayed + outcome.leftAsLinks, left) << "every file left is counted or was taken for a link";
    EXPECT_LT(left, names.size());
}

TEST_F(Win32FolderOnRealFiles, TheRootOfADriveOrAFolderThatResolvesToItIsRefused) {
    for (const Text path : {"C:\\", "C:\\.", "C:\\windows\\..", "C:\\windows\\..\\", "Z:\\", "\\\\?\\C:\\"})
        EXPECT_FALSE(env.Dir().OpenFolder(path)) << path;
    EXPECT_TRUE(env.Dir().OpenFolder("C:\\windows\\system32\\.."));
}

}  // namespace
}  // namespace velmora::testing
