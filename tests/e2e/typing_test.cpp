// Typing into the editable drop-downs completes from their lists; typing into the language
// list chooses an entry by the beginning of its name.
#include "scenario.h"

#include "catalogue/catalogue.h"

namespace velmora::e2e {
namespace {

struct Completion {
    const char* name;
    int box;
    velmora::Text typed;
    velmora::Text shown;      // the typed text kept as typed, then the rest of the entry
    std::pair<int, int> selected;  // the completed rest
};

void PrintTo(const Completion& c, std::ostream* out) { *out << c.name; }

class Completes : public ::testing::TestWithParam<Completion> {};

TEST_P(Completes, TypedTextIntoAnEmptiedBox) {
    const Completion& c = GetParam();
    auto app = Velmora::Start();
    app.BringToFront();
    if (c.box == ids::ffua || c.box == ids::ffos || c.box == ids::ffbr) app.SelectPage(1);
    const Window box = app.Control(c.box);
    EmptyBox(box);
    ASSERT_EQ(box.Text(), "");
    box.TypeKeys(c.typed);
    EXPECT_EQ(box.Text(), c.shown);
    EXPECT_EQ(box.EditSelection(), c.selected);
}

const int kWindows311 = static_cast<int>(std::string_view("Windows 3.11 For workgroups").size());

INSTANTIATE_TEST_SUITE_P(
    EditableBoxes, Completes,
    ::testing::Values(
        // The first entry from the top wins, and the typed w keeps its case.
        Completion{"cb3_lower_w", ids::cb3, "w", "windows 3.11 For workgroups", {1, kWindows311}},
        Completion{"ffos_lower_w", ids::ffos, "w", "windows 3.11 For workgroups", {1, kWindows311}},
        Completion{"cb3_further_letters", ids::cb3, "WINDOWS X", "WINDOWS XP", {9, 10}},
        Completion{"cb1_prefix", ids::cb1, "mozilla/5", "mozilla/5.0", {9, 11}},
        Completion{"ffua_prefix", ids::ffua, "M", "Mozilla/1.0", {1, 11}},
        Completion{"cb4_browser", ids::cb4, "op", "opera 5.11", {2, 10}},
        Completion{"ffbr_browser", ids::ffbr, "Saf", "Safari 10", {3, 9}},
        Completion{"cb3_cyrillic", ids::cb3, "Кв", "Квант", {2, 5}},
        Completion{"ffos_cyrillic_lower", ids::ffos, "кал", "калькулятор Микроша", {3, 19}},
        // Text that begins no entry stays as typed, with nothing selected after it.
        Completion{"cb4_no_entry", ids::cb4, "Lynx", "Lynx", {4, 4}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Completion, TheNextLetterReplacesTheCompletedRest) {
    auto app = Velmora::Start();
    app.BringToFront();
    const Window box = app.Control(ids::cb3);
    EmptyBox(box);
    box.TypeKeys("w");
    box.TypeKeys("i");
    EXPECT_EQ(box.Text(), "windows 3.11 For workgroups");
    box.TypeKeys("ndows x");
    EXPECT_EQ(box.Text(), "windows xP");
    EXPECT_EQ(box.EditSelection(), (std::pair<int, int>{9, 10}));
}

int IndexOfLanguage(std::string_view name) {
    for (std::size_t i = 0; i < AcceptLanguageTable.size(); ++i) {
        if (AcceptLanguageTable[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

struct TypeAhead {
    const char* name;
    std::vector<std::pair<velmora::Text, Duration>> strokes;  // letters, and the pause after them
    int chosen;
    const char* text;
};

void PrintTo(const TypeAhead& c, std::ostream* out) { *out << c.name; }

class ChoosesByTyping : public ::testing::TestWithParam<TypeAhead> {};

TEST_P(ChoosesByTyping, InTheLanguageList) {
    const TypeAhead& c = GetParam();
    auto app = Velmora::Start();
    app.BringToFront();
    const Window language = app.Control(ids::cb2);
    language.Focus();
    // Letters 30 ms apart, and the pauses, on the key strokes' own clock.
    for (const auto& [letters, pause] : c.strokes) {
        language.TypeKeys(letters, 30ms);
        PauseTyping(pause);
    }
    EXPECT_EQ(language.Selection(), c.chosen);
    EXPECT_EQ(language.Text(), c.text);
    EXPECT_EQ(IndexOfLanguage(c.text), c.chosen) << "the chosen entry is the table's row of that name";
}

INSTANTIATE_TEST_SUITE_P(
    LanguageBox, ChoosesByTyping,
    ::testing::Values(
        TypeAhead{"rus_quickly", {{"rus", 0ms}}, 145, "Russian"},
        TypeAhead{"RUS_ignores_case", {{"RUS", 0ms}}, 145, "Russian"},
        TypeAhead{"r_alone", {{"r", 0ms}}, 143, "Romanian"},
        // After a pause of half a second the u starts a new search; one just shorter extends it.
        TypeAhead{"r_pause_u", {{"r", 700ms}, {"u", 0ms}}, 192, "Ukrainian"},
        TypeAhead{"r_half_second_u", {{"r", 500ms}, {"u", 0ms}}, 192, "Ukrainian"},
        TypeAhead{"r_short_pause_u", {{"r", 470ms}, {"u", 0ms}}, 145, "Russian"},
        TypeAhead{"ru_pause_s", {{"ru", 600ms}, {"s", 0ms}}, 147, "Sanskrit"},
        TypeAhead{"russian_space_r", {{"russian - r", 0ms}}, 146, "Russian - Russia"},
        TypeAhead{"vietnamese_dash", {{"vietnamese -", 0ms}}, 200, "Vietnamese - Vietnam"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora::e2e
