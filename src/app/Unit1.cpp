#include "app/Unit1.h"

#include <array>
#include <vector>

#include <commctrl.h>

#include "app/control_ids.h"
#include "catalogue/catalogue.h"
#include "firefox/firefox_identity.h"
#include "ie/cookies.h"
#include "ie/ie_identity.h"
#include "platform/win32/application.h"
#include "platform/win32/user_agent_win32.h"

namespace velmora {

namespace {

using win32::ControlKind;
using win32::ControlSpec;
using win32::kFormParent;
using win32::kNoTabOrder;
using K = ControlKind;

constexpr char kContactAddress[] = "drovik@velmora.example";
constexpr int kPanelMargin = 8;
constexpr int kPanelHeight = 221;
// Both panels leave an 8-pixel margin inside their page, at the bottom too.
constexpr int kPageHeight = kPanelMargin + kPanelHeight + kPanelMargin;

// The whole window, one row a control: positions and sizes in pixels of the parent's client
// area at 96 dpi, tab order among siblings (on ff the browser box comes first although it stands
// lowest); the column after the bold one marks the choice boxes whose lists never fit their
// drop-down, and the last one names the box each label stands for.
constexpr std::array<ControlSpec, 25> kLayout = {{
    // name       kind                   id            parent        left top  width height tab  text bold long names
    {"Button2", K::Button, ids::Button2, kFormParent, 224, 280, 97, 17, 0, "Выход", true},
    {"Button3", K::Button, ids::Button3, kFormParent, 112, 280, 105, 17, 1, "О программе", true},
    {"Button1", K::Button, ids::Button1, kFormParent, 8, 280, 97, 17, 2, "Применить", true},
    {"ic", K::PageControl, ids::ic, kFormParent, 8, 8, 313, 265, 3, "", false},
    {"ie", K::Page, ids::ie, ids::ic, 0, 0, 0, kPageHeight, 0, "Internet Explorer", false},
    {"ff", K::Page, ids::ff, ids::ic, 0, 0, 0, kPageHeight, 1, "Firefox", false},
    {"Panel1", K::Panel, ids::Panel1, ids::ie, kPanelMargin, kPanelMargin, 289, kPanelHeight, 0, "", false},
    {"Label1", K::Label, ids::Label1, ids::Panel1, 16, 8, 68, 13, kNoTabOrder, "User-Agent:", true, false, ids::cb1},
    {"Label2", K::Label, ids::Label2, ids::Panel1, 16, 56, 145, 13, kNoTabOrder, "Операционная система:", true, false,
     ids::cb3},
    {"Label4", K::Label, ids::Label4, ids::Panel1, 16, 104, 93, 13, kNoTabOrder, "Язык системы:", true, false,
     ids::cb2},
    {"Label3", K::Label, ids::Label3, ids::Panel1, 16, 152, 108, 13, kNoTabOrder, "Версия Браузера:", true, false,
     ids::cb4},
    {"cb1", K::EditableDropDown, ids::cb1, ids::Panel1, 16, 24, 257, 21, 0, "cb1", false},
    {"cb3", K::EditableDropDown, ids::cb3, ids::Panel1, 16, 72, 257, 21, 1, "cb3", false, true},
    {"cb2", K::DropDownList, ids::cb2, ids::Panel1, 16, 120, 257, 21, 2, "", false, true},
    {"cb4", K::EditableDropDown, ids::cb4, ids::Panel1, 16, 168, 257, 21, 3, "cb4", false, true},
    {"Button4", K::Button, ids::Button4, ids::Panel1, 8, 200, 273, 17, 4, "Очистить Cookies в IE", true},
    {"Panel2", K::Panel, ids::Panel2, ids::ff, kPanelMargin, kPanelMargin, 289, kPanelHeight, 0, "", false},
    {"Label7", K::Label, ids::Label7, ids::Panel2, 16, 8, 86, 13, kNoTabOrder, "Путь к Firefox:", true, false,
     ids::Edit1},
    {"Label8", K::Label, ids::Label8, ids::Panel2, 16, 56, 68, 13, kNoTabOrder, "User-Agent:", true, false, ids::ffua},
    {"Label6", K::Label, ids::Label6, ids::Panel2, 16, 104, 145, 13, kNoTabOrder, "Операционная система:", true, false,
     ids::ffos},
    {"Label5", K::Label, ids::Label5, ids::Panel2, 16, 152, 108, 13, kNoTabOrder, "Версия Браузера:", true, false,
     ids::ffbr},
    {"Edit1", K::Edit, ids::Edit1, ids::Panel2, 16, 24, 257, 21, 1, "C:\\Program Files\\Mozilla Firefox\\", false},
    {"ffua", K::EditableDropDown, ids::ffua, ids::Panel2, 16, 72, 257, 21, 2, "", false},
    {"ffos", K::EditableDropDown, ids::ffos, ids::Panel2, 16, 120, 257, 21, 3, "", false, true},
    {"ffbr", K::EditableDropDown, ids::ffbr, ids::Panel2, 16, 168, 257, 21, 0, "", false, true},
}};

}  // namespace

TForm1::TForm1(HICON icon) {
    CreateForm(VELMORA_FORM_CLASS, "Velmora by Drovik v1.5(alpha)", 330, 306, icon);
    const win32::FormLayout& layout = BuildLayout(kLayout);

    Button2 = win32::Button(layout.Get(ids::Button2));
    Button3 = win32::Button(layout.Get(ids::Button3));
    Button1 = win32::Button(layout.Get(ids::Button1));
    ic = win32::PageControl(layout.Get(ids::ic));
    ie = win32::Control(layout.Get(ids::ie));
    ff = win32::Control(layout.Get(ids::ff));
    Panel1 = win32::Control(layout.Get(ids::Panel1));
    Label1 = win32::Label(layout.Get(ids::Label1));
    Label2 = win32::Label(layout.Get(ids::Label2));
    Label4 = win32::Label(layout.Get(ids::Label4));
    Label3 = win32::Label(layout.Get(ids::Label3));
    cb1 = win32::ComboBox(layout.Get(ids::cb1));
    cb3 = win32::ComboBox(layout.Get(ids::cb3));
    cb2 = win32::DropDownList(layout.Get(ids::cb2));
    cb4 = win32::ComboBox(layout.Get(ids::cb4));
    Button4 = win32::Button(layout.Get(ids::Button4));
    Panel2 = win32::Control(layout.Get(ids::Panel2));
    Label5 = win32::Label(layout.Get(ids::Label5));
    ffbr = win32::ComboBox(layout.Get(ids::ffbr));
    Edit1 = win32::EditBox(layout.Get(ids::Edit1));
    Label7 = win32::Label(layout.Get(ids::Label7));
    Label8 = win32::Label(layout.Get(ids::Label8));
    ffua = win32::ComboBox(layout.Get(ids::ffua));
    Label6 = win32::Label(layout.Get(ids::Label6));
    ffos = win32::ComboBox(layout.Get(ids::ffos));
    // The pages' names are the form's own, from its table: nothing outside the program can
    // change what Apply takes the active page for.
    for (const ControlSpec& row : kLayout)
        if (row.kind == K::Page) pageNames_.emplace_back(row.name);
    AddWindowMenuEntries(ids::kWindowMenu);

    std::vector<std::string_view> languages;
    for (const AcceptLanguage& row : AcceptLanguageTable) languages.push_back(row.name);
    for (const win32::ComboBox* box : {&cb1, &ffua}) box->AddItems(UserAgentPrefixList);
    for (const win32::ComboBox* box : {&cb3, &ffos}) box->AddItems(OperatingSystemList);
    for (const win32::ComboBox* box : {&cb4, &ffbr}) box->AddItems(BrowserVersionList);
    for (const win32::ComboBox* box : {&cb1, &cb3, &cb4, &ffua, &ffos, &ffbr}) box->EnableCompletion();
    cb2.AddItems(languages);
    cb2.EnableTypeAhead();
    ffua.Select(4);
    ffos.Select(6);
    ffbr.Select(12);

    try {
        FormCreate();
    } catch (const std::exception& error) {
        // Start-up goes on: the window opens with whatever was loaded before the error.
        win32::Application::Instance().ShowException(error);
    }
}

void TForm1::FormCreate() {
    win32::Application::Instance().SetTitle("Velmora");
    IePage page{cb1, cb2, cb3, cb4};
    LoadIeIdentity(page, registry_);
}

Text TForm1::ActivePageName() const {
    // Asked of the tab control alone: walking its child windows to find the page would cost
    // Apply a round trip to the window server for each of them.
    const int active = ic.ActivePageIndex();
    if (active < 0 || static_cast<std::size_t>(active) >= pageNames_.size()) return {};
    return pageNames_[static_cast<std::size_t>(active)];
}

bool TForm1::CloseQuery() {
    bool canClose = true;
    FormCloseQuery(canClose);
    return canClose;
}

void TForm1::FormCloseQuery(bool& canClose) {
    if (dialogs_.Ask("Вы уверены?", "Выход")) win32::Application::Instance().Halt();
    canClose = false;
}

void TForm1::OnCommand(int id, int code, HWND) {
    if (code != BN_CLICKED) return;
    switch (id) {
        case ids::Button1: suitempButton1Click(); break;
        case ids::Button2: suitempButton2Click(); break;
        case ids::Button3: suitempButton3Click(); break;
        case ids::Button4: suitempButton4Click(); break;
        default: break;
    }
}

void TForm1::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == ic.Handle() && header.code == TCN_SELCHANGE) ic.ShowActivePage();
}

