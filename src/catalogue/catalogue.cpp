// The identity catalogue: every fixed choice the window offers.
// Saved as UTF-8, and the literals are UTF-8 like every text of the program.
#include "catalogue/catalogue.h"

namespace velmora {

// The position of a row is part of its meaning: the form's constructor loads this list into cb1
// and ffua in array order and then calls ffua.Select(4), which, counted from zero as in the row
// numbers here, is "Mozilla/5.0". Inserting a row above that one would silently change the Firefox
// page's starting choice. The array size is part of the type, so it has to change together with
// the rows and with any other declaration of the array. The views refer to string literals, which
// live as long as the program, so handing them out by value is cheap and they do not dangle.
const std::array<std::string_view, 6> UserAgentPrefixList = {
    "Mozilla/1.0",  // 0
    "Mozilla/2.0",  // 1
    "Mozilla/3.0",  // 2
    "Mozilla/4.0",  // 3
    "Mozilla/5.0",  // 4
    "Mozilla/6.0",  // 5
};

// The list feeds both cb3 and ffos. The empty rows at 9, 20 and 26 split it into Windows,
// Unix-like, a Mac, SunOS and BeOS group, and the rest; they are ordinary elements and take up a
// position, so "Darwin Power Macintosh" is 21, not 19. The constructor's ffos.Select(6) relies on
// "Windows XP" staying at 6. The captions of rows 5, 6 and 7 are also the keys that
// PlatformTokenFor compares with, so a change of spelling or case here needs the same change
// there, or the caption would come back untranslated.
const std::array<std::string_view, 31> OperatingSystemList = {
    "Windows 3.11 For workgroups",  // 0
    "Windows 95",  // 1
    "Windows 98",  // 2
    "Windows NT",  // 3
    "Windows Me",  // 4
    "Windows 2000",  // 5
    "Windows XP",  // 6
    "Windows 2003",  // 7
    "Windows CE",  // 8
    "",  // 9 (separator)
    "Debian/1.3.3",  // 10
    "FreeBSD 3.2-RELEASE i386",  // 11
    "GNU/HURD i686",  // 12
    "IRIX64 IP28",  // 13
    "NetBSD i386",  // 14
    "OpenBSD i386",  // 15
    "Linux 2.4.18-3 i586",  // 16
    "Linux 2.4.18-3 i686",  // 17
    "Linux 2.4.20-19.9bigmem i686",  // 18
    "Linux 2.4.20-bf2.4 i686",  // 19
    "",  // 20 (separator)
    "Darwin Power Macintosh",  // 21
    "Mac_PowerPC",  // 22
    "PPC Mac OS X Mach-O",  // 23
    "SunOS",  // 24
    "BeOS",  // 25
    "",  // 26 (separator)
    "CP/M",  // 27
    "EC 1868",  // 28
    "Квант",  // 29
    "Калькулятор Микроша",  // 30
};

// Shared by cb4 and ffbr, with empty separator rows at 27, 44 and 55 that count as positions like
// the others. The constructor's ffbr.Select(12) points at "MSIE 6.0", so a row added or removed
// above it moves the starting choice, while one added further down does not. Rows are kept in the
// order written, not in a computed one: "Opera 7.2" stands before "Opera 7.10". If the declared
// size is larger than the number of rows, the compiler accepts it and fills the end with empty
// views, which would show up as extra blank entries; too many rows fail to compile.
const std::array<std::string_view, 58> BrowserVersionList = {
    "Crazy Browser 1.0.1",  // 0
    "Crazy Browser 1.0.5",  // 1
    "Mozilla",  // 2
    "MSIE 3.0",  // 3
    "MSIE 3.01",  // 4
    "MSIE 3.02",  // 5
    "MSIE 4.0",  // 6
    "MSIE 4.51",  // 7
    "MSIE 5.0",  // 8
    "MSIE 5.4",  // 9
    "MSIE 5.5",  // 10
    "MSIE 5.6",  // 11
    "MSIE 6.0",  // 12
    "Netscape 4.07",  // 13
    "Netscape 4.41",  // 14
    "Netscape 4.5",  // 15
    "Netscape 4.7",  // 16
    "Netscape 4.8",  // 17
    "Netscape 6.1",  // 18
    "Opera 5.11",  // 19
    "Opera 5.12",  // 20
    "Opera 6.0",  // 21
    "Opera 6.1",  // 22
    "Opera 7.0",  // 23
    "Opera 7.2",  // 24
    "Opera 7.10",  // 25
    "Opera 7.23",  // 26
    "",  // 27 (separator)
    "ELinks 0.3",  // 28
    "ELinks 0.4",  // 29
    "ELinks 0.5",  // 30
    "Galeon 1.0.2",  // 31
    "Galeon 1.0.3",  // 32
    "Galeon 1.2.1",  // 33
    "Galeon 1.2.3",  // 34
    "Galeon 1.2.5",  // 35
    "Konqueror 2.0",  // 36
    "Konqueror 2.2.1",  // 37
    "Konqueror 3",  // 38
    "Links 0.83",  // 39
    "Links 0.84",  // 40
    "Links 0.95",  // 41
    "Links 0.96",  // 42
    "Mozilla Phoenix 0.5",  // 43
    "",  // 44 (separator)
    "Mozilla Chimera 0.6",  // 45
    "Mozilla Chimera 0.7",  // 46
    "OmniWeb4.1",  // 47
    "OmniWeb4.1.1",  // 48
    "OmniWeb4.2",  // 49
    "Safari 10",  // 50
    "Safari 60",  // 51
    "Safari 80",  // 52
    "Safari 85.5",  // 53
    "Safari 85.6",  // 54
    "",  // 55 (separator)
    "Epiphany",  // 56
    "Nautilius",  // 57
};

// Each row pairs the caption shown in cb2 with the language code that belongs to it. The form
// copies just the names into cb2, in table order, so a position in that list leads back to its
// code through AcceptLanguageCodeAt; this holds while the box keeps the order it was filled in.
// Sorting or filtering one side alone would pair captions with the wrong codes. Both members are
// initialised from plain literals, so swapping name and code in a row would still compile. A
// declared size above the number of rows would add entries whose name and code are both empty. The
// outer braces are for std::array, the inner ones for the array it wraps.
const std::array<AcceptLanguage, 201> AcceptLanguageTable = {{
    {"Afrikaans", "af"},  // 0
    {"Afrikaans - South Africa", "af-za"},  // 1
    {"Albanian", "sq"},  // 2
    {"Albanian - Albania", "sq-al"},  // 3
    {"Arabic", "ar"},  // 4
    {"Arabic - Algeria", "ar-dz"},  // 5
    {"Arabic - Bahrain", "ar-bh"},  // 6
    {"Arabic - Egypt", "ar-eg"},  // 7
    {"Arabic - Iraq", "ar-iq"},  // 8
    {"Arabic - Jordan", "ar-jo"},  // 9
    {"Arabic - Kuwait", "ar-kw"},  // 10
    {"Arabic - Lebanon", "ar-lb"},  // 11
    {"Arabic - Libya", "ar-ly"},  // 12
    {"Arabic - Morocco", "ar-ma"},  // 13
    {"Arabic - Oman", "ar-om"},  // 14
    {"Arabic - Qatar", "ar-qa"},  // 15
    {"Arabic - Saudi Arabia", "ar-sa"},  // 16
    {"Arabic - Syria", "ar-sy"},  // 17
    {"Arabic - Tunisia", "ar-tn"},  // 18
    {"Arabic - United Arab Emirates", "ar-ae"},  // 19
    {"Arabic - Yemen", "ar-ye"},  // 20
    {"Armenian", "hy"},  // 21
    {"Armenian - Armenia", "hy-am"},  // 22
    {"Azeri", "az"},  // 23
    {"Azeri(Cyrillic) - Azerbaijan", "az-az-cyrl"},  // 24
    {"Azeri(Latin) - Azerbaijan", "az-az-latn"},  // 25
    {"Basque", "eu"},  // 26
    {"Basque - Basque", "eu-es"},  // 27
    {"Belarusian", "be"},  // 28
    {"Belarusian - Belarus", "be-by"},  // 29
    {"Bulgarian", "bg"},  // 30
    {"Bulgarian - Bulgaria", "bg-bg"},  // 31
    {"Catalan", "ca"},  // 32
    {"Catalan - Catalan", "ca-es"},  // 33
    {"Chinese - China", "zh-cn"},  // 34
    {"Chinese - Hong Kong SAR", "zh-hk"},  // 35
    {"Chinese - Macau SAR", "zh-mo"},  // 36
    {"Chinese - Singapore", "zh-sg"},  // 37
    {"Chinese -Taiwan", "zh-tw"},  // 38
    {"Chinese(Simplified)", "zh-chs"},  // 39
    {"Chinese(Traditional)", "zh-cht"},  // 40
    {"Croatian", "hr"},  // 41
    {"Croatian - Croatia", "hr-hr"},  // 42
    {"Czech", "cs"},  // 43
    {"Czech - Czech Republic", "cs-cz"},  // 44
    {"Danish", "da"},  // 45
    {"Danish - Denmark", "da-dk"},  // 46
    {"Dhivehi", "div"},  // 47
    {"Dhivehi - Maldives", "div-mv"},  // 48
    {"Dutch", "nl"},  // 49
    {"Dutch - Belgium", "nl-be"},  // 50
    {"Dutch - The Netherlands", "nl-nl"},  // 51
    {"English", "en"},  // 52
    {"English - Australia", "en-au"},  // 53
    {"English - Belize", "en-bz"},  // 54
    {"English - Canada", "en-ca"},  // 55
    {"English - Caribbean", "en-cb"},  // 56
    {"English - Ireland", "en-ie"},  // 57
    {"English - Jamaica", "en-jm"},  // 58
    {"English - New Zeland", "en-nz"},  // 59
    {"English - Philippines", "en-ph"},  // 60
    {"English - South America", "en-za"},  // 61
    {"English - Trinidad and Tobago", "en-tt"},  // 62
    {"English - United Kingdom", "en-gb"},  // 63
    {"English - United States", "en-us"},  // 64
    {"English - Zimbabwe", "en-zw"},  // 65
    {"Estonian", "et"},  // 66
    {"Estonian - Estonia", "et-ee"},  // 67
    {"Faroese", "fo"},  // 68
    {"Faroese - Faroe Islands", "fo-fo"},  // 69
    {"Farsi", "fa"},  // 70
    {"Farsi - Iran", "fa-ir"},  // 71
    {"Finnish", "fi"},  // 72
    {"Finnish - Finland", "fi-fi"},  // 73
    {"French", "fr"},  // 74
    {"French - Belgium", "fr-be"},  // 75
    {"French - Canada", "fr-ca"},  // 76
    {"French - France", "fr-fr"},  // 77
    {"French - Luxembourg", "fr-lu"},  // 78
    {"French - Monaco", "fr-mc"},  // 79
    {"French - Switzerland", "fr-ch"},  // 80
    {"Galician", "gl"},  // 81
    {"Galician - Galician", "gl-es"},  // 82
    {"Georgian", "ka"},  // 83
    {"Georgian - Georgia", "ka-ge"},  // 84
    {"German", "de"},  // 85
    {"German - Austria", "de-at"},  // 86
    {"German - Germany", "de-de"},  // 87
    {"German - Liechtenstein", "de-li"},  // 88
    {"German - Luxembourg", "de-lu"},  // 89
    {"German - Switzerland", "de-ch"},  // 90
    {"Greek", "el"},  // 91
    {"Greek - Greece", "el-gr"},  // 92
    {"Gujarati", "gu"},  // 93
    {"Gujarati - India", "gu-in"},  // 94
    {"Hebrew", "he"},  // 95
    {"Hebrew - Israel", "he-il"},  // 96
    {"Hindi", "hi"},  // 97
    {"Hindi - India", "hi-in"},  // 98
    {"Hungarian", "hu"},  // 99
    {"Hungarian - Hungary", "hu-hu"},  // 100
    {"Icelandic", "is"},  // 101
    {"Icelandic - Iceland", "is-is"},  // 102
    {"Indonesian", "id"},  // 103
    {"Indonesian - Indonesia", "id-id"},  // 104
    {"Italian", "it"},  // 105
    {"Italian - Italy", "it-it"},  // 106
    {"Italian - Switzerland", "it-ch"},  // 107
    {"Japanese", "ja"},  // 108
    {"Japanese - Japan", "ja-jp"},  // 109
    {"Kannada", "kn"},  // 110
    {"Kannada - India", "kn-in"},  // 111
    {"Kazakh", "kk"},  // 112
    {"Kazakh - Kazakhstan", "kk-kz"},  // 113
    {"Konkani", "kok"},  // 114
    {"Konkani - India", "kok-in"},  // 115
    {"Korean", "ko"},  // 116
    {"Korean - Korea", "ko-kr"},  // 117
    {"Kyrgyz", "ky"},  // 118
    {"Kyrgyz - Kazakhstan", "ky-kz"},  // 119
    {"Latvian", "lv"},  // 120
    {"Latvian - Latvia", "lv-lv"},  // 121
    {"Lithuanian", "lt"},  // 122
    {"Lithuanian - Lithuania", "lt-lt"},  // 123
    {"Macedonian", "mk"},  // 124
    {"Macedonian - FYROM", "mk-mk"},  // 125
    {"Malay", "ms"},  // 126
    {"Malay - Brunei", "ms-bn"},  // 127
    {"Malay - Malaysia", "ms-my"},  // 128
    {"Marathi", "mr"},  // 129
    {"Marathi - India", "mr-in"},  // 130
    {"Mongolian", "mn"},  // 131
    {"Mongolian - Mongolia", "mn-mn"},  // 132
    {"Norwegian", "no"},  // 133
    {"Norwegian(Bokm) - Norway", "nb-no"},  // 134
    {"Norwegian(Nynorsk) - Norway", "nh-no"},  // 135
    {"Polish", "pl"},  // 136
    {"Polish - Poland", "pl-pl"},  // 137
    {"Portuguese", "pt"},  // 138
    {"Portuguese - Brazil", "pt-br"},  // 139
    {"Portuguese - Portugal", "pt-pt"},  // 140
    {"Punjabi", "pa"},  // 141
    {"Punjabi - India", "pa-in"},  // 142
    {"Romanian", "ro"},  // 143
    {"Romanian - Romania", "ro-ro"},  // 144
    {"Russian", "ru"},  // 145
    {"Russian - Russia", "ru-ru"},  // 146
    {"Sanskrit", "sa"},  // 147
    {"Sanskrit - India", "sa-in"},  // 148
    {"Serbian(Cyrilic) - Serbia", "sr-cp-cyrl"},  // 149
    {"Serbian(Latin) - Serbia", "sr-sp-latn"},  // 150
    {"Slovak", "sk"},  // 151
    {"Slovak - Slovakia", "sk-sk"},  // 152
    {"Slovenian", "sl"},  // 153
    {"Slovenian - Slovenia", "sl-si"},  // 154
    {"Spanish", "es"},  // 155
    {"Spanish - Argentina", "es-ar"},  // 156
    {"Spanish - Bolivia", "es-bo"},  // 157
    {"Spanish - Chile", "es-cl"},  // 158
    {"Spanish - Colombia", "es-co"},  // 159
    {"Spanish - Costa Rica", "es-cr"},  // 160
    {"Spanish - Dominican Republic", "es-do"},  // 161
    {"Spanish - Ecuador", "es-ec"},  // 162
    {"Spanish - El Salvador", "es-sv"},  // 163
    {"Spanish - Guatemala", "es-gt"},  // 164
    {"Spanish - Honduras", "es-hn"},  // 165
    {"Spanish - Mexico", "es-mx"},  // 166
    {"Spanish - Nicaragua", "es-ni"},  // 167
    {"Spanish - Panama", "es-pa"},  // 168
    {"Spanish - Paraguay", "es-py"},  // 169
    {"Spanish - Peru", "es-pe"},  // 170
    {"Spanish - Puerto Rico", "es-pr"},  // 171
    {"Spanish - Spain", "es-es"},  // 172
    {"Spanish - Uruguai", "es-uy"},  // 173
    {"Spanish - Venezuela", "es-ve"},  // 174
    {"Swahili", "sw"},  // 175
    {"Swahili - Kenya", "sw-ke"},  // 176
    {"Swedish", "sv"},  // 177
    {"Swedish - Finland", "sv-fi"},  // 178
    {"Swedish - Sweden", "sv-se"},  // 179
    {"Syriac", "syr"},  // 180
    {"Syriac - Syria", "syr-sy"},  // 181
    {"Tamil", "ta"},  // 182
    {"Tamil - India", "ta-in"},  // 183
    {"Tatar", "tt"},  // 184
    {"Tatar - Russia", "tt-ru"},  // 185
    {"Telugu", "te"},  // 186
    {"Telugu - India", "te-in"},  // 187
    {"Thai", "th"},  // 188
    {"Thai - Thailand", "th-th"},  // 189
    {"Turkish", "tr"},  // 190
    {"Turkish - Turkey", "tr-tr"},  // 191
    {"Ukrainian", "uk"},  // 192
    {"Ukrainian - Ukraine", "uk-ua"},  // 193
    {"Urdu", "ur"},  // 194
    {"Urdu - Pakistan", "ur-pk"},  // 195
    {"Uzbek", "uz"},  // 196
    {"Uzbek(Cyrillic) - Uzbekistan", "uz-uz-cyrl"},  // 197
    {"Uzbek(Latin) - Uzbekistan", "uz-uz-latn"},  // 198
    {"Vietnamese", "vi"},  // 199
    {"Vietnamese - Vietnam", "vi-vn"},  // 200
}};

// Turns an operating system caption into the text to use as its platform token. Three Windows
// captions are replaced by a Windows NT form and anything else is returned as it came, so "Windows
// 98" stays "Windows 98" and an empty text stays empty. None of the results is itself a key, so
// applying the function twice gives the same text as applying it once. The result is a separate
// Text by value and does not depend on the argument's lifetime.
Text PlatformTokenFor(const Text& operatingSystem) {
    // Whole-text, byte-exact comparison: "windows xp" or "Windows XP " pass through unchanged.
    if (operatingSystem == "Windows 2000") return "Windows NT 5.0";
    // The key has to match row 6 of OperatingSystemList byte for byte, which is also the row the
    // Firefox page starts with. "Windows XP" gives "Windows NT 5.1", while "Windows NT 5.1" typed
    // by hand matches no key and passes through to the same result.
    if (operatingSystem == "Windows XP") return "Windows NT 5.1";
    if (operatingSystem == "Windows 2003") return "Windows NT 5.3";
    // The boxes holding these captions are editable, so text outside the list is a normal case and
    // not an error. A new row in OperatingSystemList needs a branch above only when its token
    // differs from its caption.
    return operatingSystem;
}

// The way back from a position in cb2 to a language code, using AcceptLanguageTable's own order.
// The result is empty when the position names no row, so a caller has to test it before use;
// position 146, for example, gives "ru-ru". The view inside refers to a literal and stays valid
// after the call.
std::optional<std::string_view> AcceptLanguageCodeAt(int position) {
    // Win32 combo boxes report "nothing selected" as -1, and the first test catches that along
    // with other negative values. The size is cast to int so that both sides of the second test
    // are signed; compared with an unsigned size, a negative position would turn into a huge
    // number. With 201 rows the accepted range is 0 to 200, and 201 already gives nullopt.
    if (position < 0 || position >= static_cast<int>(AcceptLanguageTable.size())) return std::nullopt;
    // Indexing with [] makes no range check of its own in std::array, so this line depends on the
    // test before it, which also makes the cast to size_t lossless.
    return AcceptLanguageTable[static_cast<std::size_t>(position)].code;
}

}  // namespace velmora
