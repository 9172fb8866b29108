; The per-user installer of Brindlemark for Windows: no administrator rights,
; the programs in the user's own programs folder, a Start-menu shortcut that
; starts the program in the user's application-data folder for Brindlemark
; (where it keeps its settings), and an uninstaller listed among the
; installed programs that takes the programs away and leaves the settings
; and the data files. English and Russian, chosen by the system's language.
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0 -DSTAGE=DIR -DICON=FILE -DOUTFILE=FILE installer.nsi
;
; STAGE: the folder that the zip holds as "Brindlemark" (tools/build-windows).

; A 64-bit installer for the 64-bit programs (and for Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brindlemark"
!define SETTINGS_DIR "$APPDATA\Brindlemark"

Name "Brindlemark v${VERSION}"
BrandingText "Brindlemark v${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Brindlemark"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartInSettingsFolder
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(KeptOnRemoval)"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString Description ${LANG_ENGLISH} "Look up the Yandex TIC of web sites and build TIC reports from lists of links"
LangString Description ${LANG_RUSSIAN} "Определение ТИЦ Яндекса для сайтов и отчёты о ТИЦ по спискам ссылок"
LangString KeptOnRemoval ${LANG_ENGLISH} "Brindlemark will be removed from the folder below. Your settings in ${SETTINGS_DIR} and your data files are kept."
LangString KeptOnRemoval ${LANG_RUSSIAN} "Brindlemark будет удалён из указанной ниже папки. Ваши настройки в ${SETTINGS_DIR} и ваши файлы данных останутся."

; --- A running program is not replaced or removed ----------------------------
; brindlemark.exe holds the mutex below while it runs (its files cannot be
; written or deleted meanwhile). The installer and the uninstaller ask the
; user to close it and try again; Cancel, and a silent run (/S), end them
; with status 2 before anything is changed.
!define RUNNING_MUTEX "BrindlemarkRunning"
LangString ProgramRunning ${LANG_ENGLISH} "Brindlemark is running. Close it, then click Retry."
LangString ProgramRunning ${LANG_RUSSIAN} "Brindlemark запущен. Закройте его и нажмите «Повтор»."

!macro REFUSE_WHILE_RUNNING
  retry:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    StrCmp $0 0 done
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
  done:
!macroend

Function .onInit
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

Function un.onInit
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd
; ------------------------------------------------------------------------------

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "Brindlemark"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "Brindlemark v${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "Brindlemark developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "FreeWare"

Section
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut's "Start in" folder is the output folder when it is made.
  CreateDirectory "${SETTINGS_DIR}"
  SetOutPath "${SETTINGS_DIR}"
  CreateShortcut "$SMPROGRAMS\Brindlemark.lnk" "$INSTDIR\brindlemark.exe" "" \
    "$INSTDIR\brindlemark.exe" 0 SW_SHOWNORMAL "" "$(Description)"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Brindlemark"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brindlemark.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Comments" "$(Description)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Brindlemark developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The finish page's "Run": in the settings folder, as the shortcut starts it.
Function StartInSettingsFolder
  SetOutPath "${SETTINGS_DIR}"
  Exec '"$INSTDIR\brindlemark.exe"'
FunctionEnd

; Only what the installer put there: the settings folder stays, and so does
; the program's folder when something of the user's lies in it.
Section "Uninstall"
  Delete "$SMPROGRAMS\Brindlemark.lnk"
  Delete "$INSTDIR\brindlemark.exe"
  Delete "$INSTDIR\brindlemark-batch.exe"
  Delete "$INSTDIR\README.txt"
  RMDir /r "$INSTDIR\docs"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; ---- Files given to the program: "Open with" and "Send To" ------------------
; Per user, under HKCU\Software\Classes: the program among the programs that
; "Open with" offers for .htm, .html, .txt and .rtf files (never their
; default program), and a "Send To" shortcut. Both start it on the files in
; its settings folder, as the Start-menu shortcut does; the uninstaller takes
; them away again.

!define OPEN_WITH_APP "Software\Classes\Applications\brindlemark.exe"
!define OPEN_WITH_PROGID "Brindlemark.Source"

!macro OpenWithType EXT
  WriteRegStr HKCU "${OPEN_WITH_APP}\SupportedTypes" "${EXT}" ""
  WriteRegStr HKCU "Software\Classes\${EXT}\OpenWithList\brindlemark.exe" "" ""
  WriteRegStr HKCU "Software\Classes\${EXT}\OpenWithProgids" "${OPEN_WITH_PROGID}" ""
!macroend

!macro RemoveOpenWithType EXT
  DeleteRegKey HKCU "Software\Classes\${EXT}\OpenWithList\brindlemark.exe"
  DeleteRegValue HKCU "Software\Classes\${EXT}\OpenWithProgids" "${OPEN_WITH_PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}\OpenWithList"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}"
!macroend

Section "-Open with and Send To"
  ; --settings-folder: the settings folder, whatever folder the shell starts it in.
  WriteRegStr HKCU "${OPEN_WITH_APP}" "FriendlyAppName" "Brindlemark"
  WriteRegStr HKCU "${OPEN_WITH_APP}\DefaultIcon" "" "$INSTDIR\brindlemark.exe,0"
  WriteRegStr HKCU "${OPEN_WITH_APP}\shell\open\command" "" \
    '"$INSTDIR\brindlemark.exe" "--settings-folder=${SETTINGS_DIR}" "%1"'
  WriteRegStr HKCU "Software\Classes\${OPEN_WITH_PROGID}" "" "Brindlemark"
  WriteRegStr HKCU "Software\Classes\${OPEN_WITH_PROGID}\DefaultIcon" "" "$INSTDIR\brindlemark.exe,0"
  WriteRegStr HKCU "Software\Classes\${OPEN_WITH_PROGID}\shell\open\command" "" \
    '"$INSTDIR\brindlemark.exe" "--settings-folder=${SETTINGS_DIR}" "%1"'
  !insertmacro OpenWithType ".htm"
  !insertmacro OpenWithType ".html"
  !insertmacro OpenWithType ".txt"
  !insertmacro OpenWithType ".rtf"
  ; The shortcut's "Start in" folder is the output folder when it is made.
  SetOutPath "${SETTINGS_DIR}"
  CreateShortcut "$SENDTO\Brindlemark.lnk" "$INSTDIR\brindlemark.exe" "" \
    "$INSTDIR\brindlemark.exe" 0 SW_SHOWNORMAL "" "$(Description)"
SectionEnd

Section "-un.Open with and Send To"
  Delete "$SENDTO\Brindlemark.lnk"
  !insertmacro RemoveOpenWithType ".htm"
  !insertmacro RemoveOpenWithType ".html"
  !insertmacro RemoveOpenWithType ".txt"
  !insertmacro RemoveOpenWithType ".rtf"
  DeleteRegKey HKCU "Software\Classes\${OPEN_WITH_PROGID}"
  DeleteRegKey HKCU "${OPEN_WITH_APP}"
SectionEnd
