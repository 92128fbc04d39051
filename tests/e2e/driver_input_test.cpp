// What the driver's real input guarantees under Wine, where the keys and the pointer reach the
// program by two ways: SendInput through the desktop's input queue, and the X server's reports
// to Wine's X11 driver.
#include "scenario.h"

#include <future>

namespace velmora::e2e {
namespace {

// A click returns only once the program has taken the keyboard state that the X server reports
// with the pointer's move; Wine lets go of every key that SendInput holds then, so a key chord
// pressed before the program took it would lose its modifier. The program's thread is held
// still across the click, as a busy machine may hold it, and the chord after it still works.
TEST(DriverInput, AClickWaitsForTheProgramToTakeTheKeyboardStateOfThePointersMove) {
    auto app = Velmora::Start();
    app.BringToFront();
    const Window tabs = app.Control(ids::ic);
    const Rect tab = tabs.TabRect(1);
    POINT point{tab.left + tab.width / 2, tab.top + tab.height / 2};
    ClientToScreen(tabs.Handle(), &point);
    // A pointer that is already there (the last scenario's click) is not moved, and no report comes.
    if (POINT now{}; GetCursorPos(&now) && now.x == point.x && now.y == point.y) point.x += 2;
    UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, app.MainWindow().ThreadId()));
    ASSERT_TRUE(thread);
    ASSERT_NE(SuspendThread(thread.get()), static_cast<DWORD>(-1));
    auto click = std::async(std::launch::async, [&] { ClickAtScreen(point); });
    const bool returnedWhileHeld = click.wait_for(500ms) == std::future_status::ready;
    ResumeThread(thread.get());
    click.get();
    EXPECT_FALSE(returnedWhileHeld) << "the click returned before the program could take the move's report";

    WaitUntil([&] { return tabs.ActiveTab() == 1; }, "the click to show page 1");
    app.ChooseFromWindowMenu(1);  // Alt+Space, then the program's first entry: Show User-Agent
    const Dialog box = app.WaitForDialog();
    EXPECT_EQ(box.Text().rfind("Internet Explorer: ", 0), 0u) << box.Text();
    box.Press(IDOK);
}

}  // namespace
}  // namespace velmora::e2e
