#pragma once
// A Firefox installation folder of a scenario's own: defaults\pref\firefox.js with a given
// content, in a fresh folder under the temporary folder, removed with everything in it at the end.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace velmora::e2e {

class FirefoxFolder {
public:
    // `suffix` ends the folder's name, so that a scenario can have folders whose names differ
    // in one character.
    explicit FirefoxFolder(const std::string& content, const std::wstring& suffix = L"") {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::filesystem::path(temp) /
                (L"velmora-e2e-firefox-" + std::to_wstring(GetCurrentProcessId()) + suffix);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "defaults" / "pref");
        std::ofstream(DefaultsFile(), std::ios::binary) << content;
    }
    ~FirefoxFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FirefoxFolder(const FirefoxFolder&) = delete;
    FirefoxFolder& operator=(const FirefoxFolder&) = delete;

    // The folder as a user types it, with its final backslash.
    velmora::Text Path() const { return win32::Utf8FromWide(root_.wstring()) + "\\"; }
    std::filesystem::path DefaultsFile() const { return root_ / "defaults" / "pref" / "firefox.js"; }
    std::string Content() const {
        std::ifstream in(DefaultsFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool TemporaryExists() const {
        return std::filesystem::exists(root_ / "defaults" / "pref" / "firefox.js.tmp");
    }

private:
    std::filesystem::path root_;
};

}  // namespace velmora::e2e
