// ClearIeCookies on real files and Wine's real registry: the "Cookies" value of the current
// user's Shell Folders key (saved and put back) names a scratch folder. The faults the real
// registry cannot produce on demand run on the in-memory double with the same real files.
#include <gtest/gtest.h>

#include "../support/memory_registry.h"
#include "../support/registry_error_of.h"
#include "../support/ui_doubles.h"
#include "ie/cookies.h"
#include "platform/errors.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/wide.h"
#include "raw_registry.h"
#include "test_folder.h"
#include "unix_side.h"

namespace velmora::test {
namespace {

// Relative to HKEY_CURRENT_USER. The raw registry helpers take it wide, and the fixture on the
// in-memory double converts the same constant to UTF-8, so both groups of tests speak of one key.
const std::wstring kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The result texts are compared whole, so a change of wording in the program must be made here
// too.
const Text kCleared = "Cookies успешно очищен";
const Text kNotFound = "Директория с Cookies не найдена";
// The number at the end is part of the text: expecting this message asserts that exactly one file
// was counted as left, not only that something stayed.
const Text kOneStayed = "Cookies очищен не полностью: не удалось удалить файлов: 1";
// A mask for comparisons: real files may carry other bits, such as the archive bit 0x20, which say
// nothing about what the clearing did. Only 0x1, 0x2 and 0x4 get through.
constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Runs the function against the real registry and real files, with only the dialogs replaced by a
// recorder. A test fills the folder, points the value at it, calls Clear and then compares the
// recorded dialogs with what is left on disk.
class FixedKeysClearIeCookies : public ::testing::Test {
protected:
    // Writes past the program's own registry class, so an error in that class cannot hide itself
    // here. ASSERT_TRUE leaves only this helper: after a failed write the test is marked failed
    // but its body runs on.
    void PointCookiesAt(const std::wstring& folderPath) {
        ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, kShellFolders, L"Cookies", folderPath));
    }
    void Clear() { ClearIeCookies(registry, directory, dialogs); }
    // For tests that call Clear exactly once: the recorder keeps adding up over the whole test, so
    // a second run would make two questions. The size is asserted first because the lines after it
    // index the first question. An empty list means that no result message was shown.
    void ExpectAskedOnceThen(const std::vector<Text>& messages) {
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions[0].text, "Вы действительно хотите очистить Cookies?");
        EXPECT_EQ(dialogs.questions[0].caption, "Очистка Cookies");
        EXPECT_EQ(dialogs.messages, messages);
    }

    // Declared first, so it is constructed before a test can change the key and destroyed after
    // all the other members.
    SavedRegistryKey savedShellFolders{HKEY_CURRENT_USER, kShellFolders};
    TestFolder folder;
    win32::Win32Registry registry;
    win32::Win32Directory directory;
    RecordingDialogs dialogs;
};

TEST_F(FixedKeysClearIeCookies, DeletesReadOnlyHiddenAndSystemFiles) {
    folder.MakeFile(L"user@site[1].txt");
    folder.MakeFile(L"read-only.txt", "x", FILE_ATTRIBUTE_READONLY);
    folder.MakeFile(L"hidden.txt", "x", FILE_ATTRIBUTE_HIDDEN);
    folder.MakeFile(L"system.txt", "x", FILE_ATTRIBUTE_SYSTEM);
    // All three attributes at once, so removing just one of them before the deletion would not be
    // enough.
    folder.MakeFile(L"index.dat", "x", kDosAttributes);
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    for (const wchar_t* name : {L"user@site[1].txt", L"read-only.txt", L"hidden.txt", L"system.txt", L"index.dat"})
        EXPECT_FALSE(folder.Exists(name)) << win32::Utf8FromWide(name);
    // An empty name stands for the folder's own path.
    EXPECT_TRUE(folder.Exists(L"")) << "the folder itself stays";
}

TEST_F(FixedKeysClearIeCookies, ASubfolderAndItsFilesStayUntouched) {
    folder.MakeFolder(L"sub");
    folder.MakeFile(L"sub\\inner.txt", "inner");
    folder.MakeFile(L"sub\\locked.txt", "locked", FILE_ATTRIBUTE_READONLY);
    // Gives the subfolder an attribute to lose: code that cleared the attributes of each entry
    // before finding out that it is a folder would be caught by the last check.
    ASSERT_TRUE(SetFileAttributesW(folder.At(L"sub").c_str(), FILE_ATTRIBUTE_HIDDEN));
    folder.MakeFile(L"top.txt");
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_FALSE(folder.Exists(L"top.txt"));
    EXPECT_EQ(folder.Content(L"sub\\inner.txt"), "inner");
    EXPECT_EQ(folder.Content(L"sub\\locked.txt"), "locked");
    EXPECT_TRUE(folder.Attributes(L"sub\\locked.txt") & FILE_ATTRIBUTE_READONLY) << "not entered";
    EXPECT_EQ(folder.Attributes(L"sub") & kDosAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN))
        << "the subfolder keeps its attributes";
}

