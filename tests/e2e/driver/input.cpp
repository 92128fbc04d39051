#include "input.h"

#include <array>
#include <vector>

#include "../../support/windows_probe.h"
#include "platform/win32/wide.h"

namespace velmora::e2e {

namespace {

// The key clock's present time; 0 until the first key stroke.
DWORD keyClock = 0;

DWORD KeyClockAfter(Duration advance) {
    if (keyClock == 0) keyClock = GetTickCount();
    keyClock += static_cast<DWORD>(advance.count());
    // A time of 0 would ask the system to stamp the stroke itself.
    if (keyClock == 0) keyClock = 1;
    return keyClock;
}

INPUT KeyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    input.ki.time = KeyClockAfter(0ms);
    switch (virtualKey) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
            input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
            break;
        default:
            break;
    }
    return input;
}

INPUT UnicodeInput(wchar_t character, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = character;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    input.ki.time = KeyClockAfter(0ms);
    return input;
}

void Send(std::vector<INPUT>& inputs) {
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) RaiseLastError("SendInput");
}

bool IsShiftDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

// Whether Wine's X11 driver reports the keyboard's state to the program under the pointer when
// the pointer is placed at `point` (see PlacePointer). Not under Windows; not when the pointer
// stays where it is; not while the program in front holds the pointer in a menu's loop or a move
// or size loop, since Wine grabs the X pointer for those and the warp is refused; and not while
// a Shift is already down, which could not show the report taken.
bool KeyboardReportComes(POINT point) {
    GUITHREADINFO front{};
    front.cbSize = sizeof front;
    if (GetGUIThreadInfo(0, &front) && (front.flags & (GUI_INMENUMODE | GUI_INMOVESIZE)) != 0) return false;
    POINT now{};
    if (!GetCursorPos(&now) || (now.x == point.x && now.y == point.y)) return false;
    return probe::UnderWine() && !IsShiftDown();
}

// Places the pointer, and returns once the program under it has taken the keyboard's state that
// comes with the move. Under Wine, SetCursorPos grabs the X pointer, warps it and lets it go;
// letting it go makes the X server tell the program whose window lies under the pointer that
// the pointer entered it, and then the state of the X keyboard (EnterNotify, KeymapNotify).
// Wine's X11 driver takes that state as the truth: a key that SendInput holds and the X keyboard
// does not is let go in the desktop's key state when the program handles the report. A program
// that handles it late, after the next key stroke's modifier went down, gets the rest of the
// stroke without it (Alt+Space became a plain Space, and the window menu never opened). So a
// Shift is held across the warp: once the desktop's key state shows it let go, the program has
// handled the report, and every one before it. A drag's moves after its press are made inside
// the program's move or size loop, or just as it begins one, so they never wait.
void PlacePointer(POINT point, bool waitForReport) {
    if (!waitForReport || !KeyboardReportComes(point)) {
        if (!SetCursorPos(point.x, point.y)) RaiseLastError("SetCursorPos");
        return;
    }
    std::vector<INPUT> hold{KeyInput(VK_SHIFT, false)};
    std::vector<INPUT> release{KeyInput(VK_SHIFT, true)};
    Send(hold);
    try {
        if (!SetCursorPos(point.x, point.y)) RaiseLastError("SetCursorPos");
        WaitUntil([] { return !IsShiftDown(); },
                  "the window under the pointer to take the keyboard's state that comes with its move");
    } catch (...) {
        Send(release);
        throw;
    }
    Send(release);
}

// A pointer move to a screen point that the input itself carries. Under Wine the pointer that
// SetCursorPos places is also moved by the X server's pointer events, which the program turns
// into moves of its own when it gets to them: a button press that carries no position may land
// where such a late move put the pointer, and a click on a tab was seen to miss it that way.
INPUT PointerTo(POINT point, bool waitForReport = true) {
    PlacePointer(point, waitForReport);
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Normalised to 0..65535, rounded up so that the system's scaling back gives the pixel itself.
    move.mi.dx = (point.x * 65536 + width - 1) / width;
    move.mi.dy = (point.y * 65536 + height - 1) / height;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return move;
}

INPUT Button(DWORD flag) {
    INPUT button{};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = flag;
    return button;
}

constexpr std::array<std::pair<Modifiers, WORD>, 3> kModifierKeys{{
    {Modifiers::Control, VK_CONTROL}, {Modifiers::Alt, VK_MENU}, {Modifiers::Shift, VK_SHIFT}}};

}  // namespace

void PressKey(WORD virtualKey, Modifiers modifiers) {
    std::vector<INPUT> inputs;
    for (const auto& [flag, key] : kModifierKeys) {
        if (Has(modifiers, flag)) inputs.push_back(KeyInput(key, false));
    }
    inputs.push_back(KeyInput(virtualKey, false));
    inputs.push_back(KeyInput(virtualKey, true));
    for (auto it = kModifierKeys.rbegin(); it != kModifierKeys.rend(); ++it) {
        if (Has(modifiers, it->first)) inputs.push_back(KeyInput(it->second, true));
    }
    Send(inputs);
}

void TypeCharacters(const Text& text, Duration gap) {
    const std::wstring wide = win32::WideFromUtf8(text);
    std::vector<INPUT> inputs;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (i > 0) KeyClockAfter(gap);
        inputs.push_back(UnicodeInput(wide[i], false));
        inputs.push_back(UnicodeInput(wide[i], true));
    }
    if (!inputs.empty()) Send(inputs);
}

void PauseTyping(Duration pause) { KeyClockAfter(pause); }

void ClickAtScreen(POINT point) {
    std::vector<INPUT> inputs{PointerTo(point), Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP)};
    Send(inputs);
}

}  // namespace velmora::e2e

namespace velmora::e2e {

void DragAtScreen(POINT from, POINT to) {
    constexpr int kSteps = 8;
    std::vector<INPUT> press{PointerTo(from), Button(MOUSEEVENTF_LEFTDOWN)};
    Send(press);
    for (int step = 1; step <= kSteps; ++step) {
        Sleep(10);
        std::vector<INPUT> move{PointerTo(
            POINT{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps}, false)};
        Send(move);
    }
    std::vector<INPUT> release{Button(MOUSEEVENTF_LEFTUP)};
    Send(release);
}

}  // namespace velmora::e2e
