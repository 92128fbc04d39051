#pragma once
// The names of the window classes the toolkit registers, defined here once: for the toolkit, and
// for whoever finds its windows from outside (the end-to-end driver).
namespace velmora::win32 {

// The application window, which carries the title and the taskbar entry.
inline constexpr wchar_t kApplicationClassName[] = L"TApplication";
// A page control's pages; a page control tells its pages from any other child by it.
inline constexpr wchar_t kPageClassName[] = L"TTabSheet";
// A panel: a container with a raised outer and a lowered inner bevel.
inline constexpr wchar_t kPanelClassName[] = L"TPanel";

}  // namespace velmora::win32
