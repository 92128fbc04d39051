#pragma once
// Builds a form's controls from one table: name, kind, parent, position and size in client
// pixels of the parent, tab order, text and boldness. Siblings are created in tab order, so
// the z-order is the tab order; rows without a tab order (labels) come after them.
#include <windows.h>

#include <map>
#include <span>

namespace velmora::win32 {

enum class ControlKind {
    Button,
    PageControl,       // tabs along the top; its pages are the rows that name it as parent
    Page,              // fills the page area of its page control; its text is the tab caption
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
    int parent;  // id of the parent row, or kFormParent
    int left, top, width, height;
    int tabOrder;      // among its siblings; kNoTabOrder for controls that take no focus
    const char* text;  // UTF-8; for a page, its tab caption
    bool bold;
    // A choice box whose list is always longer than its drop-down: the list's scroll bar is
    // there from the start (CBS_DISABLENOSCROLL) instead of being added once the items come,
    // which reframes the list's own top-level window (half a millisecond each under Wine).
    bool longList = false;
};

class FormLayout {
public:
    FormLayout(HWND form, HFONT regular, HFONT bold) : form_(form), regular_(regular), bold_(bold) {}

    void Build(std::span<const ControlSpec> table);
    HWND Get(int id) const;  // nullptr for an id not in the table

private:
    void BuildChildren(std::span<const ControlSpec> table, int parentId, HWND parent);
    HWND Create(const ControlSpec& row, HWND parent);

    HWND form_;
    HFONT regular_;
    HFONT bold_;
    std::map<int, HWND> controls_;
    HDC measuring_ = nullptr;  // while Build runs, the DC that labels are measured with
};

}  // namespace velmora::win32
