#include "platform/win32/fonts.h"

#include <cwchar>

namespace velmora::win32 {

namespace {

UniqueFont CreateFace(const wchar_t* face, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -11;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // Cyrillic explicitly: the window's texts are Russian, and on a system whose ANSI code page is
    // not 1251 the default character set would pick a face variant without Cyrillic letters.
    font.lfCharSet = RUSSIAN_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return UniqueFont(CreateFontIndirectW(&font));
}

// True when the font mapper really gave that face with Cyrillic letters, not a substitute.
bool IsFaceWithCyrillic(HFONT font, const wchar_t* face) {
    ScreenDC dc;
    const HGDIOBJ old = SelectObject(dc.get(), font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, chosen);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    SelectObject(dc.get(), old);
    return lstrcmpiW(chosen, face) == 0 && metrics.tmCharSet == RUSSIAN_CHARSET;
}

}  // namespace

UniqueFont CreateFormFont(bool bold) {
    static const wchar_t* const faces[] = {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma", L"Arial"};
    for (const wchar_t* face : faces) {
        UniqueFont font = CreateFace(face, bold);
        if (font && IsFaceWithCyrillic(font.get(), face)) return font;
    }
    return CreateFace(L"MS Shell Dlg", bold);
}

}  // namespace velmora::win32
