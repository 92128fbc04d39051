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

// One key stroke (virtual key, down then up), with the modifiers held around it.
void PressKey(WORD virtualKey, Modifiers modifiers = Modifiers::None);

// Types UTF-8 text character by character as Unicode key strokes (KEYEVENTF_UNICODE), so
// the characters arrive whatever the keyboard layout; `gap` is the pause between characters.
void TypeCharacters(const Text& text, Duration gap = 0ms);

// Moves the pointer to a screen point and clicks the left button there.
void ClickAtScreen(POINT point);

// Presses the left button at `from`, moves the pointer to `to` in a few steps, releases it there.
void DragAtScreen(POINT from, POINT to);

}  // namespace velmora::e2e
