#pragma once
// ApplyFirefoxIdentity with Win32FileSystem on real files: the Firefox page's boxes, the dialogs,
// and the defaults file of the folder a test chooses. Where that folder lies is the test's.
#include <gtest/gtest.h>
#include <windows.h>

#include "firefox/firefox_identity.h"
#include "platform/errors.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/files_win32.h"
#include "ui_doubles.h"
#include "win32_scratch.h"

namespace velmora::testing {

class FirefoxPageOnDisk : public ::testing::Test {
protected:
    // Makes `folder`\defaults\pref and types `folder` into Edit1.
    void UseFolder(const Text& folder) {
        folder_ = folder;
        ScratchFolder::MakeFolder(folder);
        ScratchFolder::MakeFolder(folder + "\\defaults");
        ScratchFolder::MakeFolder(folder + "\\defaults\\pref");
        edit1.SetText(folder);
    }
    const Text& Folder() const { return folder_; }
    Text Defaults() const { return folder_ + "\\defaults\\pref\\firefox.js"; }
    Text Temporary() const { return Defaults() + ".tmp"; }

    void Apply() { ApplyFirefoxIdentity(page, files, prefFolders, dialogs); }

    // The error box's text for the I/O error `run` raises; empty when it raises none.
    template <typename Run>
    static Text ErrorBoxOf(const Run& run) {
        try {
            run();
        } catch (const IoError& error) {
            return ErrorBoxText(error.Message());
        }
        return {};
    }
    Text ErrorBoxOfApply() {
        return ErrorBoxOf([this] { Apply(); });
    }

    test::FakeTextBox edit1;
    test::FakeTextBox ffua{"Mozilla/5.0"};
    test::FakeTextBox ffos{"Windows XP"};
    test::FakeTextBox ffbr{"MSIE 6.0"};
    FirefoxPage page{edit1, ffua, ffos, ffbr};
    win32::Win32FileSystem files;
    win32::Win32Directory prefFolders;  // lists defaults\pref for Apply
    test::RecordingDialogs dialogs;

private:
    Text folder_;
};

}  // namespace velmora::testing
