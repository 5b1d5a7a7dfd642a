; The Windows installer: per user, no administrator needed. Built by
; tools/windows/build.sh with makensis -DVERSION=… -DSTAGE=<folder of the
; program, its DLLs, plugins and help> -DOUTFILE=….

; 64-bit like the program: runs where only 64-bit Windows (or Wine) is.
Target amd64-unicode
!include "MUI2.nsh"

Name "Talfix ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Talfix"
InstallDirRegKey HKCU "Software\Talfix\Installation" "Ordner"
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Talfix"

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
  CreateShortcut "$SMPROGRAMS\Talfix\Talfix.lnk" "$INSTDIR\talfix.exe"
  CreateShortcut "$SMPROGRAMS\Talfix\Talfix deinstallieren.lnk" "$INSTDIR\Deinstallieren.exe"
  WriteRegStr HKCU "Software\Talfix\Installation" "Ordner" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Talfix"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Talfix"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\talfix.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The program's files go; the settings (HKCU\Software\Talfix, apart from the
; installation's own key), the journal and the exports stay: they are the user's.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Talfix\Talfix.lnk"
  Delete "$SMPROGRAMS\Talfix\Talfix deinstallieren.lnk"
  RMDir "$SMPROGRAMS\Talfix"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "Software\Talfix\Installation"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
