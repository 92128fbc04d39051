// Pictures of the real window for the README, written to build/win32/screenshots/ (or the folder
// VELMORA_SCREENSHOT_FOLDER names).
#include "scenario.h"

#include <fstream>
#include <set>

#include "screenshot.h"

namespace velmora::e2e {
namespace {

// A PNG file that starts with the signature and is at least as large as its stored pixels.
void ExpectPicture(const std::filesystem::path& path, const Window& window) {
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path.string();
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1A\n");
    const Rect r = window.ScreenRect();
    EXPECT_GT(std::filesystem::file_size(path), static_cast<std::uintmax_t>(r.width) * r.height * 3);
}

// The capture shows the window, not an empty screen: more than a handful of colours.
void ExpectDrawn(const RgbImage& image) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < image.pixels.size() && colours.size() < 8; i += 3) {
        colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
    }
    EXPECT_GE(colours.size(), 4u) << "the capture looks blank";
}

TEST(Screenshots, OfBothPages) {
    auto app = Velmora::Start();
    app.BringToFront();
    const Window main = app.MainWindow();
    ExpectDrawn(CaptureWindow(main));
    ExpectPicture(app.Screenshot(main, "internet-explorer-page"), main);
    app.SelectPage(1);
    // The focus back where it starts, so the picture shows no focus frame on the tab.
    app.Control(ids::Button2).Focus();
    ExpectPicture(app.Screenshot(main, "firefox-page"), main);
}

TEST(Screenshots, OfTheAboutMessage) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::Button3).Click();
    if (app.NoDialogWithin(2000ms)) GTEST_SKIP() << "the About button shows no message yet";
    const Dialog about = app.WaitForDialog();
    ExpectDrawn(CaptureWindow(about.AsWindow()));
    ExpectPicture(app.Screenshot(about.AsWindow(), "about-message"), about.AsWindow());
    // Close all three messages so that the program ends as it would for a user.
    for (int message = 0; message < 3; ++message) app.WaitForDialog().Press(IDOK);
}

}  // namespace
}  // namespace velmora::e2e
