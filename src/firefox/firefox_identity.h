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
// override line cannot carry (a control character, an unpaired surrogate) with "Недопустимый
// символ в поле «...»" naming its box, before anything is touched; gives Edit1 its
// final backslash; shows "Неверный путь к Firefox" when <folder>defaults\pref\firefox.js is no
// file. Otherwise copies that file line by line into firefox.js.tmp beside it, with every
// override line replaced by the chosen identity (or the five lines added), puts the copy in the
// file's place in one step and shows the success message. A file failure raises IoError: the
// defaults file is then as it was (a read-only one counts as "File access denied"), both files
// are closed, and a temporary file that was complete is removed.
void ApplyFirefoxIdentity(FirefoxPage& page, FileSystem& files, Dialogs& dialogs);

}  // namespace velmora
