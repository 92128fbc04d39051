#include "input.h"

#include <array>
#include <vector>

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
    if (!SetCursorPos(point.x, point.y)) RaiseLastError("SetCursorPos");
    INPUT down{};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    std::vector<INPUT> inputs{down, up};
    Send(inputs);
}

}  // namespace velmora::e2e

namespace velmora::e2e {

void DragAtScreen(POINT from, POINT to) {
    constexpr int kSteps = 8;
    if (!SetCursorPos(from.x, from.y)) RaiseLastError("SetCursorPos");
    INPUT down{};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    std::vector<INPUT> press{down};
    Send(press);
    for (int step = 1; step <= kSteps; ++step) {
        Sleep(10);
        // Pointer placed exactly, then a null move, so that no pointer acceleration skews the path.
        if (!SetCursorPos(from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps)) {
            RaiseLastError("SetCursorPos");
        }
        INPUT move{};
        move.type = INPUT_MOUSE;
        move.mi.dwFlags = MOUSEEVENTF_MOVE;
        std::vector<INPUT> moves{move};
        Send(moves);
    }
    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    std::vector<INPUT> release{up};
    Send(release);
}

}  // namespace velmora::e2e
