; The Windows installer. makensis /DBUILD=<Windows build folder> /DDIST=<staged programs and
; texts> /DSOURCE=<source tree> /DOUT=<setup.exe> veltrano.nsi
; The version comes from the build's Version.h, which the one version number generates.
; A 64-bit installer for the 64-bit programs.
Target amd64-unicode
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!searchparse /file "${BUILD}\generated\Version.h" '#define VELTRANO_VERSION "' VERSION '"'
!searchparse /file "${BUILD}\generated\Version.h" '#define VELTRANO_VERSION_MAJOR ' V_MAJOR
!searchparse /file "${BUILD}\generated\Version.h" '#define VELTRANO_VERSION_MINOR ' V_MINOR
!searchparse /file "${BUILD}\generated\Version.h" '#define VELTRANO_VERSION_PATCH ' V_PATCH

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\veltrano"
!define PUBLISHER "The Veltrano developers"

Name "Veltrano ${VERSION}"
OutFile "${OUT}"
; Per user without elevation; an installer started as administrator installs for all users.
RequestExecutionLevel user
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${V_MAJOR}.${V_MINOR}.${V_PATCH}.0"
VIAddVersionKey /LANG=0 "ProductName" "Veltrano"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Veltrano ${VERSION} Setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${SOURCE}\src\win32\veltrano.ico"
!define MUI_UNICON "${SOURCE}\src\win32\veltrano.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\veltrano.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README-ja.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DIST}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
; The first is used when the system's language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString PromptShortcut ${LANG_ENGLISH} "Veltrano command prompt"
LangString PromptShortcut ${LANG_JAPANESE} "Veltrano コマンド プロンプト"
LangString GuideShortcut ${LANG_ENGLISH} "Veltrano guide (Japanese)"
LangString GuideShortcut ${LANG_JAPANESE} "Veltrano のてびき"
LangString NeedsAdmin ${LANG_ENGLISH} "Installing for all users needs administrator rights: start the installer as administrator."
LangString NeedsAdmin ${LANG_JAPANESE} "すべてのユーザー向けのインストールには管理者の権限が必要です。インストーラを管理者として実行してください。"
LangString ProgramSection ${LANG_ENGLISH} "Program and shortcuts"
LangString ProgramSection ${LANG_JAPANESE} "プログラムとショートカット"
LangString SettingsSection ${LANG_ENGLISH} "My settings (names and options)"
LangString SettingsSection ${LANG_JAPANESE} "ユーザーの設定（レイヤ名と設定）"
LangString SettingsSectionText ${LANG_ENGLISH} "Also remove your settings in %APPDATA%\veltrano. They are kept unless you choose this."
LangString SettingsSectionText ${LANG_JAPANESE} "%APPDATA%\veltrano にある設定も削除します。選ばなければ設定は残ります。"

; Where this copy goes: "all" or "current", also written into the mark beside the programs,
; which tells the programs they are installed and the uninstaller which place it cleans.
Var Scope

!macro UseScope
  ${If} $Scope == "all"
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

!macro WriteUninstallEntry ROOT
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "Veltrano"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veltrano.exe,0"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" $0
!macroend

Function .onInit
  ; /CurrentUser or /AllUsers choose; otherwise an administrator's installer is for all users.
  UserInfo::GetAccountType
  Pop $R3
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Scope "all"
  ${Else}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
    ${OrIf} $R3 != "Admin"
      StrCpy $Scope "current"
    ${Else}
      StrCpy $Scope "all"
    ${EndIf}
  ${EndIf}
  ${If} $Scope == "all"
  ${AndIf} $R3 != "Admin"
    MessageBox MB_ICONSTOP $(NeedsAdmin) /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
  !insertmacro UseScope
  ; An upgrade goes where the installed copy is, unless /D= names a folder.
  ${If} $INSTDIR == ""
    ReadRegStr $R2 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R2 != ""
    ${AndIf} ${FileExists} "$R2\veltrano.installed"
      StrCpy $INSTDIR $R2
    ${ElseIf} $Scope == "all"
      StrCpy $INSTDIR "$PROGRAMFILES64\Veltrano"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\veltrano"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Veltrano"
  SetOutPath "$INSTDIR"
  File "${DIST}\veltrano.exe"
  File "${DIST}\veltrano-cli.exe"
  File "${DIST}\README.md"
  File "${DIST}\README-ja.txt"
  File "${DIST}\LICENSE.txt"
  File "${DIST}\CHANGELOG.md"
  SetOutPath "$INSTDIR\examples"
  File "${DIST}\examples\layer-names.csv"
  ; The example name sets: both programs copy them into the user's sets folder at its first use.
  SetOutPath "$INSTDIR\sets"
  File "${DIST}\sets\example-architecture.csv"
  File "${DIST}\sets\example-numbered.csv"
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\veltrano.installed" w
  FileWrite $0 "$Scope"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Veltrano"
  CreateShortcut "$SMPROGRAMS\Veltrano\Veltrano.lnk" "$INSTDIR\veltrano.exe" "" "$INSTDIR\veltrano.exe" 0
  ; A command prompt that starts in the program's folder ($OUTDIR is its working folder).
  CreateShortcut "$SMPROGRAMS\Veltrano\$(PromptShortcut).lnk" "$SYSDIR\cmd.exe" '/k "veltrano-cli.exe --version"' "$SYSDIR\cmd.exe" 0
  CreateShortcut "$SMPROGRAMS\Veltrano\$(GuideShortcut).lnk" "$INSTDIR\README-ja.txt"

  !insertmacro WriteUninstallEntry SHCTX
SectionEnd


Section "un.$(ProgramSection)" SecProgram
  SectionIn RO
  Delete "$INSTDIR\veltrano.exe"
  Delete "$INSTDIR\veltrano-cli.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\README-ja.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\CHANGELOG.md"
  Delete "$INSTDIR\examples\layer-names.csv"
  RMDir "$INSTDIR\examples"
  Delete "$INSTDIR\sets\example-architecture.csv"
  Delete "$INSTDIR\sets\example-numbered.csv"
  RMDir "$INSTDIR\sets"
  Delete "$INSTDIR\veltrano.installed"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir /r "$SMPROGRAMS\Veltrano"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The work folders of this user's runs; one still holding files stays.
  SetShellVarContext current
  RMDir "$LOCALAPPDATA\veltrano"
  !insertmacro UseScope
SectionEnd

Section /o "un.$(SettingsSection)" SecSettings
  SetShellVarContext current
  RMDir /r "$APPDATA\veltrano"
  !insertmacro UseScope
SectionEnd

Function un.onInit
  FileOpen $0 "$INSTDIR\veltrano.installed" r
  FileRead $0 $Scope
  FileClose $0
  ${If} $Scope != "all"
    StrCpy $Scope "current"
  ${EndIf}
  !insertmacro UseScope
  ; A silent uninstall removes the settings too when asked with /RemoveSettings.
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/RemoveSettings" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSettings}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSettings} $(SettingsSectionText)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
