// The Firefox page against a real defaults file: the rewrite, the amended folder, and a path
// that does not lead to one.
#include "firefox_folder.h"
#include "scenario.h"

namespace velmora::e2e {
namespace {

void TypeFolder(const Velmora& app, const velmora::Text& folder) {
    app.SelectPage(1);
    EmptyBox(app.Control(ids::Edit1));
    app.Control(ids::Edit1).TypeKeys(folder);
}

TEST(FirefoxIdentity, ReplacesTheOverrideLineAndAmendsTheFolder) {
    FirefoxFolder firefox("// prefs\n"
                          "pref(\"general.useragent.override\", \"Mozilla/4.0 (Opera 7.0; Linux 2.4.18-3 i686)\");\n"
                          "pref(\"b\", 2);");
    auto app = Velmora::Start();
    app.BringToFront();
    velmora::Text folder = firefox.Path();
    folder.pop_back();  // typed without its final backslash
    TypeFolder(app, folder);
    EmptyBox(app.Control(ids::ffos));
    app.Control(ids::ffos).TypeKeys("Linux 2.4.18-3 i686");
    app.Control(ids::Button1).Click();
    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), "Даные успешно ИЗМЕНЕНЫ...");
    done.Press(IDOK);
    EXPECT_EQ(firefox.Content(),
              "// prefs\r\n"
              "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Linux 2.4.18-3 i686)\");\r\n"
              "pref(\"b\", 2);\r\n");
    EXPECT_FALSE(firefox.TemporaryExists());
    EXPECT_EQ(app.Control(ids::Edit1).Text(), firefox.Path()) << "the backslash is added to the box";
}

TEST(FirefoxIdentity, AFolderWithoutADefaultsFileIsReportedAndKeepsItsBackslash) {
    FirefoxFolder firefox("");
    std::filesystem::remove(firefox.DefaultsFile());
    auto app = Velmora::Start();
    app.BringToFront();
    velmora::Text folder = firefox.Path();
    folder.pop_back();
    TypeFolder(app, folder);
    app.Control(ids::Button1).Click();
    const Dialog message = app.WaitForDialog();
    EXPECT_EQ(message.Text(), "Неверный путь к Firefox");
    message.Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms));
    EXPECT_EQ(app.Control(ids::Edit1).Text(), firefox.Path());
    EXPECT_FALSE(std::filesystem::exists(firefox.DefaultsFile()));
    EXPECT_FALSE(firefox.TemporaryExists());
}

TEST(FirefoxIdentity, AChosenSeparatorIsAMissingChoice) {
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolder(app, firefox.Path());
    // Item 9 of the operating-system list is a separator; choose it with the arrow keys, from
    // the chosen "Windows XP" down.
    const Window box = app.Control(ids::ffos);
    box.Focus();
    for (int i = 0; i < 40 && box.Selection() != 9; ++i) app.PressKey(VK_DOWN);
    ASSERT_EQ(box.Selection(), 9);
    EXPECT_EQ(box.Text(), "");
    app.Control(ids::Button1).Click();
    const Dialog message = app.WaitForDialog();
    EXPECT_EQ(message.Text(), "Вы забыли указать Операционную Систему");
    message.Press(IDOK);
    EXPECT_EQ(firefox.Content(), "pref(\"a\", 1);\n");
}

}  // namespace
}  // namespace velmora::e2e
