#include "ie/cookies.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace velmora {

namespace {

const Text kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Length of the next component of `text` from `position`, up to a separator or the end.
std::size_t ComponentLength(std::string_view text, std::size_t position) {
    std::size_t end = position;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    return end - position;
}

// "Low" in any case: the file system compares names so, and Protected Mode's folder is found
// whatever case a profile's copy has.
bool IsLowName(std::u16string_view name) {
    if (name.size() != 3) return false;
    const std::u16string_view low = u"low";
    for (std::size_t i = 0; i < 3; ++i) {
        char16_t c = name[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != low[i]) return false;
    }
    return true;
}

bool IsDotsAndSpaces(std::string_view component) { return component.find_first_not_of(". ") == std::string_view::npos; }

// "server\share" at `position`, both named: the length of both with the separator between them,
// 0 when either is missing.
std::size_t ServerAndShareLength(std::string_view path, std::size_t position) {
    const std::size_t server = ComponentLength(path, position);
    if (server == 0 || IsDotsAndSpaces(path.substr(position, server)) || position + server >= path.size()) return 0;
    const std::size_t share = ComponentLength(path, position + server + 1);
    if (share == 0 || IsDotsAndSpaces(path.substr(position + server + 1, share))) return 0;
    return server + 1 + share;
}

// How long the root of an absolute path is ("C:\", "\\server\share", "\\?\C:", ...); 0 when the
// path is not absolute, or is of a kind that names no folder a user keeps (pipes, raw devices).
std::size_t RootLength(std::string_view path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return 3;
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;  // relative
    if (path.size() >= 3 && (path[2] == '?' || path[2] == '.')) {
        // The device namespace, which Windows recognises only with backslashes.
        if (path.size() < 4 || path[0] != '\\' || path[1] != '\\' || path[3] != '\\') return 0;
        const std::string_view rest = path.substr(4);
        if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':' && (rest.size() == 2 || IsSeparator(rest[2])))
            return 6;
        if (StartsWithNoCase(rest, "UNC") && rest.size() > 3 && IsSeparator(rest[3])) {
            const std::size_t both = ServerAndShareLength(path, 8);
            return both == 0 ? 0 : 8 + both;
        }
        if (StartsWithNoCase(rest, "VOLUME{")) return 4 + ComponentLength(path, 4);
        return 0;
    }
    const std::size_t both = ServerAndShareLength(path, 2);
    return both == 0 ? 0 : 2 + both;
}

// The "Cookies" value of the current user's Shell Folders key, empty when it is missing.
Text ShellFoldersCookies(Registry& registry) {
    const auto key = registry.CreateAccessor();
    key->SetRoot(RegistryRoot::CurrentUser);
    key->OpenKey(kShellFoldersKey, true);
    return key->ValueExists("Cookies") ? key->ReadString("Cookies") : Text();
}

}  // namespace

bool IsCookieFolderPath(const Text& path) {
    const std::size_t root = RootLength(path);
    if (root == 0) return false;
    // The folders below the root, with "." and ".." resolved as Windows resolves them: ".." never
    // climbs above the root, so "C:\x\..\.." is the root.
    std::size_t depth = 0;
    for (std::size_t position = root; position < path.size();) {
        const std::size_t length = ComponentLength(path, position);
        const std::string_view component = std::string_view(path).substr(position, length);
        position += length + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (depth > 0) --depth;
            continue;
        }
        if (IsDotsAndSpaces(component)) return false;
        ++depth;
    }
    return depth > 0;
}

namespace {

// EmptyCookieFolder, and the name of the subfolder that the listing gave as "Low" in any case
// (empty when none), in `low`.
CookieFolderOutcome EmptyListedFiles(Folder& folder, std::u16string* low) {
    CookieFolderOutcome outcome;
    // The names of the files whose deletion was set, and of the entries left as links: a listing
    // after the deletions tells which of the files are still there (under Wine a deletion goes by
    // path when the handle closes, and nothing reports one that did not happen).
    std::set<std::u16string> deleted;
    std::set<std::u16string> links;
    std::u16string name;
    while (folder.Next(name)) {
        if (name == u"." || name == u"..") continue;
        switch (folder.RemoveFile(name)) {
            case Removal::Removed: deleted.insert(name); break;
            case Removal::Elsewhere: links.insert(name); break;
            case Removal::Folder:
                if (low && IsLowName(name)) *low = name;
                break;
            case Removal::Missing: break;
            case Removal::Refused:
                // Each file ends as if its attributes were cleared before the delete: the removal
                // clears them itself when that is what stands in its way (read-only), and a file
                // that stays for another cause has them cleared all the same.
                folder.ClearAttributes(name);
                ++outcome.stayed;
                break;
        }
    }
    folder.Restart();
    while (folder.Next(name)) {
        if (deleted.erase(name)) {
            folder.ClearAttributes(name);
            ++outcome.stayed;
        } else if (links.erase(name)) {
            ++outcome.leftAsLinks;
        }
    }
    return outcome;
}

}  // namespace

CookieFolderOutcome EmptyCookieFolder(Folder& folder) { return EmptyListedFiles(folder, nullptr); }

CookieFolderOutcome EmptyCookieFolders(Folder& folder) {
    std::u16string lowName;
    CookieFolderOutcome outcome = EmptyListedFiles(folder, &lowName);
    if (lowName.empty()) return outcome;
    const auto low = folder.OpenSubfolder(lowName);
    if (!low) return outcome;
    const CookieFolderOutcome inLow = EmptyCookieFolder(*low);
    outcome.stayed += inLow.stayed;
    outcome.leftAsLinks += inLow.leftAsLinks;
    return outcome;
}

void ClearIeCookies(Registry& registry, KnownFolders& knownFolders, Directory& directory, Dialogs& dialogs) {
    if (!dialogs.Ask("Вы действительно хотите очистить Cookies?", "Очистка Cookies")) return;
    const std::optional<Text> known = knownFolders.CookieFolder();
    // A text that is empty, relative or a volume's root is never opened: emptying the current
    // folder or a drive's root is not what the value asks for, whatever it holds.
    const Text path = known ? *known : ShellFoldersCookies(registry);
    const auto folder = IsCookieFolderPath(path) ? directory.OpenFolder(path) : nullptr;
    if (!folder) return dialogs.ShowMessage("Директория с Cookies не найдена");
    const std::size_t stayed = EmptyCookieFolders(*folder).stayed;
    if (stayed == 0) return dialogs.ShowMessage("Cookies успешно очищен");
    dialogs.ShowMessage("Cookies очищен не полностью: не удалось удалить файлов: " + std::to_string(stayed));
}

}  // namespace velmora
