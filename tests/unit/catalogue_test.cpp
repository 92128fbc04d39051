// Each catalogue table is compared whole with an independent copy of the published tables,
// kept here as text in the same "position|text" form, so one mistyped row fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "firefox/defaults_file.h"
#include "platform/text.h"
#include "../support/windows1251.h"

using namespace velmora;

namespace {

// Splits a fixture into rows of cells, one row for each line that is not empty. "34|Chinese -
// China|zh-cn" becomes three cells, while "9|" becomes "9" and an empty string, so a blank entry
// still keeps its row. The cells are not trimmed, so a stray space in a fixture counts as a
// difference.
std::vector<std::vector<std::string>> ParseRows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        // The raw strings begin with a line break right after the opening parenthesis, which would
        // otherwise give an empty first row and shift every position by one.
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (;;) {
            const std::size_t bar = line.find('|', start);
            // For the last cell bar is npos, and substr cuts the oversized length at the end of
            // the line. With "9|" the second pass starts at 2, the size of the line, which substr
            // still accepts and answers with an empty string.
            cells.push_back(line.substr(start, bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

// Compares a list of plain strings with a two-column fixture, entry by entry. N comes from the
// array's type, so a list that gains or loses an entry is caught by the row count. The ASSERT
// lines leave only this helper, not the test that called it, which is enough here because each
// caller does nothing else.
template <std::size_t N>
void ExpectListEquals(const std::array<std::string_view, N>& list, const std::string& expected) {
    const auto rows = ParseRows(expected);
    // Has to stop the helper on a mismatch, since the loop uses one index for both the list and
    // the rows.
    ASSERT_EQ(rows.size(), N);
    for (std::size_t i = 0; i < N; ++i) {
        // Guards the access to the second cell: a row written without its bar would have only one.
        ASSERT_EQ(rows[i].size(), 2u) << "fixture row " << i;
        // Checks the fixture against itself: a row left out or swapped here shows up as a wrong
        // number, apart from any difference in the text.
        EXPECT_EQ(std::stoul(rows[i][0]), i);
        EXPECT_EQ(std::string(list[i]), rows[i][1]) << "position " << i;
    }
}

// The number before the bar is the zero-based index in the list, so the rows must stay in list
// order without gaps.
const char kUserAgentPrefixes[] = R"(
0|Mozilla/1.0
1|Mozilla/2.0
2|Mozilla/3.0
3|Mozilla/4.0
4|Mozilla/5.0
5|Mozilla/6.0
)";

// Rows 9, 20 and 26 have no text after the bar: they stand for the empty entries that separate the
// groups. They take up positions like any other row, so removing one would renumber everything
// after it. The two Cyrillic rows at the end are compared as UTF-8 here.
const char kOperatingSystems[] = R"(
0|Windows 3.11 For workgroups
1|Windows 95
2|Windows 98
3|Windows NT
4|Windows Me
5|Windows 2000
6|Windows XP
7|Windows 2003
8|Windows CE
9|
10|Debian/1.3.3
11|FreeBSD 3.2-RELEASE i386
12|GNU/HURD i686
13|IRIX64 IP28
14|NetBSD i386
15|OpenBSD i386
16|Linux 2.4.18-3 i586
17|Linux 2.4.18-3 i686
18|Linux 2.4.20-19.9bigmem i686
19|Linux 2.4.20-bf2.4 i686
20|
21|Darwin Power Macintosh
22|Mac_PowerPC
23|PPC Mac OS X Mach-O
24|SunOS
25|BeOS
26|
27|CP/M
28|EC 1868
29|Квант
30|Калькулятор Микроша
)";

// The order is that of the list, not a sorted one: "Opera 7.2" stands before "Opera 7.10". Texts
// are compared byte for byte, spelling included, so a change to an entry has to be made both here
// and in the list. Rows 27, 44 and 55 are the empty separators.
const char kBrowserVersions[] = R"(
0|Crazy Browser 1.0.1
1|Crazy Browser 1.0.5
2|Mozilla
3|MSIE 3.0
4|MSIE 3.01
5|MSIE 3.02
6|MSIE 4.0
7|MSIE 4.51
8|MSIE 5.0
9|MSIE 5.4
10|MSIE 5.5
11|MSIE 5.6
12|MSIE 6.0
13|Netscape 4.07
14|Netscape 4.41
15|Netscape 4.5
16|Netscape 4.7
17|Netscape 4.8
18|Netscape 6.1
19|Opera 5.11
20|Opera 5.12
21|Opera 6.0
22|Opera 6.1
23|Opera 7.0
24|Opera 7.2
25|Opera 7.10
26|Opera 7.23
27|
28|ELinks 0.3
29|ELinks 0.4
30|ELinks 0.5
31|Galeon 1.0.2
32|Galeon 1.0.3
33|Galeon 1.2.1
34|Galeon 1.2.3
35|Galeon 1.2.5
36|Konqueror 2.0
37|Konqueror 2.2.1
38|Konqueror 3
39|Links 0.83
40|Links 0.84
41|Links 0.95
42|Links 0.96
43|Mozilla Phoenix 0.5
44|
45|Mozilla Chimera 0.6
46|Mozilla Chimera 0.7
47|OmniWeb4.1
48|OmniWeb4.1.1
49|OmniWeb4.2
50|Safari 10
51|Safari 60
52|Safari 80
53|Safari 85.5
54|Safari 85.6
55|
56|Epiphany
57|Nautilius
)";

// Three columns here: position, name and code. The 201 rows run from 0 to 200, and
// AcceptLanguageCodeAt is tested against the same positions further down, so inserting a row means
// revising those numbers as well. No row is a blank separator, unlike in the two lists above.
const char kAcceptLanguages[] = R"(
0|Afrikaans|af
1|Afrikaans - South Africa|af-za
2|Albanian|sq
3|Albanian - Albania|sq-al
4|Arabic|ar
5|Arabic - Algeria|ar-dz
6|Arabic - Bahrain|ar-bh
7|Arabic - Egypt|ar-eg
8|Arabic - Iraq|ar-iq
9|Arabic - Jordan|ar-jo
10|Arabic - Kuwait|ar-kw
11|Arabic - Lebanon|ar-lb
12|Arabic - Libya|ar-ly
13|Arabic - Morocco|ar-ma
14|Arabic - Oman|ar-om
15|Arabic - Qatar|ar-qa
16|Arabic - Saudi Arabia|ar-sa
17|Arabic - Syria|ar-sy
18|Arabic - Tunisia|ar-tn
19|Arabic - United Arab Emirates|ar-ae
20|Arabic - Yemen|ar-ye
21|Armenian|hy
22|Armenian - Armenia|hy-am
23|Azeri|az
24|Azeri(Cyrillic) - Azerbaijan|az-az-cyrl
25|Azeri(Latin) - Azerbaijan|az-az-latn
26|Basque|eu
27|Basque - Basque|eu-es
28|Belarusian|be
29|Belarusian - Belarus|be-by
30|Bulgarian|bg
31|Bulgarian - Bulgaria|bg-bg
32|Catalan|ca
33|Catalan - Catalan|ca-es
34|Chinese - China|zh-cn
35|Chinese - Hong Kong SAR|zh-hk
36|Chinese - Macau SAR|zh-mo
37|Chinese - Singapore|zh-sg
38|Chinese -Taiwan|zh-tw
39|Chinese(Simplified)|zh-chs
40|Chinese(Traditional)|zh-cht
41|Croatian|hr
42|Croatian - Croatia|hr-hr
43|Czech|cs
44|Czech - Czech Republic|cs-cz
45|Danish|da
46|Danish - Denmark|da-dk
47|Dhivehi|div
48|Dhivehi - Maldives|div-mv
49|Dutch|nl
50|Dutch - Belgium|nl-be
51|Dutch - The Netherlands|nl-nl
52|English|en
53|English - Australia|en-au
54|English - Belize|en-bz
55|English - Canada|en-ca
56|English - Caribbean|en-cb
57|English - Ireland|en-ie
58|English - Jamaica|en-jm
59|English - New Zeland|en-nz
60|English - Philippines|en-ph
61|English - South America|en-za
62|English - Trinidad and Tobago|en-tt
63|English - United Kingdom|en-gb
64|English - United States|en-us
65|English - Zimbabwe|en-zw
66|Estonian|et
67|Estonian - Estonia|et-ee
68|Faroese|fo
69|Faroese - Faroe Islands|fo-fo
70|Farsi|fa
71|Farsi - Iran|fa-ir
72|Finnish|fi
73|Finnish - Finland|fi-fi
74|French|fr
75|French - Belgium|fr-be
76|French - Canada|fr-ca
77|French - France|fr-fr
78|French - Luxembourg|fr-lu
79|French - Monaco|fr-mc
80|French - Switzerland|fr-ch
81|Galician|gl
82|Galician - Galician|gl-es
83|Georgian|ka
84|Georgian - Georgia|ka-ge
85|German|de
86|German - Austria|de-at
87|German - Germany|de-de
88|German - Liechtenstein|de-li
89|German - Luxembourg|de-lu
90|German - Switzerland|de-ch
91|Greek|el
92|Greek - Greece|el-gr
93|Gujarati|gu
94|Gujarati - India|gu-in
95|Hebrew|he
96|Hebrew - Israel|he-il
97|Hindi|hi
98|Hindi - India|hi-in
99|Hungarian|hu
100|Hungarian - Hungary|hu-hu
101|Icelandic|is
102|Icelandic - Iceland|is-is
103|Indonesian|id
104|Indonesian - Indonesia|id-id
105|Italian|it
106|Italian - Italy|it-it
107|Italian - Switzerland|it-ch
108|Japanese|ja
109|Japanese - Japan|ja-jp
110|Kannada|kn
111|Kannada - India|kn-in
112|Kazakh|kk
113|Kazakh - Kazakhstan|kk-kz
114|Konkani|kok
115|Konkani - India|kok-in
116|Korean|ko
117|Korean - Korea|ko-kr
118|Kyrgyz|ky
119|Kyrgyz - Kazakhstan|ky-kz
120|Latvian|lv
121|Latvian - Latvia|lv-lv
122|Lithuanian|lt
123|Lithuanian - Lithuania|lt-lt
124|Macedonian|mk
125|Macedonian - FYROM|mk-mk
126|Malay|ms
127|Malay - Brunei|ms-bn
128|Malay - Malaysia|ms-my
129|Marathi|mr
130|Marathi - India|mr-in
131|Mongolian|mn
132|Mongolian - Mongolia|mn-mn
133|Norwegian|no
134|Norwegian(Bokm) - Norway|nb-no
135|Norwegian(Nynorsk) - Norway|nh-no
136|Polish|pl
137|Polish - Poland|pl-pl
138|Portuguese|pt
139|Portuguese - Brazil|pt-br
140|Portuguese - Portugal|pt-pt
141|Punjabi|pa
142|Punjabi - India|pa-in
143|Romanian|ro
144|Romanian - Romania|ro-ro
145|Russian|ru
146|Russian - Russia|ru-ru
147|Sanskrit|sa
148|Sanskrit - India|sa-in
149|Serbian(Cyrilic) - Serbia|sr-cp-cyrl
150|Serbian(Latin) - Serbia|sr-sp-latn
151|Slovak|sk
152|Slovak - Slovakia|sk-sk
153|Slovenian|sl
154|Slovenian - Slovenia|sl-si
155|Spanish|es
156|Spanish - Argentina|es-ar
157|Spanish - Bolivia|es-bo
158|Spanish - Chile|es-cl
159|Spanish - Colombia|es-co
160|Spanish - Costa Rica|es-cr
161|Spanish - Dominican Republic|es-do
162|Spanish - Ecuador|es-ec
163|Spanish - El Salvador|es-sv
164|Spanish - Guatemala|es-gt
165|Spanish - Honduras|es-hn
166|Spanish - Mexico|es-mx
167|Spanish - Nicaragua|es-ni
168|Spanish - Panama|es-pa
169|Spanish - Paraguay|es-py
170|Spanish - Peru|es-pe
171|Spanish - Puerto Rico|es-pr
172|Spanish - Spain|es-es
173|Spanish - Uruguai|es-uy
174|Spanish - Venezuela|es-ve
175|Swahili|sw
176|Swahili - Kenya|sw-ke
177|Swedish|sv
178|Swedish - Finland|sv-fi
179|Swedish - Sweden|sv-se
180|Syriac|syr
181|Syriac - Syria|syr-sy
182|Tamil|ta
183|Tamil - India|ta-in
184|Tatar|tt
185|Tatar - Russia|tt-ru
186|Telugu|te
187|Telugu - India|te-in
188|Thai|th
189|Thai - Thailand|th-th
190|Turkish|tr
191|Turkish - Turkey|tr-tr
192|Ukrainian|uk
193|Ukrainian - Ukraine|uk-ua
194|Urdu|ur
195|Urdu - Pakistan|ur-pk
196|Uzbek|uz
197|Uzbek(Cyrillic) - Uzbekistan|uz-uz-cyrl
198|Uzbek(Latin) - Uzbekistan|uz-uz-latn
199|Vietnamese|vi
200|Vietnamese - Vietnam|vi-vn
)";

}  // namespace

