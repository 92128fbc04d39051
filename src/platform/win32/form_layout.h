#pragma once
// Builds a form's controls from one table: name, kind, parent, position and size in client
// pixels of the parent at 96 dpi, tab order, text and boldness; every position, size and font is
// scaled to the form's DPI. Siblings are created in tab order, so the z-order is the tab order,
// except that a label comes just before the box it names (a screen reader names a box after the
// label before it in z-order; the tab order skips labels); other rows without a tab order come
// after them.
#include <windows.h>

#include <map>
#include <span>
#include <string>

#include "platform/win32/gdi.h"

namespace velmora::win32 {

enum class ControlKind {
    Button,
    PageControl,       // tabs along the top; its pages are the rows that name it as parent
    Page,              // fills the page area of its page control, `height` high; its text is the tab caption
    Panel,             // raised outer and lowered inner bevel, one pixel each
    Label,             // static text
    Edit,              // single-line edit box, no length limit
    EditableDropDown,  // combo box with a text field
    DropDownList,      // combo box without one
};

inline constexpr int kNoTabOrder = -1;
inline constexpr int kFormParent = 0;

struct ControlSpec {
    const char* name;  // the control's name
    ControlKind kind;
    int id;
    int parent;                    // id of the parent row, or kFormParent
    int left, top, width, height;  // at 96 dpi
    int tabOrder;                  // among its siblings; kNoTabOrder for controls that take no focus
    const char* text;              // UTF-8; for a page, its tab caption
    bool bold;
    // A choice box whose list is always longer than its drop-down: the list's scroll bar is
    // there from the start (CBS_DISABLENOSCROLL) instead of being added once the items come,
    // which reframes the list's own top-level window (under Wine a round trip to the X server).
    bool longList = false;
    // For a label, the id of the box it names, a row of the same parent: the label is created
    // just before that box (and not at all when there is no such row).
    int names = 0;
};

class FormLayout {
public:
    FormLayout() = default;
    FormLayout(const FormLayout&) = delete;
    FormLayout& operator=(const FormLayout&) = delete;

    // Creates the controls of `table`, children of `form`, at `dpi`. The table must outlive the
    // layout (a constant table does).
    void Build(HWND form, std::span<const ControlSpec> table, UINT dpi);
    // Gives every control the fonts, position and size of its row at `dpi`.
    void Rescale(UINT dpi);

    HWND Get(int id) const;  // nullptr for an id not in the table
    UINT Dpi() const noexcept { return dpi_; }

private:
    void BuildChildren(int parentId, HWND parent, HDC measuring);
    HWND Create(const ControlSpec& row, HWND parent, HDC measuring);
    // The row's rectangle at the current DPI; a label as wide as its text needs, at least.
    RECT Place(const ControlSpec& row, const std::wstring& text, HDC measuring) const;
    HFONT FontOf(const ControlSpec& row) const { return row.bold ? bold_.get() : regular_.get(); }
    void CreateFonts();
    void FitPages(const ControlSpec& pageControl) const;

    HWND form_ = nullptr;
    std::span<const ControlSpec> table_;
    UINT dpi_ = 96;
    UniqueFont regular_;
    UniqueFont bold_;
    std::map<int, HWND> controls_;
};

}  // namespace velmora::win32