TEST_F(FixedKeysClearIeCookies, AFileInUseStaysAndIsCountedTheOthersGoAndASecondRunClearsAgain) {
    folder.MakeFile(L"a.txt");
    folder.MakeFile(L"held.txt", "held", FILE_ATTRIBUTE_HIDDEN);
    folder.MakeFile(L"z.txt");
    // FILE_SHARE_DELETE is left out, so Windows refuses to open the file for deletion while this
    // handle lives; sharing reads and writes does not help.
    const HANDLE held = CreateFileW(folder.At(L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kOneStayed});
    EXPECT_FALSE(folder.Exists(L"a.txt"));
    EXPECT_FALSE(folder.Exists(L"z.txt"));
    EXPECT_EQ(folder.Content(L"held.txt"), "held");
    // The attributes go before the deletion is tried and are not put back when it fails, so the
    // hidden bit set above is gone although the file stayed.
    EXPECT_EQ(folder.Attributes(L"held.txt") & kDosAttributes, 0u) << "its attributes are cleared all the same";

    // The second run meets the held file again together with a fresh one. The messages of both
    // runs are compared as one list, since the recorder is not reset between them.
    folder.MakeFile(L"new.txt");
    Clear();
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kOneStayed, kOneStayed}));
    EXPECT_FALSE(folder.Exists(L"new.txt"));
    EXPECT_TRUE(folder.Exists(L"held.txt"));
    // Closed only after both runs are checked, because this open handle is what keeps held.txt in
    // place.
    CloseHandle(held);
}