// The row counts that have to match are 6 here, 31 for the operating systems and 58 for the
// browser versions.
TEST(Catalogue, UserAgentPrefixListMatchesTable) { ExpectListEquals(UserAgentPrefixList, kUserAgentPrefixes); }
TEST(Catalogue, OperatingSystemListMatchesTable) { ExpectListEquals(OperatingSystemList, kOperatingSystems); }
TEST(Catalogue, BrowserVersionListMatchesTable) { ExpectListEquals(BrowserVersionList, kBrowserVersions); }

// Collects the index of every empty entry and compares the whole vector, so a missing separator,
// an extra one and a moved one all fail. The table tests cover the same entries, but there an
// entry blanked by mistake in both the list and the fixture would pass.
TEST(Catalogue, SeparatorsStandExactlyWhereListed) {
    std::vector<std::size_t> os, br;
    for (std::size_t i = 0; i < OperatingSystemList.size(); ++i)
        if (OperatingSystemList[i].empty()) os.push_back(i);
    for (std::size_t i = 0; i < BrowserVersionList.size(); ++i)
        if (BrowserVersionList[i].empty()) br.push_back(i);
    EXPECT_EQ(os, (std::vector<std::size_t>{9, 20, 26}));
    EXPECT_EQ(br, (std::vector<std::size_t>{27, 44, 55}));
}

