; Velmora's installer: a per-machine install under Program Files with a Start menu shortcut and an
; entry in Add/Remove Programs. The uninstaller removes exactly what the installer put down; Velmora
; keeps no settings of its own, and the browsers' settings it changed belong to the user.
;
; Built by scripts/dist.sh (make dist), which passes:
;   VERSION  the three-part version, e.g. 1.5.0
;   PAYLOAD  the folder holding velmora.exe, Readme.txt and LICENSE as they are installed
;   ICON     the program's icon
;   OUTFILE  the installer to write
; and, when the release is signed, SIGN: the command that signs a program in place
; (scripts/sign.sh), which makensis runs on the uninstaller before it packs it in, so that the
; uninstall.exe the installer writes is signed too. The installer itself is signed after makensis.
; This file is UTF-8 (makensis -INPUTCHARSET UTF8), for its Russian texts.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
!ifdef SIGN
  !uninstfinalize '${SIGN} "%1"'
!endif

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Velmora"
!define PUBLISHER "Drovik"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Velmora is a 32-bit program: on 64-bit Windows this is "Program Files (x86)", where it belongs.
InstallDir "$PROGRAMFILES\Velmora"
; A reinstall or an update goes where the first install went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PAYLOAD}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "run Velmora now" box: started from here it would run elevated, as the installer does, and
; could write the Accept-Language value into the administrator's profile instead of the user's.
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the fallback; otherwise the installer speaks the user's UI language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString VelmoraRunning ${LANG_ENGLISH} "Velmora is running. Close it and press Retry."
LangString VelmoraRunning ${LANG_RUSSIAN} "Velmora запущена. Закройте её и нажмите «Повтор»."
LangString SetupDescription ${LANG_ENGLISH} "Velmora Setup"
LangString SetupDescription ${LANG_RUSSIAN} "Установка Velmora"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
!macro VersionStrings LANG
  VIAddVersionKey /LANG=${LANG} "ProductName" "${PRODUCT}"
  VIAddVersionKey /LANG=${LANG} "CompanyName" "${PUBLISHER}"
  VIAddVersionKey /LANG=${LANG} "LegalCopyright" "Copyright (c) 2026 Drovik and the Velmora contributors"
  VIAddVersionKey /LANG=${LANG} "FileDescription" "$(SetupDescription)"
  VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "ProductVersion" "${VERSION}"
!macroend
!insertmacro VersionStrings ${LANG_ENGLISH}
!insertmacro VersionStrings ${LANG_RUSSIAN}

Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Velmora" SecVelmora
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${PAYLOAD}/velmora.exe"
  File "${PAYLOAD}/Readme.txt"
  ; Earlier installers put the developers' README.md there; an install over one takes it away.
  Delete "$INSTDIR\README.md"
  File "${PAYLOAD}/LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; One program, one shortcut: straight in Programs, no folder of its own.
  CreateShortCut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/M=*.* /S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; The program first: while it runs its file cannot go, and nothing else may go before it.
retry:
  Delete "$INSTDIR\velmora.exe"
  IfFileExists "$INSTDIR\velmora.exe" 0 removed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(VelmoraRunning)" /SD IDCANCEL IDRETRY retry
    Abort
removed:
  Delete "$INSTDIR\Readme.txt"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\Velmora.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Only when empty: whatever the user put there stays, with the folder that holds it.
  RMDir "$INSTDIR"
SectionEnd