// A file that another program holds while sharing its deletion is deleted, but Wine carries that
// out only when the holder closes it: the message counts exactly the files still there.
TEST_F(FixedKeysClearIeCookies, TheCountIsOfTheFilesStillThereOnceEveryDeletionIsDone) {
    folder.MakeFile(L"a.txt");
    folder.MakeFile(L"shared.txt", "shared", FILE_ATTRIBUTE_HIDDEN);
    // Unlike the test before, deletion is shared here, so deleting succeeds while the handle is
    // open and only the moment when the name disappears is left to the system.
    const HANDLE shared =
        CreateFileW(folder.At(L"shared.txt").c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    PointCookiesAt(folder.Path());
    Clear();
    // Looked up after Clear and before the handle is closed, the only moment that shows what the
    // count should have been. A name still listed calls for a count of 1, a name already gone for
    // the plain success message.
    const bool left = folder.Exists(L"shared.txt");
    ExpectAskedOnceThen({left ? kOneStayed : kCleared});
    EXPECT_FALSE(folder.Exists(L"a.txt"));
    CloseHandle(shared);
    EXPECT_FALSE(folder.Exists(L"shared.txt")) << "gone once its holder has closed it";
}

// The mend: "." and ".." are skipped, so the cookie folder and its parent keep their attributes.
TEST_F(FixedKeysClearIeCookies, AnEmptyFolderStaysAsItWasAndSoDoesItsParent) {
    // Folder and parent get different attributes, hidden with system (6) and hidden alone (2), so
    // each check below has its own value to find.
    ASSERT_TRUE(SetFileAttributesW(folder.Path().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetFileAttributesW(folder.Parent().c_str(), FILE_ATTRIBUTE_HIDDEN));
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    // A folder that had vanished would fail here as well: GetFileAttributesW then answers
    // INVALID_FILE_ATTRIBUTES, all bits set, which the mask turns into 7, not 6.
    EXPECT_EQ(GetFileAttributesW(folder.Path().c_str()) & kDosAttributes,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesW(folder.Parent().c_str()) & kDosAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(FixedKeysClearIeCookies, AFolderWithCyrillicNamesIsFoundAndEmptied) {
    // A second scratch folder whose own path is Cyrillic, so the path read from the registry is
    // tested along with the file names. All these letters, Ё and № included, exist in
    // Windows-1251; names outside it have a test of their own.
    TestFolder cyrillic(L" Куки Ёжика");
    cyrillic.MakeFile(L"печенье №1.txt");
    cyrillic.MakeFile(L"Пётр@сайт.рф[2].txt", "x", FILE_ATTRIBUTE_READONLY);
    PointCookiesAt(cyrillic.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_FALSE(cyrillic.Exists(L"печенье №1.txt"));
    EXPECT_FALSE(cyrillic.Exists(L"Пётр@сайт.рф[2].txt"));
}

// The mend: a folder that is not there, or a file, is no cookie folder that was emptied.
TEST_F(FixedKeysClearIeCookies, AMissingFolderOrAFileIsReportedNotFound) {
    folder.MakeFile(L"bystander.txt");
    PointCookiesAt(folder.At(L"missing"));
    Clear();
    // The path now leads to something that exists but is a file, so a mere check for existence
    // would not be enough to answer "not found".
    PointCookiesAt(folder.At(L"bystander.txt"));
    Clear();
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kNotFound, kNotFound}));
    // "cookie" is the content a file gets when the test names none, so this shows the file is
    // unchanged and not just present.
    EXPECT_EQ(folder.Content(L"bystander.txt"), "cookie");
}

TEST_F(FixedKeysClearIeCookies, ATrailingBackslashNamesTheSameFolder) {
    folder.MakeFile(L"cookie.txt");
    // The value may end in a separator; the result has to be the same as for the path without it.
    PointCookiesAt(folder.Path() + L"\\");
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_FALSE(folder.Exists(L"cookie.txt"));
}

// Names outside Windows-1251 and look-alikes of '\' and '.', which a best-fit conversion once
// turned into "..\victim.txt" or into "cafe.txt": each file goes as itself, nothing else does.
TEST_F(FixedKeysClearIeCookies, EveryFileGoesAsItselfWhateverItsNameAndNothingOutside) {
    const std::wstring victim = folder.Parent() + L"\\victim.txt";
    // The fullwidth ＼ and ． are ordinary characters in a file name, so the first two entries lie
    // inside the folder. café.txt and cafe.txt stand side by side on purpose: if é were folded to
    // e, both deletions would hit cafe.txt and café.txt would remain.
    const wchar_t* names[] = {L"..＼victim.txt", L"．．＼victim.txt", L"クッキー.txt",     L"🍪.txt",
                              L"café.txt",       L"cafe.txt",         L"ｃｏｏｋｉｅ.txt", L"＂quoted＂.txt"};
    for (const wchar_t* name : names) folder.MakeFile(name, "cookie", FILE_ATTRIBUTE_HIDDEN);
    // Lies beside the cookie folder, at the path the first name would lead to if its ＼ were read
    // as a backslash. The handle is closed at once, since an open one would itself protect the
    // file from deletion.
    HANDLE made = CreateFileW(victim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    PointCookiesAt(folder.Path());
    Clear();
    // The fate of the victim is noted first, then the file is removed, and only then are results
    // checked, so the parent folder is tidied whatever the checks find.
    const bool victimStays = GetFileAttributesW(victim.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileW(victim.c_str());
    ExpectAskedOnceThen({kCleared});
    for (const wchar_t* name : names) EXPECT_FALSE(folder.Exists(name)) << win32::Utf8FromWide(name);
    EXPECT_TRUE(victimStays) << "the parent's victim.txt";
}

// Under Wine a Unix link is no reparse point, and DeleteFileW removes its target. The links stay,
// what they lead to too, and they are no cookie files that failed to go.
TEST_F(FixedKeysClearIeCookies, UnixLinksStayAndWhatTheyLeadToIsUntouched) {
    if (!testing::UnderWine()) GTEST_SKIP() << "Wine's Unix side";
    TestFolder outside(L".outside");
    // Each target carries one attribute, so clearing attributes through a link would show even if
    // the deletion itself did not happen.
    outside.MakeFile(L"target.txt", "target", FILE_ATTRIBUTE_READONLY);
    outside.MakeFolder(L"folder");
    outside.MakeFile(L"folder\\kept.txt", "kept", FILE_ATTRIBUTE_HIDDEN);
    folder.MakeFile(L"cookie.txt");
    // Links to a file, to a folder and to the cookie folder's own parent, one of them with a name
    // outside the BMP. Declared after `outside`, they are destroyed before it.
    const testing::UnixEntry links[] = {
        testing::UnixEntry::Symlink(folder.Path(), "link.txt", outside.At(L"target.txt")),
        testing::UnixEntry::Symlink(folder.Path(), "🍪.lnk", outside.At(L"target.txt")),
        testing::UnixEntry::Symlink(folder.Path(), "folder-link", outside.At(L"folder")),
        testing::UnixEntry::Symlink(folder.Path(), "parent-link", folder.Parent())};
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_FALSE(folder.Exists(L"cookie.txt"));
    EXPECT_EQ(outside.Content(L"target.txt"), "target");
    EXPECT_EQ(outside.Attributes(L"target.txt") & kDosAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(outside.Content(L"folder\\kept.txt"), "kept");
    EXPECT_EQ(outside.Attributes(L"folder\\kept.txt") & kDosAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(folder.Exists(L"link.txt")) << "the link itself stays";
}

// A Unix name holding a real backslash: Wine lists it as "..\victim.txt", which joined to the
// folder's path names the parent's victim.txt. It cannot be removed as itself, and is counted.
TEST_F(FixedKeysClearIeCookies, AUnixNameHoldingABackslashStaysCountedAndTheParentIsUntouched) {
    if (!testing::UnderWine()) GTEST_SKIP() << "Wine's Unix side";
    const std::wstring victim = folder.Parent() + L"\\victim.txt";
    HANDLE made = CreateFileW(victim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    folder.MakeFile(L"cookie.txt");
    // The name is given with escapes: the literal holds two backslashes, which stand for a single
    // one in the Unix file name.
    const auto hostile = testing::UnixEntry::File(folder.Path(), "..\\\\victim.txt");
    PointCookiesAt(folder.Path());
    Clear();
    const bool victimStays = GetFileAttributesW(victim.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileW(victim.c_str());
    // The count of 1 is the entry with the backslash alone, since cookie.txt is checked to be
    // gone.
    ExpectAskedOnceThen({kOneStayed});
    EXPECT_TRUE(victimStays);
    EXPECT_FALSE(folder.Exists(L"cookie.txt"));
}

// The mend: a root or a relative text once emptied a drive's root or the current folder. Each
// has a file in the folder it would name, which stays.
TEST_F(FixedKeysClearIeCookies, AValueThatIsNoAbsoluteFolderBelowARootIsNotFoundAndTouchesNothing) {
    // Without a drive, this path is taken from the root of the current drive, so it is not
    // absolute although it starts with a backslash. The process id keeps runs at the same time
    // from sharing names in the root.
    const std::wstring rooted = L"\\velmora-rooted-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring atRoot = L"C:\\velmora-root-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    ASSERT_TRUE(CreateDirectoryW((L"C:" + rooted).c_str(), nullptr));
    for (const std::wstring& file : {atRoot, L"C:" + rooted + L"\\bystander.txt"}) {
        HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
    }
    folder.MakeFile(L"bystander.txt");
    folder.MakeFolder(L"Cookies");
    folder.MakeFile(L"Cookies\\bystander.txt");
    wchar_t saved[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, saved);
    // Makes the relative values lead to real folders with files in them: "." to the scratch
    // folder, "Cookies" and ".\Cookies" to its subfolder. Otherwise "not found" would be true for
    // the wrong reason.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    // Three spellings of a drive, three texts relative to the current folder, one rooted path
    // without a drive, and two absolute paths that ".." leads back up. At the root a further ".."
    // changes nothing, so the five steps of the last value reach it from any folder up to five
    // levels deep.
    const std::wstring values[] = {L"C:\\",
                                   L"C:",
                                   L"\\\\?\\C:\\",
                                   L".",
                                   L"Cookies",
                                   L".\\Cookies",
                                   rooted,
                                   L"C:" + rooted + L"\\..",
                                   folder.Path() + L"\\..\\..\\..\\..\\.."};
    for (const std::wstring& value : values) {
        PointCookiesAt(value);
        Clear();
    }
    // Put back before any check and before the fixture goes, because Windows does not remove a
    // folder that is a process's current one.
    SetCurrentDirectoryW(saved);
    const bool rootFileStays = GetFileAttributesW(atRoot.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool rootedFileStays =
        GetFileAttributesW((L"C:" + rooted + L"\\bystander.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileW(atRoot.c_str());
    DeleteFileW((L"C:" + rooted + L"\\bystander.txt").c_str());
    RemoveDirectoryW((L"C:" + rooted).c_str());
    // One "not found" for each value, nine in all; a value taken for a folder would put another
    // message in its place.
    EXPECT_EQ(dialogs.messages, std::vector<Text>(std::size(values), kNotFound));
    EXPECT_TRUE(rootFileStays);
    EXPECT_TRUE(rootedFileStays);
    EXPECT_TRUE(folder.Exists(L"bystander.txt"));
    EXPECT_TRUE(folder.Exists(L"Cookies\\bystander.txt"));
}

TEST_F(FixedKeysClearIeCookies, AMissingOrEmptyValueIsReportedNotFound) {
    folder.MakeFile(L"bystander.txt");
    // Cookies missing; then its key missing too, which the open creates empty; then an empty text.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders.c_str(), L"Cookies");
    Clear();
    RawDeleteTree(HKEY_CURRENT_USER, kShellFolders);
    Clear();
    // Reading leaves the key behind but adds no value to it.
    EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER, kShellFolders));
    EXPECT_FALSE(RawGet(HKEY_CURRENT_USER, kShellFolders, L"Cookies"));
    PointCookiesAt(L"");
    Clear();
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kNotFound, kNotFound, kNotFound}));
    EXPECT_TRUE(folder.Exists(L"bystander.txt"));
}

TEST_F(FixedKeysClearIeCookies, AValueOfAnotherTypeRaisesAndDeletesNothing) {
    folder.MakeFile(L"bystander.txt");
    // The length is passed explicitly because the data holds zero bytes: built from the literal
    // alone, the string would end after \x01 and store one byte instead of a DWORD's four.
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, kShellFolders, L"Cookies", REG_DWORD, std::string("\x01\0\0\0", 4)));
    EXPECT_EQ(RegistryErrorOf([&] { Clear(); }), "Invalid data type for 'Cookies'");
    // The question comes before the value is read, so it was asked once, and the error left the
    // function before any result message.
    ExpectAskedOnceThen({});
    EXPECT_TRUE(folder.Exists(L"bystander.txt"));
}

TEST_F(FixedKeysClearIeCookies, NoAtTheQuestionReadsAndDeletesNothing) {
    folder.MakeFile(L"cookie.txt");
    // With the key gone, it serves as a probe: opening it would create it again, as the test of
    // the missing value shows, so its absence at the end proves that nothing was opened.
    RawDeleteTree(HKEY_CURRENT_USER, kShellFolders);
    dialogs.answer = false;
    Clear();
    ExpectAskedOnceThen({});
    EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER, kShellFolders)) << "the key was not even opened";
    EXPECT_TRUE(folder.Exists(L"cookie.txt"));
}

// The faults of the registry that Wine cannot give on demand, on the double, with real files.
class ClearIeCookiesOnDeniedRegistry : public ::testing::Test {
protected:
    // The registry double takes UTF-8 text, so the wide constant is converted once for each test.
    const Text shellFolders = win32::Utf8FromWide(kShellFolders);
    TestFolder folder;
    MemoryRegistry registry;
    win32::Win32Directory directory;
    RecordingDialogs dialogs;
};

TEST_F(ClearIeCookiesOnDeniedRegistry, AKeyThatCannotBeOpenedIsReportedNotFound) {
    folder.MakeFile(L"cookie.txt");
    // The value is a good one and names an existing folder, so the refusal set up next is the only
    // reason left for "not found". The '\0' is added because REG_SZ data includes its terminator.
    registry.SetValue(RegistryRoot::CurrentUser, shellFolders, "Cookies",
                      StoredValue{kRegSz, win32::Utf8FromWide(folder.Path()) + '\0'});
    registry.DenyFullAccess(RegistryRoot::CurrentUser, shellFolders);
    ClearIeCookies(registry, directory, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kNotFound});
    EXPECT_TRUE(folder.Exists(L"cookie.txt"));
    // No accessor may outlive the call, also when the key could not be opened.
    EXPECT_EQ(registry.LiveAccessors(), 0);
}

TEST_F(ClearIeCookiesOnDeniedRegistry, AFailingReadRaisesAndDeletesNothing) {
    folder.MakeFile(L"cookie.txt");
    registry.SetValue(RegistryRoot::CurrentUser, shellFolders, "Cookies",
                      StoredValue{kRegSz, win32::Utf8FromWide(folder.Path()) + '\0'});
    // Here the key opens and only fetching the data fails. That raises an error, while a key that
    // cannot be opened ends in the "not found" message: the two cases must stay apart.
    registry.FailDataReads(RegistryRoot::CurrentUser, shellFolders, "Cookies");
    EXPECT_EQ(RegistryErrorOf([&] { ClearIeCookies(registry, directory, dialogs); }),
              "Failed to get data for 'Cookies'");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(folder.Exists(L"cookie.txt"));
    // The accessor was open when the error was raised, so this checks that it is released as the
    // exception leaves the function.
    EXPECT_EQ(registry.LiveAccessors(), 0);
}

}  // namespace
}  // namespace velmora::test
