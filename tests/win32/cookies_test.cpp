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

namespace velmora::test {
namespace {

const std::wstring kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const Text kCleared = "Cookies успешно очищен";
const Text kNotFound = "Директория с Cookies не найдена";
constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class FixedKeysClearIeCookies : public ::testing::Test {
protected:
    void PointCookiesAt(const std::wstring& folderPath) {
        ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, kShellFolders, L"Cookies", folderPath));
    }
    void Clear() { ClearIeCookies(registry, directory, dialogs); }
    void ExpectAskedOnceThen(const std::vector<Text>& messages) {
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions[0].text, "Вы действительно хотите очистить Cookies?");
        EXPECT_EQ(dialogs.questions[0].caption, "Очистка Cookies");
        EXPECT_EQ(dialogs.messages, messages);
    }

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
    folder.MakeFile(L"index.dat", "x", kDosAttributes);
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    for (const wchar_t* name : {L"user@site[1].txt", L"read-only.txt", L"hidden.txt", L"system.txt", L"index.dat"})
        EXPECT_FALSE(folder.Exists(name)) << win32::Utf8FromWide(name);
    EXPECT_TRUE(folder.Exists(L"")) << "the folder itself stays";
}

TEST_F(FixedKeysClearIeCookies, ASubfolderAndItsFilesStayUntouched) {
    folder.MakeFolder(L"sub");
    folder.MakeFile(L"sub\\inner.txt", "inner");
    folder.MakeFile(L"sub\\locked.txt", "locked", FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(folder.At(L"sub").c_str(), FILE_ATTRIBUTE_HIDDEN));
    folder.MakeFile(L"top.txt");
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_FALSE(folder.Exists(L"top.txt"));
    EXPECT_EQ(folder.Content(L"sub\\inner.txt"), "inner");
    EXPECT_EQ(folder.Content(L"sub\\locked.txt"), "locked");
    EXPECT_TRUE(folder.Attributes(L"sub\\locked.txt") & FILE_ATTRIBUTE_READONLY) << "not entered";
    EXPECT_EQ(folder.Attributes(L"sub") & kDosAttributes, 0u) << "the subfolder's attributes are cleared";
}

TEST_F(FixedKeysClearIeCookies, AFileInUseStaysTheOthersGoAndASecondRunClearsAgain) {
    folder.MakeFile(L"a.txt");
    folder.MakeFile(L"held.txt", "held", FILE_ATTRIBUTE_HIDDEN);
    folder.MakeFile(L"z.txt");
    const HANDLE held = CreateFileW(folder.At(L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_FALSE(folder.Exists(L"a.txt"));
    EXPECT_FALSE(folder.Exists(L"z.txt"));
    EXPECT_EQ(folder.Content(L"held.txt"), "held");
    EXPECT_EQ(folder.Attributes(L"held.txt") & kDosAttributes, 0u) << "its attributes are cleared all the same";

    folder.MakeFile(L"new.txt");
    Clear();
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kCleared, kCleared}));
    EXPECT_FALSE(folder.Exists(L"new.txt"));
    EXPECT_TRUE(folder.Exists(L"held.txt"));
    CloseHandle(held);
}

