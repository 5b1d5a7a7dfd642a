; The Windows installer: per user, no administrator needed. Built by
; tools/windows/build.sh with makensis -DVERSION=… -DSTAGE=<folder of the
; program, its DLLs, plugins and help> -DREMOVE=<the uninstaller's Delete and
; RMDir lines for exactly those files> -DICON=<the program's icon> -DOUTFILE=….

; 64-bit like the program: runs where only 64-bit Windows (or Wine) is.
Target amd64-unicode
!include "MUI2.nsh"

Name "Talfix ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Talfix"
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Talfix"
; Where an earlier version went; the settings key stays the program's alone.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Section "Talfix"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"
  CreateDirectory "$SMPROGRAMS\Talfix"
  CreateShortcut "$SMPROGRAMS\Talfix\Talfix.lnk" "$INSTDIR\Talfix.exe"
  CreateShortcut "$SMPROGRAMS\Talfix\Talfix deinstallieren.lnk" "$INSTDIR\Deinstallieren.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Talfix"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Talfix"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Talfix.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The program's files go, one by one: a folder chosen for the program may hold
; other files, which stay. The settings (HKCU\Software\Talfix), the journal
; and the exports stay too: they are the user's.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Talfix\Talfix.lnk"
  Delete "$SMPROGRAMS\Talfix\Talfix deinstallieren.lnk"
  RMDir "$SMPROGRAMS\Talfix"
  !include "${REMOVE}"
  Delete "$INSTDIR\Deinstallieren.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
