#pragma once
// The fixed vocabulary of identity choices. Constant data: nothing here is read from a file
// or changed at run time, and the lists keep their order (an entry's position is its index).
#include <array>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace velmora {

// Empty entries are separators between groups; they can be chosen like any other entry.
extern const std::array<std::string_view, 6> UserAgentPrefixList;
extern const std::array<std::string_view, 31> OperatingSystemList;
extern const std::array<std::string_view, 58> BrowserVersionList;

struct AcceptLanguage {
    std::string_view name;  // shown in the language box
    std::string_view code;  // written as the Accept-Language preference
};
extern const std::array<AcceptLanguage, 201> AcceptLanguageTable;

// Maps the three Windows names that have an NT version token; every other text, including a
// near miss in case or blanks, is its own token.
Text PlatformTokenFor(const Text& operatingSystem);

// The code of the row at a list position; no code outside 0..200 (-1 means nothing chosen).
std::optional<std::string_view> AcceptLanguageCodeAt(int position);

}  // namespace velmora
