// The cookie button through the real window, on real files named by the real registry: the
// shell's known folder, which Wine answers from the user's "User Shell Folders" "Cookies" value
// (a REG_EXPAND_SZ), and "Shell Folders" beside it as Windows keeps both.
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"
#include "scenario.h"

namespace velmora::e2e {
namespace {

const RegistryKey kShellFolders{HKEY_CURRENT_USER,
                                L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
const wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The "User Shell Folders" "Cookies" value as it was (a REG_EXPAND_SZ, unexpanded), or nullopt.
std::optional<std::wstring> ReadKnownFolderValue() {
    wchar_t value[32768];
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Cookies", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                     value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

void WriteKnownFolderValue(const std::wstring& value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Cookies", REG_EXPAND_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

class CookieButton : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::filesystem::path(temp) / ("velmora-e2e-cookies-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "sub");
        std::filesystem::create_directories(folder_ / "Low" / "sub");
        for (const char* name : {"user@site[1].txt", "index.dat", "Low/AB12CD34.txt"})
            std::ofstream(folder_ / name) << "cookie";
        std::ofstream(folder_ / "sub" / "kept.txt") << "kept";
        std::ofstream(folder_ / "Low" / "sub" / "kept.txt") << "kept";
        SetFileAttributesW((folder_ / "index.dat").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        PointCookiesAt(win32::Utf8FromWide(folder_.wstring()));
    }
    void TearDown() override {
        if (savedKnownFolder_) {
            WriteKnownFolderValue(*savedKnownFolder_);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Cookies");
        }
        std::error_code ignored;
        std::filesystem::permissions(folder_ / "index.dat", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    // Both the known folder's value and the Shell Folders one, as Windows keeps them.
    static void PointCookiesAt(const velmora::Text& value) {
        WriteKnownFolderValue(win32::WideFromUtf8(value));
        WriteRegistryString(kShellFolders, L"Cookies", value);
    }
    static Dialog PressTheButton(const Velmora& app) {
        app.BringToFront();
        app.Control(ids::Button4).Click();
        const Dialog question = app.WaitForDialog();
        EXPECT_EQ(question.Caption(), "Очистка Cookies");
        EXPECT_EQ(question.Text(), "Вы действительно хотите очистить Cookies?");
        EXPECT_EQ(question.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
        EXPECT_EQ(question.Owner(), app.ApplicationWindow());
        return question;
    }
    // A fresh Velmora's button, answered Yes: the text of the message that follows, closed.
    static velmora::Text MessageAfterYes() {
        auto app = Velmora::Start();
        PressTheButton(app).Press(IDYES);
        const Dialog message = app.WaitForDialog();
        const velmora::Text text = message.Text();
        message.Press(IDOK);
        return text;
    }
    // Yes, with `value` in the registry: the program says it found no folder of cookies, and the
    // fixture's folder keeps its files.
    void ExpectNoCookieFolderWhenTheValueIs(const velmora::Text& value) const {
        PointCookiesAt(value);
        EXPECT_EQ(MessageAfterYes(), "Директория с Cookies не найдена");
        EXPECT_TRUE(std::filesystem::exists(folder_ / "user@site[1].txt"));
    }

    RegistryValuesRestorer saved_{kShellFolders, {L"Cookies"}};
    const std::optional<std::wstring> savedKnownFolder_ = ReadKnownFolderValue();
    std::filesystem::path folder_;
};

TEST_F(CookieButton, YesDeletesTheFilesAndThoseOfLowAndLeavesTheSubfolders) {
    auto app = Velmora::Start();
    PressTheButton(app).Press(IDYES);
    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), "Cookies успешно очищен");
    EXPECT_EQ(done.Caption(), "Velmora");
    done.Press(IDOK);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "user@site[1].txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "index.dat")) << "read-only and hidden files go too";
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Low" / "AB12CD34.txt")) << "Protected Mode's cookies go too";
    EXPECT_TRUE(std::filesystem::exists(folder_ / "sub" / "kept.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Low" / "sub" / "kept.txt"));
}

// The known folder names the folder; the older Shell Folders value, naming another, is not used.
TEST_F(CookieButton, TheKnownFolderIsClearedNotTheShellFoldersOne) {
    const auto decoy = folder_ / "decoy";
    std::filesystem::create_directories(decoy);
    std::ofstream(decoy / "other.txt") << "other";
    WriteRegistryString(kShellFolders, L"Cookies", win32::Utf8FromWide(decoy.wstring()));
    EXPECT_EQ(MessageAfterYes(), "Cookies успешно очищен");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "user@site[1].txt"));
    EXPECT_TRUE(std::filesystem::exists(decoy / "other.txt"));
}

TEST_F(CookieButton, NoTouchesNothing) {
    auto app = Velmora::Start();
    PressTheButton(app).Press(IDNO);
    // Wine and Windows alike give no event for "nothing happened", so the absence of a message is
    // judged over half a second.
    EXPECT_TRUE(app.NoDialogWithin(500ms));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "user@site[1].txt"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "index.dat"));
}

// A file another program holds without delete sharing stays and is counted, in Low too; names outside
// Windows-1251 and a look-alike of "..\victim" go as themselves, and the parent keeps its victim.
TEST_F(CookieButton, AFileHeldOpenIsCountedAndEveryOtherFileGoesAsItself) {
    const auto victim = folder_.parent_path() / ("velmora-e2e-victim-" + std::to_string(GetCurrentProcessId()));
    std::ofstream(victim) << "victim";
    const std::wstring lookAlike = L"..＼" + victim.filename().wstring();  // U+FF3C, once best-fit to '\'
    for (const std::wstring& name : {lookAlike, std::wstring(L"クッキー.txt"), std::wstring(L"🍪.txt"),
                                     std::wstring(L"held.txt"), std::wstring(L"Low\\held.txt")})
        std::ofstream(folder_ / name) << "cookie";
    const auto hold = [&](const wchar_t* name) {
        return win32::UniqueFileHandle(CreateFileW((folder_ / name).c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                   nullptr));
    };
    win32::UniqueFileHandle held = hold(L"held.txt");
    win32::UniqueFileHandle heldInLow = hold(L"Low\\held.txt");
    ASSERT_TRUE(held && heldInLow);
    auto app = Velmora::Start();
    PressTheButton(app).Press(IDYES);
    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), "Cookies очищен не полностью: не удалось удалить файлов: 2") << "Low's counts too";
    done.Press(IDOK);
    held.reset();
    heldInLow.reset();
    const bool victimStays = std::filesystem::exists(victim);
    std::filesystem::remove(victim);
    EXPECT_TRUE(victimStays);
    EXPECT_TRUE(std::filesystem::exists(folder_ / L"held.txt"));
    for (const std::wstring& name : {lookAlike, std::wstring(L"クッキー.txt"), std::wstring(L"🍪.txt"),
                                     std::wstring(L"user@site[1].txt"), std::wstring(L"index.dat")})
        EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << win32::Utf8FromWide(name);
}

// The root exists as a directory, yet the program is expected to answer as if there were no cookie
// folder.
TEST_F(CookieButton, ADriveRootIsNoCookieFolder) { ExpectNoCookieFolderWhenTheValueIs("C:\\"); }

TEST_F(CookieButton, AnEmptyValueIsNoFolder) { ExpectNoCookieFolderWhenTheValueIs(""); }

}  // namespace
}  // namespace velmora::e2e
