#include "platform/win32/fonts.h"

#include <cwchar>

namespace velmora::win32 {

namespace {

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceExists(const wchar_t* face) {
    LOGFONTW query{};
    query.lfCharSet = RUSSIAN_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    ScreenDC dc;
    EnumFontFamiliesExW(dc.get(), &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

}  // namespace

UniqueFont CreateFormFont(bool bold) {
    static const wchar_t* const faces[] = {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma", L"Arial"};
    const wchar_t* face = L"MS Shell Dlg";
    for (const wchar_t* candidate : faces) {
        if (FaceExists(candidate)) {
            face = candidate;
            break;
        }
    }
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

}  // namespace velmora::win32
