#pragma once
// The Firefox identity: the general.useragent.override line of an installation's
// defaults\pref\firefox.js.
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
void ApplyFirefoxIdentity(FirefoxPage& page, FileSystem& files, Dialogs& dialogs);

}  // namespace velmora
