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
        // Each entry ends as if its attributes were cleared before the delete. Most cookie files
        // delete as they are, so the attributes are cleared, and the delete tried again, only when
        // the first attempt fails (read-only, in use, a folder): one file call per file, not two.
        if (directory.RemoveFile(path)) continue;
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
