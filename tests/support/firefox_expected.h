#pragma once
// What the Firefox rewrite must write with the ff page's start-up choices ("Mozilla/5.0",
// "Windows XP", "MSIE 6.0"), written out here by hand rather than built the way the code does.
#include <string>

#include "platform/text.h"

namespace velmora::testing {

inline const Text kFirefoxSuccessMessage = "Даные успешно ИЗМЕНЕНЫ...";

// The override line with its CR LF.
inline const std::string kStartupOverrideLine =
    "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");\r\n";

// The five lines added at the end of a file where no line matched.
inline const std::string kFiveAddedLines =
    "pref(\"general.useragent.vendor\", \"null\");\r\n"
    "pref(\"general.useragent.appName\", \"null\");\r\n"
    "pref(\"general.useragent.appVersion\", \"null\");\r\n"
    "pref(\"general.useragent.productSub\", \"null\");\r\n" +
    kStartupOverrideLine;

}  // namespace velmora::testing
