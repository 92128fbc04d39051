// DLLs planted beside the program: a portable copy unpacked into a Downloads folder has beside it
// whatever else lands there. Under the names of system DLLs that the web stack loads, none of them
// runs, not at start and not when Показать User-Agent loads urlmon.
#include "scenario.h"

#include <windows.h>

#include <filesystem>

namespace velmora::e2e {
namespace {

constexpr int kShowUserAgent = 1;  // below Move in the window menu
// shcore.dll is one that Wine's urlmon has the loader search for (Windows 10 maps it from the
// system folder as a known DLL); iertutil.dll one that the urlmon of Windows imports, not a known
// DLL there.
const wchar_t* const kPlanted[] = {L"shcore.dll", L"iertutil.dll"};

// A fresh folder holding a copy of velmora.exe and the planted DLLs, removed at the end.
class PlantedFolder {
public:
    PlantedFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::filesystem::path(temp) / (L"velmora-e2e-planted-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::copy_file(Velmora::ProgramFolder() / L"velmora.exe", Program());
        for (const wchar_t* name : kPlanted)
            std::filesystem::copy_file(Velmora::ProgramFolder() / L"planted" / name, root_ / name);
    }
    ~PlantedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PlantedFolder(const PlantedFolder&) = delete;
    PlantedFolder& operator=(const PlantedFolder&) = delete;

    std::filesystem::path Program() const { return root_ / L"velmora.exe"; }
    std::filesystem::path Planted(const wchar_t* name) const { return root_ / name; }
    // The planted DLLs that have run, by the marker each writes beside itself.
    std::vector<std::wstring> Ran() const {
        std::vector<std::wstring> ran;
        for (const wchar_t* name : kPlanted)
            if (std::filesystem::exists(root_ / (std::wstring(name) + L".loaded"))) ran.emplace_back(name);
        return ran;
    }

private:
    std::filesystem::path root_;
};

TEST(PlantedDlls, NoneRunsWhenTheProgramStartsOrShowsTheUserAgent) {
    PlantedFolder folder;
    auto app = Velmora::Start({.program = folder.Program()});
    app.BringToFront();
    app.ChooseFromWindowMenu(kShowUserAgent);
    const Dialog box = app.WaitForDialog();
    EXPECT_EQ(box.Text().rfind("Internet Explorer: Mozilla/", 0), 0u) << box.Text();
    box.Press(IDOK);
    app.Kill();
    EXPECT_EQ(folder.Ran(), std::vector<std::wstring>{});
}

// The planted DLLs are real ones: loaded by their path, each says so.
TEST(PlantedDlls, EachWritesItsMarkerWhenLoaded) {
    PlantedFolder folder;
    for (const wchar_t* name : kPlanted) {
        const HMODULE module = LoadLibraryExW(folder.Planted(name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_TRUE(module) << "GetLastError " << GetLastError();
        FreeLibrary(module);
    }
    EXPECT_EQ(folder.Ran(), std::vector<std::wstring>(std::begin(kPlanted), std::end(kPlanted)));
}

}  // namespace
}  // namespace velmora::e2e