TEST(Catalogue, CyrillicEntriesAreUtf8AndReachFirefoxAsEscapes) {
    const struct {
        std::string_view entry;
        std::string utf8, escaped;
    } cases[] = {
        {OperatingSystemList[29], "\xD0\x9A\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x82", "\\u041A\\u0432\\u0430\\u043D\\u0442"},
        {OperatingSystemList[30],
         "\xD0\x9A\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBA\xD1\x83\xD0\xBB\xD1\x8F\xD1\x82\xD0\xBE\xD1\x80\x20"
         "\xD0\x9C\xD0\xB8\xD0\xBA\xD1\x80\xD0\xBE\xD1\x88\xD0\xB0",
         "\\u041A\\u0430\\u043B\\u044C\\u043A\\u0443\\u043B\\u044F\\u0442\\u043E\\u0440 \\u041C\\u0438\\u043A\\u0440\\u043E\\u0448\\u0430"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(c.entry), c.utf8);
        std::string bytes;
        AppendPreferenceString(bytes, c.entry);
        EXPECT_EQ(bytes, c.escaped);
    }
}

// Every character of every Firefox list has a Windows-1251 byte, as in the program the lists
// come from.
TEST(Catalogue, EveryEntryOfTheFirefoxListsHasWindows1251Bytes) {
    std::vector<std::string_view> entries(UserAgentPrefixList.begin(), UserAgentPrefixList.end());
    entries.insert(entries.end(), OperatingSystemList.begin(), OperatingSystemList.end());
    entries.insert(entries.end(), BrowserVersionList.begin(), BrowserVersionList.end());
    auto hasByte = [](char32_t c) {
        if (c >= 0x20 && c < 0x80) return true;
        return c != 0 && std::find(std::begin(velmora::testing::kWindows1251UpperHalf), std::end(velmora::testing::kWindows1251UpperHalf), c) !=
                             std::end(velmora::testing::kWindows1251UpperHalf);
    };
    for (const std::string_view entry : entries) {
        for (std::size_t position = 0; position < entry.size();)
            EXPECT_TRUE(hasByte(NextCodePoint(entry, position))) << entry;
    }
}

