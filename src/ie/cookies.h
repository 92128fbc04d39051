#pragma once
// The Internet Explorer cookie cleaner: the files of the current user's cookie folder and of its
// "Low" subfolder, where Protected Mode keeps the Internet zone's cookies.
#include <cstddef>

#include "platform/directory.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace velmora {

// Asks first ("Вы действительно хотите очистить Cookies?"); anything but Yes ends it silently.
// The folder is the one KnownFolders::CookieFolder answers; only when it gives no answer is HKCU
// "...\Explorer\Shell Folders" "Cookies" read. Missing, empty, its key not openable, a text that
// IsCookieFolderPath refuses, or one that names no folder Directory::OpenFolder can open ->
// "Директория с Cookies не найдена", with nothing touched. Otherwise empties that folder and its
// Low subfolder (EmptyCookieFolders) and shows "Cookies успешно очищен", or "Cookies очищен не
// полностью: не удалось удалить файлов: N" when N files stay in the two. A "Cookies" value of
// another type raises RegistryError ("Invalid data type for 'Cookies'") before anything is opened.
void ClearIeCookies(Registry& registry, KnownFolders& knownFolders, Directory& directory, Dialogs& dialogs);

// True for the path of a folder that a cookie folder may be: absolute ("C:\x", "\\server\share\x",
// "\\?\C:\x", "\\?\UNC\server\share\x", "\\.\C:\x"; '/' separates like '\') and, with its "." and
// ".." resolved, below the root of its volume. False for a root ("C:\", "\\server\share\",
// "\\?\C:\", "C:\x\..") and for anything relative to a current folder or drive (".", "Cookies",
// "C:Cookies", "\Cookies"). A component of dots and spaces only, other than "." and "..", is
// refused too: Windows trims such names and could make a root of it. A trailing separator is
// allowed.
bool IsCookieFolderPath(const Text& path);

// What emptying a cookie folder left.
struct CookieFolderOutcome {
    std::size_t stayed = 0;       // files that stay
    std::size_t leftAsLinks = 0;  // entries left alone as links or reparse points, still there
};

// Deletes every file directly inside `folder`, in its listing's order, and answers how many files
// stay. Read-only, hidden and system files go too; one that stays (in use without delete sharing,
// access denied, or listed again once every deletion is done, whatever kept it) has its attributes
// cleared all the same, and is counted. Subfolders are left exactly as they are, their attributes
// and contents too, and are not counted. Links and reparse points are left as they are, what they
// lead to too, and are not counted as files that stay: they are no cookie files. The folder's own
// "." and ".." are skipped. Never throws.
CookieFolderOutcome EmptyCookieFolder(Folder& folder);

// EmptyCookieFolder of `folder`, then of its subfolder "Low" (any case, as the folder lists it)
// when it has one, opened through `folder` (Folder::OpenSubfolder); the outcomes added up. A "Low"
// that is a link or a reparse point, or that is no longer the subfolder itself when it is opened,
// is left alone with what it leads to. Every other subfolder, and every subfolder of Low, stays
// as it is. Never throws.
CookieFolderOutcome EmptyCookieFolders(Folder& folder);

}  // namespace velmora