// The mend: "." and ".." are skipped, so the cookie folder and its parent keep their attributes.
TEST_F(FixedKeysClearIeCookies, AnEmptyFolderStaysAsItWasAndSoDoesItsParent) {
    ASSERT_TRUE(SetFileAttributesW(folder.Path().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetFileAttributesW(folder.Parent().c_str(), FILE_ATTRIBUTE_HIDDEN));
    PointCookiesAt(folder.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_EQ(GetFileAttributesW(folder.Path().c_str()) & kDosAttributes,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesW(folder.Parent().c_str()) & kDosAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(FixedKeysClearIeCookies, AFolderWithCyrillicNamesIsFoundAndEmptied) {
    TestFolder cyrillic(L" Куки Ёжика");
    cyrillic.MakeFile(L"печенье №1.txt");
    cyrillic.MakeFile(L"Пётр@сайт.рф[2].txt", "x", FILE_ATTRIBUTE_READONLY);
    PointCookiesAt(cyrillic.Path());
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_FALSE(cyrillic.Exists(L"печенье №1.txt"));
    EXPECT_FALSE(cyrillic.Exists(L"Пётр@сайт.рф[2].txt"));
}

TEST_F(FixedKeysClearIeCookies, AMissingFolderIsReportedClearedWithNothingDeleted) {
    folder.MakeFile(L"bystander.txt");
    PointCookiesAt(folder.At(L"missing"));
    Clear();
    ExpectAskedOnceThen({kCleared});
    EXPECT_TRUE(folder.Exists(L"bystander.txt"));
}

TEST_F(FixedKeysClearIeCookies, AMissingOrEmptyValueIsReportedNotFound) {
    folder.MakeFile(L"bystander.txt");
    // Cookies missing; then its key missing too, which the open creates empty; then an empty text.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders.c_str(), L"Cookies");
    Clear();
    RawDeleteTree(HKEY_CURRENT_USER, kShellFolders);
    Clear();
    EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER, kShellFolders));
    EXPECT_FALSE(RawGet(HKEY_CURRENT_USER, kShellFolders, L"Cookies"));
    PointCookiesAt(L"");
    Clear();
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kNotFound, kNotFound, kNotFound}));
    EXPECT_TRUE(folder.Exists(L"bystander.txt"));
}

TEST_F(FixedKeysClearIeCookies, AValueOfAnotherTypeRaisesAndDeletesNothing) {
    folder.MakeFile(L"bystander.txt");
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, kShellFolders, L"Cookies", REG_DWORD, std::string("\x01\0\0\0", 4)));
    EXPECT_EQ(RegistryErrorOf([&] { Clear(); }), "Invalid data type for 'Cookies'");
    ExpectAskedOnceThen({});
    EXPECT_TRUE(folder.Exists(L"bystander.txt"));
}

TEST_F(FixedKeysClearIeCookies, NoAtTheQuestionReadsAndDeletesNothing) {
    folder.MakeFile(L"cookie.txt");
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
    const Text shellFolders = win32::Utf8FromWide(kShellFolders);
    TestFolder folder;
    MemoryRegistry registry;
    win32::Win32Directory directory;
    RecordingDialogs dialogs;
};

TEST_F(ClearIeCookiesOnDeniedRegistry, AKeyThatCannotBeOpenedIsReportedNotFound) {
    folder.MakeFile(L"cookie.txt");
    registry.SetValue(RegistryRoot::CurrentUser, shellFolders, "Cookies",
                      StoredValue{kRegSz, win32::Utf8FromWide(folder.Path()) + '\0'});
    registry.DenyFullAccess(RegistryRoot::CurrentUser, shellFolders);
    ClearIeCookies(registry, directory, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kNotFound});
    EXPECT_TRUE(folder.Exists(L"cookie.txt"));
    EXPECT_EQ(registry.LiveAccessors(), 0);
}

TEST_F(ClearIeCookiesOnDeniedRegistry, AFailingReadRaisesAndDeletesNothing) {
    folder.MakeFile(L"cookie.txt");
    registry.SetValue(RegistryRoot::CurrentUser, shellFolders, "Cookies",
                      StoredValue{kRegSz, win32::Utf8FromWide(folder.Path()) + '\0'});
    registry.FailDataReads(RegistryRoot::CurrentUser, shellFolders, "Cookies");
    EXPECT_EQ(RegistryErrorOf([&] { ClearIeCookies(registry, directory, dialogs); }),
              "Failed to get data for 'Cookies'");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(folder.Exists(L"cookie.txt"));
    EXPECT_EQ(registry.LiveAccessors(), 0);
}

}  // namespace
}  // namespace velmora::test