// Does for name and code pairs what ExpectListEquals does for plain strings; that helper cannot be
// used because the entries here have two members and the rows three cells. Name and code are
// checked separately, so a failure tells which of them differs.
TEST(Catalogue, AcceptLanguageTableMatchesTable) {
    const auto rows = ParseRows(kAcceptLanguages);
    ASSERT_EQ(rows.size(), AcceptLanguageTable.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << "fixture row " << i;
        EXPECT_EQ(std::stoul(rows[i][0]), i);
        EXPECT_EQ(std::string(AcceptLanguageTable[i].name), rows[i][1]) << "position " << i;
        EXPECT_EQ(std::string(AcceptLanguageTable[i].code), rows[i][2]) << "position " << i;
    }
}

// Looks at the table alone, without the fixture, so it also catches a duplicate that was copied
// into both. Codes may hold only lower-case ASCII letters and hyphens and must be 2 to 10
// characters long: "af" is as short as allowed, and "sr-cp-cyrl" reaches the upper limit.
TEST(Catalogue, AcceptLanguageNamesAndCodesAreUniqueLanguageTags) {
    for (std::size_t i = 0; i < AcceptLanguageTable.size(); ++i) {
        const std::string_view code = AcceptLanguageTable[i].code;
        EXPECT_GE(code.size(), 2u) << i;
        EXPECT_LE(code.size(), 10u) << i;
        for (char c : code) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-') << i;
        // Starting at i + 1 compares each pair once and never an entry with itself; 201 entries
        // make 20100 pairs.
        for (std::size_t j = i + 1; j < AcceptLanguageTable.size(); ++j) {
            EXPECT_NE(AcceptLanguageTable[i].name, AcceptLanguageTable[j].name) << i << " " << j;
            EXPECT_NE(code, AcceptLanguageTable[j].code) << i << " " << j;
        }
    }
}

