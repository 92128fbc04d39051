#include "platform/win32/fonts.h"

#include <cwchar>

namespace velmora::win32 {

namespace {

constexpr int kFormFontPoints = 8;

// The character height of the form's font at `dpi`, in pixels: its size in points, not a scaled
// pixel count, so that it is the size every other program shows 8 points at.
int FormFontHeight(UINT dpi) { return MulDiv(kFormFontPoints, static_cast<int>(dpi), 72); }

UniqueFont CreateFace(const wchar_t* face, bool bold, int height) {
    LOGFONTW font{};
    font.lfHeight = -height;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // Cyrillic explicitly: the window's texts are Russian, and on a system whose ANSI code page is
    // not 1251 the default character set would pick a face variant without Cyrillic letters.
    font.lfCharSet = RUSSIAN_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return UniqueFont(CreateFontIndirectW(&font));
}

// True when the font mapper really gave that face with Cyrillic letters at that character
// height, not a substitute or the nearest size of a bitmap face.
bool IsFaceWithCyrillic(HFONT font, const wchar_t* face, int height) {
    ScreenDC dc;
    const HGDIOBJ old = SelectObject(dc.get(), font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, chosen);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    SelectObject(dc.get(), old);
    return lstrcmpiW(chosen, face) == 0 && metrics.tmCharSet == RUSSIAN_CHARSET &&
           metrics.tmHeight - metrics.tmInternalLeading == height;
}

}  // namespace

UniqueFont CreateFormFont(bool bold, UINT dpi) {
    static const wchar_t* const faces[] = {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma", L"Arial"};
    const int height = FormFontHeight(dpi);
    for (const wchar_t* face : faces) {
        UniqueFont font = CreateFace(face, bold, height);
        if (font && IsFaceWithCyrillic(font.get(), face, height)) return font;
    }
    return CreateFace(L"MS Shell Dlg", bold, height);
}

}  // namespace velmora::win32
