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

// Fills cb1, cb3 and cb4 from the machine-wide User Agent values (unnamed, "Platform",
// "Version"), of the 64-bit view on 64-bit Windows; a missing value shows "Mozilla/1.0",
// "Windows 95", "MSIE 3.0". Creates the key when
// it is missing; a user who may not open it with full access gets it read-only. A value that is
// no string raises RegistryError ("Invalid data type for '<name>'", or "Failed to get data for
// '<name>'"), leaving the boxes before it loaded and the rest as they were. Never touches cb2.
void LoadIeIdentity(IePage& page, Registry& registry);

// Refuses, with one message and before anything is written (no key is even opened), the first
// empty box of cb1, cb2, cb3, cb4, then the first of cb1, cb3, cb4 that holds a control
// character (HoldsControlCharacter: "Недопустимый символ в поле «User-Agent»",
// «Операционная система», «Версия Браузера»), then a position of cb2 that has no Accept-Language
// code ("Неверный язык системы. Выберите из списка."). Otherwise writes cb1,
// PlatformTokenFor(cb3) and cb4 under the machine-wide key (on 64-bit Windows in its 64-bit
// view, then in its 32-bit view), releases it, then writes the code of cb2's position under the
// per-user key, and shows the success message.
// A failing write raises RegistryError ("Failed to set data for '<name>'") with no message shown
// and the later writes skipped.
void ApplyIeIdentity(IePage& page, Registry& registry, Dialogs& dialogs);

// Сбросить Internet Explorer. Asks "Вернуть Internet Explorer его собственные User-Agent и
// язык?" first; on Yes removes the three machine-wide User Agent values (in both views on 64-bit
// Windows) and AcceptLanguage, and nothing else: other values and the keys stay. Every key that
// holds one of them is opened with full access before the first is removed; one that will not
// open so raises RegistryError ("Failed to delete data for '<name>'", its first value) with
// nothing removed. A missing key or value is nothing to remove. Then the page is loaded again as
// at start-up (LoadIeIdentity), also when a removal failed, and the success message is shown.
void ResetIeIdentity(IePage& page, Registry& registry, Dialogs& dialogs);

}  // namespace velmora
