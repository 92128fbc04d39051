#pragma once
// The Firefox identity: the general.useragent.override line of an installation's
// defaults\pref\firefox.js.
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
// touched; gives Edit1 its final backslash. The override line is made before any file is opened
// for writing. Rewrites <folder>defaults\pref\firefox.js, or creates it in a folder that is a
// Firefox installation without one (omni.ja and a defaults\pref\ folder); any other folder
// without the file shows "Неверный путь к Firefox" and touches nothing. The new content is
// written to firefox.js.tmp beside it, created new as the program's own (an old one from a killed
// run is removed first), line by line with every override line replaced by the chosen identity
// (or the five lines added), and put in the file's place in one step; then the success message.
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
// Edit1 its final backslash and takes out of <folder>\defaults\pref\firefox.js every line that
// holds the override key and the four null preference lines as Velmora writes them, through the
// same rewrite as Apply, every other line kept. A file without such lines, or an installation
// without the file, is not touched. When no line is left and the folder is a Firefox
// installation (omni.ja beside defaults\pref\), the file is removed instead, as the entry itself
// (a link there is replaced by the empty file, never followed). Then the success message. A folder
// without the file that is no installation shows "Неверный путь к Firefox". A failure raises as
// Apply's does, with the file as it was (a read-only one counts as "File access denied").
void ResetFirefoxIdentity(TextBox& folderBox, FileSystem& files, Directory& directory, Dialogs& dialogs);

}  // namespace velmora