// The samples take in both ends of the table, 0 and 200, and codes of different shapes: a bare
// language, a language with a region, three-letter languages and codes with a third part.
TEST(Catalogue, AcceptLanguageCodeLookupByPosition) {
    const struct { int position; const char* code; } cases[] = {
        {0, "af"}, {64, "en-us"}, {145, "ru"}, {146, "ru-ru"}, {61, "en-za"}, {119, "ky-kz"},
        {135, "nh-no"}, {149, "sr-cp-cyrl"}, {24, "az-az-cyrl"}, {198, "uz-uz-latn"},
        {39, "zh-chs"}, {48, "div-mv"}, {115, "kok-in"}, {200, "vi-vn"},
    };
    for (const auto& c : cases) {
        const auto code = AcceptLanguageCodeAt(c.position);
        // Must stop the test when there is no value, because dereferencing an empty optional on
        // the next line would be undefined.
        ASSERT_TRUE(code.has_value()) << c.position;
        EXPECT_EQ(*code, c.code) << c.position;
    }
}

// Tries both edges, -1 just below the first position and 201 just past the last, then the extremes
// of int, where a careless conversion or sum could wrap back into range. The fake choice list of
// these tests also reports -1 until something is chosen.
TEST(Catalogue, NoAcceptLanguageCodeOutsideTheTable) {
    for (int position : {-1, -2, 201, 202, 1000, INT_MIN, INT_MAX})
        EXPECT_FALSE(AcceptLanguageCodeAt(position).has_value()) << position;
}

// Only the first three choices are translated; each of the others must come back unchanged. The
// match is on the whole text, so different case or a space at either end is enough to prevent it:
// "Windows XP" gives "Windows NT 5.1", but "Windows XP " gives itself. A text that already is a
// token, such as "Windows NT 5.1", is also left alone.
TEST(Catalogue, PlatformTokenFor) {
    const struct { const char* choice; const char* token; } cases[] = {
        {"Windows 2000", "Windows NT 5.0"},
        {"Windows XP", "Windows NT 5.1"},
        {"Windows 2003", "Windows NT 5.3"},
        {"Windows NT", "Windows NT"},
        {"Windows 98", "Windows 98"},
        {"FreeBSD 3.2-RELEASE i386", "FreeBSD 3.2-RELEASE i386"},
        {"Квант", "Квант"},
        {"Windows NT 5.1", "Windows NT 5.1"},
        {"windows xp", "windows xp"},
        {"WINDOWS XP", "WINDOWS XP"},
        {"Windows XP ", "Windows XP "},
        {" Windows XP", " Windows XP"},
        {"Windows 2003 ", "Windows 2003 "},
        {"   ", "   "},
        {"", ""},
    };
    // The quotes in the failure message make leading and trailing spaces and the empty choice
    // visible.
    for (const auto& c : cases) EXPECT_EQ(PlatformTokenFor(c.choice), c.token) << '"' << c.choice << '"';
}

TEST(Catalogue, PlatformTokenForComparesEmbeddedNulBytesToo) {
    // The length 11 counts the ten characters of the name and the NUL after them; without it the
    // string would end before the NUL and be the plain choice. A comparison that stopped at the
    // NUL would return "Windows NT 5.1" here, whereas the input has to come back with all its 11
    // bytes.
    EXPECT_EQ(PlatformTokenFor(std::string("Windows XP\0", 11)), std::string("Windows XP\0", 11));
}
