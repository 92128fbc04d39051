#pragma once
// The Internet Explorer cookie cleaner: the files of the cookie folder that the current user's
// Shell Folders list names.
#include "platform/directory.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace velmora {

// Asks first ("Вы действительно хотите очистить Cookies?"); anything but Yes ends it silently.
// Then reads HKCU "...\Explorer\Shell Folders" "Cookies": missing, empty, or its key not
// openable -> "Директория с Cookies не найдена"; otherwise empties that folder and shows
// "Cookies успешно очищен". A "Cookies" value of another type raises RegistryError
// ("Invalid data type for 'Cookies'") before anything is searched.
void ClearIeCookies(Registry& registry, Directory& directory, Dialogs& dialogs);

// Deletes every entry directly inside `folder`, in the search's order, clearing its attributes
// first when it does not delete as it is; every result is ignored. Files go, read-only, hidden
// and system ones included, unless in use or denied, and then stay with their attributes
// cleared; subfolders stay with their contents untouched (their own attributes cleared). The
// folder's own "." and ".." are skipped, so neither it nor its parent is touched. A missing
// folder leaves nothing to do. Never throws.
void EmptyCookieFolder(Directory& directory, const Text& folder);

}  // namespace velmora
