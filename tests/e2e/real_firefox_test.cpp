// The Firefox page for a real Firefox, typed into the real window. tests/e2e/real_firefox.py
// prepares a private installation of Debian's firefox-esr (no firefox.js), runs this scenario
// with the folder and the three choices in environment variables, and then lets a headless
// Firefox fetch a page and compares the User-Agent header it sent; it also has Velmora show the
// override Firefox reads, and take it out again through the window menu. Run alone, each skips.
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/wide.h"
#include "scenario.h"

namespace velmora::e2e {
namespace {

std::optional<velmora::Text> EnvironmentText(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return win32::Utf8FromWide(value);
}

void TypeInto(const Window& box, const velmora::Text& text) {
    EmptyBox(box);
    box.TypeKeys(text);
    ASSERT_EQ(box.Text(), text) << "typed into " << box.Describe();
}

TEST(RealFirefox, AppliesTheIdentityThroughTheWindow) {
    const auto folder = EnvironmentText(L"VELMORA_REAL_FIREFOX_FOLDER");
    const auto prefix = EnvironmentText(L"VELMORA_REAL_FIREFOX_UA");
    const auto system = EnvironmentText(L"VELMORA_REAL_FIREFOX_OS");
    const auto browser = EnvironmentText(L"VELMORA_REAL_FIREFOX_BROWSER");
    if (!folder || !prefix || !system || !browser) GTEST_SKIP() << "run by tests/e2e/real_firefox.py";

    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    TypeInto(app.Control(ids::Edit1), *folder);
    TypeInto(app.Control(ids::ffua), *prefix);
    TypeInto(app.Control(ids::ffos), *system);
    TypeInto(app.Control(ids::ffbr), *browser);
    app.Control(ids::Button1).Click();
    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), "Даные успешно ИЗМЕНЕНЫ...");
    done.Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms));
    EXPECT_EQ(app.Control(ids::Edit1).Text(), *folder + "\\");
}

// Where the two entries stand below Move, the window menu's first.
constexpr int kShowUserAgent = 1, kResetFirefox = 3;

TEST(RealFirefox, ShowsTheOverrideThroughTheWindowMenu) {
    const auto folder = EnvironmentText(L"VELMORA_REAL_FIREFOX_FOLDER");
    const auto shown = EnvironmentText(L"VELMORA_REAL_FIREFOX_SHOWN");
    if (!folder || !shown) GTEST_SKIP() << "run by tests/e2e/real_firefox.py";

    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    TypeInto(app.Control(ids::Edit1), *folder);
    app.ChooseFromWindowMenu(kShowUserAgent);
    const Dialog message = app.WaitForDialog();
    const velmora::Text text = message.Text();
    message.Press(IDOK);
    const std::size_t firefox = text.find("\nFirefox: ");
    ASSERT_NE(firefox, velmora::Text::npos) << text;
    EXPECT_EQ(text.substr(firefox + 10), *shown);
}

TEST(RealFirefox, ResetsThroughTheWindowMenu) {
    const auto folder = EnvironmentText(L"VELMORA_REAL_FIREFOX_FOLDER");
    if (!folder || !EnvironmentText(L"VELMORA_REAL_FIREFOX_RESET")) GTEST_SKIP() << "run by tests/e2e/real_firefox.py";

    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    TypeInto(app.Control(ids::Edit1), *folder);
    app.ChooseFromWindowMenu(kResetFirefox);
    const Dialog question = app.WaitForDialog();
    EXPECT_EQ(question.Text(), "Вернуть Firefox его собственный User-Agent?");
    question.Press(IDYES);
    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), "Даные успешно ИЗМЕНЕНЫ...");
    done.Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms));
}

// The table of tests/e2e/real_firefox.py, several folders in one window: each line of the file
// VELMORA_REAL_FIREFOX_TABLE is a folder and the three choices, separated by tabs. With
// VELMORA_REAL_FIREFOX_PHASE "apply" each folder gets Показать User-Agent, Apply and Показать
// User-Agent again; with "reset" Сбросить Firefox and Показать User-Agent. Every message shown goes
// to the file VELMORA_REAL_FIREFOX_OUT, a line each, its line ends and backslashes escaped.
velmora::Text Escaped(const velmora::Text& text) {
    velmora::Text out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::vector<std::vector<velmora::Text>> ReadTable(const velmora::Text& path) {
    std::ifstream in(win32::WideFromUtf8(path).c_str(), std::ios::binary);
    std::vector<std::vector<velmora::Text>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::vector<velmora::Text> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

TEST(RealFirefox, RunsTheTableThroughTheWindow) {
    const auto table = EnvironmentText(L"VELMORA_REAL_FIREFOX_TABLE");
    const auto phase = EnvironmentText(L"VELMORA_REAL_FIREFOX_PHASE");
    const auto output = EnvironmentText(L"VELMORA_REAL_FIREFOX_OUT");
    if (!table || !phase || !output) GTEST_SKIP() << "run by tests/e2e/real_firefox.py";
    const auto rows = ReadTable(*table);
    ASSERT_FALSE(rows.empty());
    std::ofstream out(win32::WideFromUtf8(*output).c_str(), std::ios::binary);

    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    auto answer = [&](const Dialog& dialog, int button) {
        out << Escaped(dialog.Text()) << "\n";
        out.flush();
        dialog.Press(button);
    };
    auto show = [&] {
        app.ChooseFromWindowMenu(kShowUserAgent);
        answer(app.WaitForDialog(), IDOK);
    };
    velmora::Text typed[3];
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        TypeInto(app.Control(ids::Edit1), row[0]);
        if (*phase == "apply") {
            show();
            const int boxes[3] = {ids::ffua, ids::ffos, ids::ffbr};
            for (int i = 0; i < 3; ++i) {
                if (typed[i] == row[i + 1]) continue;
                TypeInto(app.Control(boxes[i]), row[i + 1]);
                typed[i] = row[i + 1];
            }
            app.Control(ids::Button1).Click();
            answer(app.WaitForDialog(), IDOK);
            show();
        } else {
            app.ChooseFromWindowMenu(kResetFirefox);
            const Dialog question = app.WaitForDialog();
            ASSERT_EQ(question.Text(), "Вернуть Firefox его собственный User-Agent?");
            question.Press(IDYES);
            answer(app.WaitForDialog(), IDOK);
            show();
        }
    }
    EXPECT_TRUE(app.NoDialogWithin(300ms));
}

}  // namespace
}  // namespace velmora::e2e
