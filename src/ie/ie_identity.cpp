#include "ie/ie_identity.h"

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/errors.h"

namespace velmora {

namespace {

const Text kUserAgentKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\User Agent";
const Text kInternationalKey = "Software\\Microsoft\\Internet Explorer\\International";

// Only a missing value shows the default; a stored empty text is shown as empty.
void LoadBox(RegistryAccessor& key, const Text& name, TextBox& box, const Text& fallback) {
    box.SetText(key.ValueExists(name) ? key.ReadString(name) : fallback);
}

// The view the system's own browser engine reads: on 64-bit Windows that is the 64-bit one
// (64-bit Internet Explorer, and the IE mode of Edge), not this 32-bit program's own.
void UseTheBrowsersView(Registry& registry, RegistryAccessor& key) {
    if (registry.HasTwoViews()) key.SetView(RegistryView::Bits64);
}

// Where the machine-wide values go: both views on 64-bit Windows, where Windows does not share
// the Internet Settings key between them, and the one view elsewhere.
std::vector<RegistryView> ViewsToWrite(Registry& registry) {
    if (registry.HasTwoViews()) return {RegistryView::Bits64, RegistryView::Bits32};
    return {RegistryView::Program};
}

const Text kUserAgentValues[] = {"", "Platform", "Version"};

// A key whose values the reset removes, open with full access, and those of its values there.
struct KeyToClear {
    std::unique_ptr<RegistryAccessor> key;
    std::vector<Text> names;
};

// Opens the key for the reset, or nothing when it holds none of `names`; raises when it holds
// one but may not be opened with full access, naming the first it holds.
std::optional<KeyToClear> OpenToClear(Registry& registry, RegistryRoot root, RegistryView view, const Text& path,
                                      const std::vector<Text>& names) {
    KeyToClear clear{registry.CreateAccessor(), {}};
    clear.key->SetRoot(root);
    if (view != RegistryView::Program) clear.key->SetView(view);
    const bool full = clear.key->OpenKey(path, false);
    if (!full && !clear.key->OpenKeyReadOnly(path)) return std::nullopt;  // no key, no values
    for (const Text& name : names)
        if (clear.key->ValueExists(name)) clear.names.push_back(name);
    if (clear.names.empty()) return std::nullopt;
    if (!full) throw RegistryError("Failed to delete data for '" + clear.names.front() + "'");
    return clear;
}

// Removes the four values wherever they are stored; false when none was stored anywhere.
bool RemoveIeValues(Registry& registry) {
    const std::vector<Text> userAgent(std::begin(kUserAgentValues), std::end(kUserAgentValues));
    std::vector<KeyToClear> keys;
    for (const RegistryView view : ViewsToWrite(registry))
        if (auto key = OpenToClear(registry, RegistryRoot::LocalMachine, view, kUserAgentKey, userAgent))
            keys.push_back(std::move(*key));
    if (auto key = OpenToClear(registry, RegistryRoot::CurrentUser, RegistryView::Program, kInternationalKey,
                               {"AcceptLanguage"}))
        keys.push_back(std::move(*key));
    // Only once every key is open: a refused one has stopped the reset before any removal.
    for (KeyToClear& clear : keys)
        for (const Text& name : clear.names) clear.key->DeleteValue(name);
    return !keys.empty();
}

}  // namespace

void ResetIeIdentity(IePage& page, Registry& registry, Dialogs& dialogs) {
    if (!dialogs.Ask("Вернуть Internet Explorer его собственные User-Agent и язык?", "Сбросить Internet Explorer"))
        return;
    bool removed = false;
    try {
        removed = RemoveIeValues(registry);
    } catch (...) {
        // The page shows what is stored, whatever was removed before the failure.
        LoadIeIdentity(page, registry);
        throw;
    }
    LoadIeIdentity(page, registry);
    // Nothing was stored: nothing changed, and the message says so.
    dialogs.ShowMessage(removed ? "Даные успешно ИЗМЕНЕНЫ..." : "Internet Explorer уже использует собственные User-Agent и язык");
}

void LoadIeIdentity(IePage& page, Registry& registry) {
    const auto key = registry.CreateAccessor();
    key->SetRoot(RegistryRoot::LocalMachine);
    UseTheBrowsersView(registry, *key);
    // Loading only reads: a user who may not open the key with full access still sees what is
    // stored, not the defaults.
    if (!key->OpenKey(kUserAgentKey, true)) key->OpenKeyReadOnly(kUserAgentKey);
    LoadBox(*key, "", page.cb1, "Mozilla/1.0");
    LoadBox(*key, "Platform", page.cb3, "Windows 95");
    LoadBox(*key, "Version", page.cb4, "MSIE 3.0");
}

void ApplyIeIdentity(IePage& page, Registry& registry, Dialogs& dialogs) {
    if (page.cb1.GetText().empty()) return dialogs.ShowMessage("Вы забыли указать User-Agent");
    if (page.cb2.GetText().empty()) return dialogs.ShowMessage("Вы забыли указать Язык Системы");
    if (page.cb3.GetText().empty()) return dialogs.ShowMessage("Вы забыли указать Операционную Систему");
    if (page.cb4.GetText().empty()) return dialogs.ShowMessage("Вы забыли указать версию браузера");
    // Any program can put a line end into a box (WM_SETTEXT); such a text is refused, not stored.
    for (const auto& [box, name] : {std::pair<TextBox*, const char*>{&page.cb1, "User-Agent"},
                                    {&page.cb3, "Операционная система"},
                                    {&page.cb4, "Версия Браузера"}})
        if (HoldsControlCharacter(box->GetText()))
            return dialogs.ShowMessage(Text("Недопустимый символ в поле «") + name + "»");
    // Known before the first value is written: another program can put an entry of its own into
    // the list and choose it, and a refusal must leave the registry as it was.
    const auto code = AcceptLanguageCodeAt(page.cb2.SelectedIndex());
    if (!code) return dialogs.ShowMessage("Неверный язык системы. Выберите из списка.");

    for (const RegistryView view : ViewsToWrite(registry)) {
        // A failed open is not reported here: the first write then raises with the value's name.
        const auto key = registry.CreateAccessor();
        key->SetRoot(RegistryRoot::LocalMachine);
        if (view != RegistryView::Program) key->SetView(view);
        key->OpenKey(kUserAgentKey, true);
        key->WriteString("", page.cb1.GetText());
        key->WriteString("Platform", PlatformTokenFor(page.cb3.GetText()));
        key->WriteString("Version", page.cb4.GetText());
    }
    // The per-user key is the same in both views: written once.
    {
        const auto key = registry.CreateAccessor();
        key->SetRoot(RegistryRoot::CurrentUser);
        key->OpenKey(kInternationalKey, true);
        key->WriteString("AcceptLanguage", Text(*code));
    }
    // Only now: a write that fails raises past this, and the error box alone reports it.
    dialogs.ShowMessage("Даные успешно ИЗМЕНЕНЫ...");
}

}  // namespace velmora
