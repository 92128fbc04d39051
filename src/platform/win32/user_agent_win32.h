#pragma once
// The User-Agent that the system's own web stack (urlmon, what Internet Explorer and the
// programs built on it send) builds now, from the registry values as they are stored.
#include "platform/text.h"

namespace velmora::win32 {

// urlmon's ObtainUserAgentString, after URLMON_OPTION_USERAGENT_REFRESH so that values changed
// since this process first asked are read again. Its bytes are in the system's ANSI code page.
// Throws IoError with the failing HRESULT when urlmon gives no string.
Text SystemUserAgent();

}  // namespace velmora::win32
