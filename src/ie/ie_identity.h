#pragma once
// The Internet Explorer identity: three machine-wide User Agent values and the per-user
// Accept-Language value, loaded into the ie page at start-up and written by Apply.
#include "platform/registry.h"
#include "platform/ui.h"

namespace velmora {

// The boxes of the ie page that the identity reads and fills.
struct IePage {
    TextBox& cb1;     // User-Agent prefix
    ChoiceList& cb2;  // system language
    TextBox& cb3;     // operating system
    TextBox& cb4;     // browser version
};

void LoadIeIdentity(IePage& page, Registry& registry);
void ApplyIeIdentity(IePage& page, Registry& registry, Dialogs& dialogs);

}  // namespace velmora
