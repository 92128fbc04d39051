#pragma once
// Real input through the system's input queue (SendInput): it reaches whatever window has the
// keyboard focus or lies under the pointer, exactly as a user's keys and clicks do.
#include <windows.h>

#include <string>

#include "platform/text.h"
#include "wait.h"

namespace velmora::e2e {

enum class Modifiers : unsigned { None = 0, Shift = 1, Control = 2, Alt = 4 };
constexpr Modifiers operator|(Modifiers a, Modifiers b) {
    return static_cast<Modifiers>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(Modifiers set, Modifiers one) { return (static_cast<unsigned>(set) & static_cast<unsigned>(one)) != 0; }

// Every key stroke carries a time of the driver's own clock (KEYBDINPUT::time, which the
// program reads back as the message time): it starts at the system's tick and moves only by the
// gaps and pauses a scenario asks for. So what the program makes of the timing of keys (the
// type-ahead's pause) is what the scenario chose, however late a busy machine delivers them.

// One key stroke (virtual key, down then up), with the modifiers held around it, all at the
// key clock's present time.
void PressKey(WORD virtualKey, Modifiers modifiers = Modifiers::None);

// Types UTF-8 text character by character as Unicode key strokes (KEYEVENTF_UNICODE), so
// the characters arrive whatever the keyboard layout; the key clock moves by `gap` between
// characters (nothing waits for it).
void TypeCharacters(const Text& text, Duration gap = 0ms);

// Moves the key clock on by `pause`, as if the user waited that long before the next key;
// returns at once.
void PauseTyping(Duration pause);

// Moves the pointer to a screen point and clicks the left button there.
void ClickAtScreen(POINT point);

// Presses the left button at `from`, moves the pointer to `to` in a few steps, releases it there.
void DragAtScreen(POINT from, POINT to);

}  // namespace velmora::e2e
