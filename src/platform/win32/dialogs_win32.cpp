/*
 * Forwards both calls to the object that Application::Instance() returns, keeping no state of its
 * own.
 */
#include "platform/win32/dialogs_win32.h"

#include "platform/win32/application.h"

namespace velmora::win32 {

void Win32Dialogs::ShowMessage(const Text& text) { Application::Instance().ShowMessage(text); }

bool Win32Dialogs::Ask(const Text& text, const Text& caption) { return Application::Instance().Ask(text, caption); }

}  // namespace velmora::win32
