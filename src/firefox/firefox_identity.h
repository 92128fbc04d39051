#pragma once
// The Firefox identity: the general.useragent.override preference of an installation's
// defaults\pref\firefox.js, as Firefox reads it with the other files of that folder.
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace velmora {

// The boxes of the ff page that the rewrite reads (and Edit1, which it amends).
struct FirefoxPage {
    TextBox& Edit1;  // Firefox folder
    TextBox& ffua;   // User-Agent prefix
    TextBox& ffos;   // operating system
    TextBox& ffbr;   // browser version
};

// The Apply command on the ff page. Refuses an empty choice with its message, and a choice the
// override line cannot carry (a control character as HoldsControlCharacter tells it, an
// unpaired surrogate) with "Недопустимый символ в поле «...»" naming its box, before anything is
// touched; gives Edit1 its final backslash. Rewrites <folder>defaults\pref\firefox.js, or
// creates it in a folder that is a Firefox installation without one (omni.ja and a
// defaults\pref\ folder); any other folder without the file shows "Неверный путь к Firefox"
// and touches nothing. The new content (RewriteForOverride, every character outside ASCII of
// the chosen texts as a \u escape) is made whole and read back, with the other files of
// defaults\pref, as Firefox reads them before any file is opened for writing: when Firefox
// would not use exactly the chosen text, or would read another statement of firefox.js
// otherwise, one message says why, naming the file and line, and nothing is written; where
// the installation may be Firefox 3.6 or older (neither omni.ja nor omni.jar), its reader must
// agree too. No file but firefox.js is ever written. The new content is written to
// firefox.js.tmp beside it, created new as the program's own (an old one from a killed run is
// removed first), and put in the file's place in one step; then the success message.
// When something else holds the temporary file's place (a link, a folder, a file with another
// name besides), "На месте временного файла «<path>» находится ссылка, папка или файл с
// несколькими именами. Ничего не изменено: удалите его и повторите попытку." is shown and
// nothing is touched. A failure raises (IoError for the files): the defaults file is then as it
// was (a read-only one counts as "File access denied"), both files are closed, and a temporary
// file that the run created is gone.
void ApplyFirefoxIdentity(FirefoxPage& page, FileSystem& files, Directory& directory, Dialogs& dialogs);

// The Firefox line of Показать User-Agent, for the folder as typed (a final backslash is taken
// for granted): the override that the files of <folder>\defaults\pref give Firefox, read as
// Firefox reads them (preference_reader.h: every *.js file, statements rather than lines, the
// file whose name sorts first winning), as the text Firefox shows for its bytes; when a file
// other than firefox.js sets it, " (файл <name>)" follows. "встроенный в браузер" when no file
// sets it; "Неверный путь к Firefox" for a folder that is neither an installation nor holds
// defaults\pref\firefox.js. Only reads; a file that cannot be read raises IoError.
Text FirefoxUserAgentShown(const Text& folder, FileSystem& files, Directory& directory);

// Сбросить Firefox. Asks "Вернуть Firefox его собственный User-Agent?" first; on Yes gives
// Edit1 its final backslash and takes out of <folder>\defaults\pref\firefox.js the override
// statements Firefox reads and the four null preference lines as Velmora writes them
// (RemoveOverrideStatements), every other byte kept, through the same replacement as Apply. A
// file without them, or an installation without the file, is not touched, and the message is
// "Firefox уже использует собственный User-Agent", or "Firefox уже использует User-Agent: " and
// the override as Показать User-Agent gives it when another file sets one. When nothing is left
// and the folder is a Firefox installation (omni.ja beside defaults\pref\), the file is removed
// instead, as the entry itself (a link there is replaced by the empty file, never followed).
// Where taking them out would make Firefox read another statement otherwise, nothing is
// written and a message names the line. Then the success message. A folder without the file
// that is no installation shows "Неверный путь к Firefox". A failure raises as Apply's does,
// with the file as it was (a read-only one counts as "File access denied").
void ResetFirefoxIdentity(TextBox& folderBox, FileSystem& files, Directory& directory, Dialogs& dialogs);

}  // namespace velmora
