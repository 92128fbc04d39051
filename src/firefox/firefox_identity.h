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

void ApplyFirefoxIdentity(FirefoxPage& page, FileSystem& files, Dialogs& dialogs);

}  // namespace velmora
