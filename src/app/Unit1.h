#pragma once
// The main window: the Internet Explorer page, the Firefox page and the three commands.
#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs_win32.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/fonts.h"
#include "platform/win32/form.h"
#include "platform/win32/form_layout.h"
#include "platform/win32/known_folders_win32.h"
#include "platform/win32/registry_win32.h"

namespace velmora {

class TForm1 : public win32::Form {
public:
    explicit TForm1(HICON icon);

    // The controls, by the names the program gives them.
    win32::Button Button2, Button3, Button1;
    win32::PageControl ic;
    win32::Control ie, ff, Panel1;
    win32::Label Label1, Label2, Label4, Label3;
    win32::ComboBox cb1, cb3;
    win32::DropDownList cb2;
    win32::ComboBox cb4;
    win32::Button Button4;
    win32::Control Panel2;
    win32::Label Label5;
    win32::ComboBox ffbr;
    win32::EditBox Edit1;
    win32::Label Label7, Label8;
    win32::ComboBox ffua;
    win32::Label Label6;
    win32::ComboBox ffos;

protected:
    bool CloseQuery() override;
    void OnCommand(int id, int code, HWND control) override;
    void OnNotify(const NMHDR& header) override;
    void OnWindowMenuCommand(UINT command) override;

private:
    // The name (not the caption) of the page that is showing.
    Text ActivePageName() const;
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void suitempButton1Click();
    void suitempButton2Click();
    void suitempButton3Click();
    void suitempButton4Click();
    void ShowUserAgentClick();
    void ResetIeClick();
    void ResetFirefoxClick();

    std::vector<Text> pageNames_;  // by tab, in the table's order, in which the tabs were made
    win32::Win32Dialogs dialogs_;
    win32::Win32Registry registry_;
    win32::Win32FileSystem files_;
    win32::Win32Directory directory_;
    win32::Win32KnownFolders knownFolders_;
};

}  // namespace velmora