void TForm1::OnWindowMenuCommand(UINT command) {
    switch (command) {
        case ids::ShowUserAgent: ShowUserAgentClick(); break;
        case ids::ResetIe: ResetIeClick(); break;
        case ids::ResetFirefox: ResetFirefoxClick(); break;
        default: break;
    }
}

void TForm1::suitempButton1Click() {
    // The page's name, not its caption, compared whole: the other page's boxes are never read.
    const Text active = ActivePageName();
    if (active == "ie") {
        IePage page{cb1, cb2, cb3, cb4};
        ApplyIeIdentity(page, registry_, dialogs_);
    } else if (active == "ff") {
        FirefoxPage page{Edit1, ffua, ffos, ffbr};
        ApplyFirefoxIdentity(page, files_, directory_, dialogs_);
    }
}

void TForm1::suitempButton2Click() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

void TForm1::suitempButton3Click() {
    const Text address = kContactAddress;
    dialogs_.ShowMessage("coded by drovik(" + address + ")");
    dialogs_.ShowMessage("Программа для изменения HTTP заголовков в IE и Firefox");
    dialogs_.ShowMessage("Если вы найдете ошибки, или у вас есть\nпредложения или идеи, пиште на " + address);
}

void TForm1::suitempButton4Click() { ClearIeCookies(registry_, knownFolders_, directory_, dialogs_); }

void TForm1::ShowUserAgentClick() {
    // Each value cut short where it is long, so that the message opens at once whatever it holds.
    const Text firefox = ShownValue(FirefoxUserAgentShown(Edit1.GetText(), files_, directory_));
    dialogs_.ShowMessage("Internet Explorer: " + ShownValue(win32::SystemUserAgent()) + "\nFirefox: " + firefox);
}

void TForm1::ResetIeClick() {
    IePage page{cb1, cb2, cb3, cb4};
    ResetIeIdentity(page, registry_, dialogs_);
}

void TForm1::ResetFirefoxClick() { ResetFirefoxIdentity(Edit1, files_, directory_, dialogs_); }

}  // namespace velmora
