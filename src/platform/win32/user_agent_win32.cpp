#include "platform/win32/user_agent_win32.h"

#include <windows.h>
#include <urlmon.h>

#include <string>

#include "platform/errors.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

Text SystemUserAgent() {
    // Without the refresh urlmon answers what it built the first time in this process.
    UrlMkSetSessionOption(URLMON_OPTION_USERAGENT_REFRESH, nullptr, 0, 0);
    std::string bytes(256, '\0');
    for (;;) {
        auto size = static_cast<DWORD>(bytes.size());
        const HRESULT result = ObtainUserAgentString(0, bytes.data(), &size);
        if (result == E_OUTOFMEMORY && size > bytes.size()) {
            bytes.assign(size, '\0');  // the size it needs, its NUL included
            continue;
        }
        if (FAILED(result)) throw IoError(static_cast<std::uint32_t>(result));
        break;
    }
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    if (bytes.empty()) return {};
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), units);
    return Utf8FromWide(wide);
}

}  // namespace velmora::win32
