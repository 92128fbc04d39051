#include "ie/cookies.h"

namespace velmora {

namespace {
const Text kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
}

void EmptyCookieFolder(Directory& directory, const Text& folder) {
    const auto search = directory.Search(folder + "\\*");
    Text name;
    while (search->Next(name)) {
        if (name == "." || name == "..") continue;
        const Text path = folder + "\\" + name;
        directory.ClearAttributes(path);
        directory.RemoveFile(path);
    }
}

void ClearIeCookies(Registry& registry, Directory& directory, Dialogs& dialogs) {
    if (!dialogs.Ask("Вы действительно хотите очистить Cookies?", "Очистка Cookies")) return;
    const auto key = registry.CreateAccessor();
    key->SetRoot(RegistryRoot::CurrentUser);
    key->OpenKey(kShellFoldersKey, true);
    // An empty folder text must never be searched: "\*" is the root of the current drive.
    const Text folder = key->ValueExists("Cookies") ? key->ReadString("Cookies") : Text();
    if (folder.empty()) return dialogs.ShowMessage("Директория с Cookies не найдена");
    EmptyCookieFolder(directory, folder);
    dialogs.ShowMessage("Cookies успешно очищен");
}

}  // namespace velmora
