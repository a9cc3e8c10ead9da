/*
 * Supplies the program's messages, labels and captions in Japanese or English from one constant
 * table. A text is looked up by its TTextId as a pattern with numbered placeholders; Fill then
 * copies the pattern and puts the arguments in. ProgramText does both steps, FillProgramText does
 * the second for a caller that already has a pattern, and ProgramCountText puts a count in front
 * of the other arguments. The two layer-state functions choose an id from a number and go through
 * the same path. The table is fixed at compile time, and its row order has to follow the enum,
 * which is checked then too.
 */
#include "text/ProgramTexts.h"

#include <array>
#include <string>
#include <vector>

namespace veltrano {
namespace {

using enum TTextId;

// Rows in the order of TTextId; a test checks that every id has its row.
constexpr TTextRow<TTextId> kRows[] = {
    {NoDestination, u"保存先フォルダを指示して下さい。", u"No destination folder was given."},
    {MissingDestination, u"保存先フォルダが存在しません。", u"The destination folder does not exist."},
    {SameAsReference, u"保存先フォルダは参照フォルダと同じにしないで下さい。",
     u"The destination folder must not be the folder of the files to convert."},
    {DestinationInTree, u"保存先フォルダと、サブフォルダごと変換するフォルダは、一方を他方の中にしないで下さい。",
     u"The destination folder and a folder converted with its subfolders must not lie one inside the other."},
    {UnsupportedExtension,
     u"このファイル拡張子（種類）の変換には対応していません。\r\nファイル名：{1}\r\n　　拡張子：{2}",
     u"Files of this extension (type) are not converted.\r\nFile name: {1}\r\n  Extension: {2}"},
    {Converting, u"ファイル「{1}」→「{2}」変換中です。", u"Converting \"{1}\" to \"{2}\"."},
    {ConvertedCount, u"{1}個のファイルを変換しました。", u"{1} files converted.", u"{1} file converted."},
    {FailedCount, u"{1}個のファイルを変換できませんでした。", u"{1} files could not be converted.",
     u"{1} file could not be converted."},
    {FailureItem, u"\r\nファイル名：{1}\r\n　　理由：{2}", u"\r\nFile name: {1}\r\n  Reason: {2}"},

    {ReasonNotDrawing, u"Jw_cadの図面ではないか、対応していないバージョンです。",
     u"Not a Jw_cad drawing, or of a version that is not supported."},
    {ReasonCannotOpen, u"ファイルを開けませんでした。（{1}）", u"The file could not be opened ({1})."},
    {ReasonNotRegularFile, u"通常のファイルではありません", u"not a regular file"},
    {ReasonUnreadable, u"図面を最後まで読み込めませんでした。", u"The drawing could not be read to its end."},
    {ReasonCannotWrite, u"保存先に書き込めませんでした。", u"The destination could not be written."},
    {ReasonImages, u"図面に含まれる画像を作業フォルダに取り出せなかったため、変換しませんでした。",
     u"Not converted: the images bound into the drawing could not be copied into the work folder."},
    {ReasonSameName, u"同じ名前のファイルをこの変換で既に保存したため、変換しませんでした。",
     u"Not converted: a file of the same name was already written by this conversion."},
    {ReasonNotAName, u"ファイル名が保存先フォルダの中の一つの名前になっていないため、変換しませんでした。",
     u"Not converted: the file name does not name one entry of the destination folder."},
    {ReasonNoSubFolder, u"保存先のフォルダ「{1}」が作れないか、リンクかフォルダでないものになっているため、変換しませんでした。",
     u"Not converted: the folder \"{1}\" below the destination could not be made, or is a link or no folder."},
    {ReasonNoBackup, u"既存のファイルを.BAKにコピーできなかったため、変換しませんでした。",
     u"Not converted: the existing file could not be copied to .BAK."},
    {ReasonBackupClash, u"この変換で作成した「{1}」を上書きすることになるため、変換しませんでした。",
     u"Not converted: it would replace \"{1}\", which this conversion made."},
    {ReasonNotReached, u"変換を中止したため、変換しませんでした。", u"Not converted: the conversion was stopped first."},
    {ReasonUnsupported, u"このファイル拡張子（種類）の変換には対応していません。（拡張子：{1}）",
     u"Files of this extension (type) are not converted (extension: {1})."},
    {ReasonDestinationFailed, u"保存先フォルダに書き込めなくなったため、変換しませんでした。",
     u"Not converted: the destination folder stopped accepting files."},
    {ReasonImageNameTwice,
     u"図面に同梱された二つの画像が同じ名前「{1}」のため、一方が他方を置き換えないよう変換しませんでした。",
     u"Not converted: two images bound into the drawing are both named \"{1}\", and one would replace the other."},
    {Detail, u"（{1}）", u" ({1})"},

    {GroupLabel, u"グループ {1}", u"group {1}"},
    {LayerLabel, u"レイヤ {1}", u"layer {1}"},
    {SxfColorLabel, u"SXF色 {1}", u"SXF colour {1}"},
    {SxfLineTypeLabel, u"SXF線種 {1}", u"SXF line type {1}"},
    {BoundImageLabel, u"同梱画像 {1}", u"bound image {1}"},
    {WarnCut, u"形式の上限の半角{1}文字分に切ります：{2} -> {3}",
     u"cut to the format's limit of {1} half-width units: {2} -> {3}"},
    {WarnCodePage, u"コードページ932にない文字は\"?\"になります：{1} -> {2}",
     u"characters outside code page 932 become \"?\": {1} -> {2}"},
    {WarnCodePageLookAlike, u"コードページ932の同じ形の文字で書きます：{1} -> {2}",
     u"written with code page 932's look-alike characters: {1} -> {2}"},
    {WarnJwcNoUnicode, u"（JWCにはUnicodeの形式がありません）", u" (JWC has no Unicode form)"},
    {WarnUnicodeSetting, u"（変換設定の「Unicode文字使用」で残せます）",
     u" (the setting \"Use Unicode characters\" keeps them)"},
    {WarningItem, u"{1}：{2}", u"{1}: {2}"},
    {WarnImageNotWritten, u"名前「{1}」はファイル名にできないため、変換後の図面に書き戻しません",
     u"not written back into the converted drawing: its name \"{1}\" cannot be a file name"},

    {Searching, u"ファイル検索中です", u"Searching for files"},
    {Listed, u"ファイル検索しました（ファイル数：{1}）", u"Files listed (files: {1})"},
    {ColumnName, u"ファイル名", u"NAME"},
    {ColumnType, u"種類", u"TYPE"},
    {ColumnMemo, u"図面メモ", u"MEMO"},
    {ColumnDateTime, u"更新日時", u"MODIFIED"},
    {ColumnSize, u"サイズ", u"SIZE"},
    {ColumnVersion, u"Ver.", u"VER"},
    {FilterAll, u"ALL Files (*.*)", u"All files (*.*)"},
    {FilterJwAny, u"Jw_cad ファイル (*.jw?)", u"Jw_cad files (*.jw?)"},
    {FilterJww, u"Jw_cad 図面ファイル (*.jww)", u"Jw_cad drawings (*.jww)"},
    {FilterJws, u"Jw_cad 図形ファイル (*.jws)", u"Jw_cad figure files (*.jws)"},
    {FilterJwc, u"JW_CAD 図面ファイル (*.jwc)", u"JW_CAD drawings (*.jwc)"},
    {FilterJwk, u"JW_CAD 図形ファイル (*.jwk)", u"JW_CAD figure files (*.jwk)"},

    {ReferenceLabel, u"参照フォルダ：{1}", u"Folder: {1}"},
    {NoReference, u"参照フォルダを指定して下さい。", u"Choose a folder first."},
    {MissingReference, u"参照フォルダが存在しません。", u"The folder does not exist."},
    {NoFileChosen, u"ファイルを指示して下さい。", u"Choose a file first."},
    {OpenedFile, u"ファイル「{1}」", u"File \"{1}\""},
    {Stopping, u"変換を中止しています…", u"Stopping the conversion..."},
    {BatchStarting, u"変換を開始しています（選択したファイル数：{1}）…", u"Starting the conversion (files selected: {1})..."},
    {AskStopBatch, u"変換中です。中止しますか？", u"A conversion is under way. Stop it?"},
    {AskAllLayersDecimal, u"全レイヤのレイヤ名を[0～255数字]にします。よろしいですか？",
     u"Name all layers [0 to 255]. Continue?"},
    {AskAllLayersHex, u"全レイヤのレイヤ名を[00～FF文字]にします。よろしいですか？",
     u"Name all layers [00 to FF]. Continue?"},
    {AskAllLayersEmpty, u"全レイヤのレイヤ名を空にします。よろしいですか？", u"Empty the names of all layers. Continue?"},
    {AskReplaceNames, u"名前の入っている{1}個の欄を書き換えます。よろしいですか？",
     u"{1} boxes that hold a name will be overwritten. Continue?"},
    {AskClearNames, u"名前の入っている{1}個の欄を空にします。よろしいですか？",
     u"{1} boxes that hold a name will be emptied. Continue?"},
    {ChooseFolderStatus, u"左のフォルダを選択して下さい", u"Choose a folder on the left"},
    {ConvertAfterListing, u"ファイル検索中です。検索が終わり次第、すべてのファイルを変換します",
     u"Searching for files. All of them are converted once the search has finished"},

    {MainWindowTitle, u"Veltrano Ver.{1}", u"Veltrano Ver.{1}"},
    {MessageCaption, u"Veltrano", u"Veltrano"},
    {FilterLabel, u"ファイルの種類：", u"File type:"},
    {DestinationButton, u"保存先フォルダ", u"Destination"},
    {SettingsButton, u"変換設定(&S)", u"&Settings"},
    {TargetNote1, u"※変換対象は", u"* Converts"},
    {TargetNote2, u"JWW/JWCのみ", u"JWW/JWC only"},
    {ConvertButton, u"変換 (&T)", u"Conver&t"},
    {ExitButton, u"終了 (&X)", u"E&xit"},
    {CancelBatchButton, u"中止", u"Stop"},
    {DestinationPickerTitle, u"変換後のファイルを保存するフォルダを指定して下さい", u"Choose the folder for the converted files"},
    {ReportTitle, u"変換の結果", u"Conversion report"},
    {ReportSummary, u"変換：{1}　対象外：{2}　失敗：{3}　未変換：{4}　警告：{5}",
     u"Converted: {1}  Skipped: {2}  Failed: {3}  Not reached: {4}  Warnings: {5}"},
    {ReportDestinationStopped, u"保存先フォルダに書き込めないため、変換を中止しました。{1}",
     u"The conversion was stopped: the destination folder cannot be written.{1}"},
    {ReportColumnFile, u"ファイル名", u"File"},
    {ReportColumnResult, u"結果", u"Result"},
    {ReportColumnDetail, u"理由・警告", u"Reason or warning"},
    {ResultConverted, u"変換済み", u"converted"},
    {ResultSkipped, u"対象外", u"skipped"},
    {ResultFailed, u"失敗", u"failed"},
    {ResultNotReached, u"未変換", u"not reached"},
    {ResultWarning, u"警告", u"warning"},
    {ReportCopyButton, u"コピー(&C)", u"&Copy"},
    {ReportSaveButton, u"保存(&S)…", u"&Save..."},
    {ReportSaveTitle, u"変換の結果を保存", u"Save the conversion report"},
    {ReportSaveFilter, u"テキストファイル (*.txt)", u"Text files (*.txt)"},
    {ReportSaveFailed, u"ファイル「{1}」に保存できませんでした。", u"The report could not be saved to \"{1}\"."},
    {ReportDefaultName, u"変換の結果.txt", u"conversion-report.txt"},
    {PlaceHome, u"ホーム", u"Home"},
    {PlaceDesktop, u"デスクトップ", u"Desktop"},
    {PlaceDocuments, u"ドキュメント", u"Documents"},
    {PlaceFileSystem, u"ファイルシステム", u"File System"},
    {PlaceDrive, u"{1} ({2})", u"{1} ({2})"},
    {PlaceLocalDisk, u"ローカル ディスク", u"Local Disk"},
    {PlaceRemovableDisk, u"リムーバブル ディスク", u"Removable Disk"},
    {PlaceNetworkDrive, u"ネットワーク ドライブ", u"Network Drive"},
    {PlaceOpticalDrive, u"CD/DVD ドライブ", u"CD/DVD Drive"},
    {SettingsTitle, u"変換設定", u"Conversion settings"},
    {GroupsPage, u"レイヤグループ(&G)", u"Layer &groups"},
    {LayersPage, u"レイヤ(&L)", u"&Layers"},
    {OtherPage, u"その他(&E)", u"Oth&er"},
    {ClearBoxesButton, u"空にする", u"Clear"},
    {PrefixLabel, u"前：", u"Before:"},
    {SuffixLabel, u"後：", u"After:"},
    {Number0To15Button, u"0～15数字", u"0-15"},
    {Number0ToFButton, u"0～F文字", u"0-F"},
    {GroupNoteJwc, u"※JWC形式の場合、レイヤグループ名は半角16文字までです。", u"* JWC: a layer group name holds up to 16 half-width characters."},
    {GroupNoteJww, u"※JWW形式の場合、レイヤグループ名は半角254文字までです。", u"* JWW: a layer group name holds up to 254 half-width characters."},
    {GroupChoiceLabel, u"レイヤグループの指定：", u"Layer group:"},
    {ClearAllLayersButton, u"全レイヤを空にする", u"Clear all layers"},
    {AllLayersLabel, u"全レイヤ内を：", u"All layers:"},
    {Number0To255Button, u"0～255数字", u"0-255"},
    {Number00ToFFButton, u"00～FF文字", u"00-FF"},
    {LayerNoteJwc, u"※JWC形式の場合、レイヤ名は半角８文字までです。", u"* JWC: a layer name holds up to 8 half-width characters."},
    {LayerNoteJww, u"※JWW形式の場合、レイヤ名は半角254文字までです。", u"* JWW: a layer name holds up to 254 half-width characters."},
    {SxfColorCheck, u"SXF対応拡張ユーザー線色名を設定する", u"Set the SXF user colour names"},
    {SxfColorPrefixLabel, u"SXF対応拡張ユーザー線色名：", u"SXF user colour names:"},
    {SxfLineTypeCheck, u"SXF対応拡張ユーザー線種名を設定する", u"Set the SXF user line-type names"},
    {SxfLineTypePrefixLabel, u"SXF対応拡張ユーザー線種名：", u"SXF user line-type names:"},
    {SxfNumberNote, u"（＋数字；17～）", u"(+ number, from 17)"},
    {UnicodeCheck, u"Unicode文字使用", u"Use Unicode characters"},
    {UnicodeNote, u"※JWC形式はUnicode文字使用不可", u"* JWC cannot hold Unicode characters"},
    {OkButton, u"ＯＫ(&Y)", u"OK(&Y)"},
    {CancelButton, u"キャンセル(&N)", u"Cancel(&N)"},

    {CsvLineDetail, u"{1}行目：{2}", u"line {1}: {2}"},
    {CsvUnbalancedQuotes, u"引用符が閉じていません（ここで始まる引用符付きの欄が最後まで閉じられていません）",
     u"unbalanced quotes: the quoted field opened here is never closed"},
    {CsvTextAfterQuote, u"欄の閉じ引用符の後に文字があります（欄の中の引用符は \"\" と書きます）",
     u"text after the closing quote of a field (a quote inside a field is written \"\")"},
    {CsvQuoteInUnquoted, u"引用符で囲まれていない欄に引用符があります（欄全体を引用符で囲み、中の引用符は二つ重ねて下さい）",
     u"quote inside an unquoted field (quote the whole field and double the quote)"},
    {CsvReturnInUnquoted, u"引用符で囲まれていない欄に復帰文字（CR）があります",
     u"carriage return inside an unquoted field"},
    {CsvNotUtf8, u"UTF-8のテキストではありません（UTF-8で保存して下さい）",
     u"not valid UTF-8 text (save the file as UTF-8)"},
    {CsvNotText, u"UTF-8のテキストでもコードページ932（Shift_JIS）のテキストでもありません（UTF-8で保存して下さい）",
     u"neither valid UTF-8 nor code page 932 (Shift_JIS) text (save the file as UTF-8)"},
    {CsvControlInName, u"名前に改行または制御文字があります", u"a name holds a line break or a control character"},
    {CsvEmpty, u"空のファイルです（見出しの行 group,layer,name がありません）",
     u"empty file: the header line group,layer,name is missing"},
    {CsvBadHeader, u"見出しが正しくありません（1行目は group,layer,name です）",
     u"bad header: the first line must be group,layer,name"},
    {CsvTooManyFields, u"欄が多すぎます（{1}個。group,layer,name の3つです。カンマを含む名前は引用符で囲んで下さい）",
     u"too many fields ({1}; expected group,layer,name; quote a name that holds a comma)"},
    {CsvTooFewFields, u"欄が足りません（{1}個。group,layer,name の3つです）",
     u"too few fields ({1}; expected group,layer,name)"},
    {CsvBadGroup, u"レイヤグループの番号 {1} が正しくありません（0～F）", u"bad group digit {1} (expected 0..F)"},
    {CsvBadLayer, u"レイヤの番号 {1} が正しくありません（0～F または空）",
     u"bad layer digit {1} (expected 0..F or empty)"},
    {CsvDuplicateGroup, u"レイヤグループ{1}が二度あります（最初は{2}行目）",
     u"duplicate entry for group {1} (first given on line {2})"},
    {CsvDuplicateLayer, u"レイヤ{1}-{2}が二度あります（最初は{3}行目）",
     u"duplicate entry for group {1} layer {2} (first given on line {3})"},
    {CsvTooLarge, u"名前ファイルとしては大きすぎます（{1}バイトを超えています）",
     u"file too large for a names file (over {1} bytes)"},
    {CsvCannotRead, u"ファイルを読み込めません", u"cannot read the file"},
    {PreviewNone, u"プレビューはありません", u"No preview"},
    {PreviewBuilding, u"図面を読み込んでいます…", u"Reading the drawing..."},
    {PreviewUnreadable, u"図面を読み込めません（{1}）", u"The drawing cannot be read ({1})"},
    {PreviewDamaged, u"図面が壊れています", u"The drawing is damaged"},
    {PreviewEmptyLayer, u"（空）", u"(empty)"},
    {LayerStateHidden, u"非表示", u"hidden"},
    {LayerStateShownOnly, u"表示のみ", u"shown only"},
    {LayerStateEditable, u"編集可", u"editable"},
    {LayerStateWrite, u"書込", u"write"},
    {LayerStateOther, u"状態{1}", u"state {1}"},
    {LayerStateHiddenMark, u"非", u"off"},
    {LayerStateShownOnlyMark, u"表", u"view"},
    {LayerStateEditableMark, u"編", u"edit"},
    {LayerStateWriteMark, u"書", u"write"},
    {PreviewShowHidden, u"非表示も表示", u"Show hidden layers"},
    {PreviewToggleButton, u"プレビュー", u"Preview"},
    {PreviewDarkBackground, u"画面色", u"Screen colours"},
    {PreviewLightBackground, u"白背景（印刷色）", u"Light (print colours)"},
    {OverviewColumnNumber, u"番号", u"No."},
    {OverviewColumnName, u"名前", u"Name"},
    {OverviewColumnNewName, u"変換後", u"After converting"},
    {OverviewColumnCount, u"要素数", u"Entities"},
    {OverviewColumnState, u"状態", u"State"},
    {ConfirmTitle, u"変換の確認", u"Confirm the conversion"},
    {ConfirmPreparing, u"変換する内容を確認しています…", u"Working out what the conversion changes..."},
    {ConfirmSummary, u"図面：{1}　変わる名前：{2}　消える名前：{3}　警告：{4}",
     u"Drawings: {1}  Names changed: {2}  Names erased: {3}  Warnings: {4}"},
    {ConfirmColumnFile, u"ファイル名", u"File"},
    {ConfirmColumnName, u"対象", u"Group or layer"},
    {ConfirmColumnOld, u"変更前", u"Before"},
    {ConfirmColumnNew, u"変更後・警告", u"After or warning"},
    {ConfirmConvertButton, u"変換", u"Convert"},
    {ConfirmCancelButton, u"キャンセル", u"Cancel"},
    {ConfirmCancelled, u"変換を取り消しました。", u"The conversion was cancelled."},
    {RulesEmpty, u"空のファイルです（見出しの行 scope,from,to がありません）",
     u"empty file (the header line scope,from,to is missing)"},
    {RulesBadHeader, u"見出しが正しくありません（1行目は scope,from,to です）",
     u"bad header (expected scope,from,to)"},
    {RulesFieldCount, u"欄の数が正しくありません（{1}個。scope,from,to の3つです。カンマを含む名前は引用符で囲んで下さい）",
     u"wrong number of fields ({1}; expected scope,from,to)"},
    {RulesBadScope, u"対象 {1} が正しくありません（group、layer、all のどれかです）",
     u"bad scope {1} (expected group, layer or all)"},
    {RulesPatternTooLong, u"名前が長すぎます（{1}文字までです）", u"name pattern too long (at most {1} characters)"},
    {RulesStarWithoutCapture, u"置換後の名前に * がありますが、置換前の名前にはありません",
     u"\"*\" in the new name, but none in the name it replaces"},
    {RulesTooMany, u"置換の規則が多すぎます（{1}個までです）", u"too many rules (at most {1})"},
    {RulesTooLarge, u"置換規則のファイルとしては大きすぎます（{1}バイトを超えています）",
     u"file too large for a rules file (over {1} bytes)"},
    // The rule of IsValidSetKey, for the windows and the command line alike.
    {SetBadKey,
     u"「{1}」は名前セットのキーに使えません（1～64文字で、制御文字と \\ / : * ? \" < > | を含まず、空白や . で始まりも"
     u"終わりもせず、CON・PRN・AUX・NUL・COM1～COM9・LPT1～LPT9 でも、それらに拡張子を付けた名前でもないこと）",
     u"\"{1}\" cannot be used as the key of a set (1 to 64 characters, none of them a control character or "
     u"\\ / : * ? \" < > |, no space or dot at either end, and not CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, "
     u"with or without an extension)"},
    {SetClash, u"「{1}」と大文字・小文字だけが違う名前セットが既にあります。", u"A set whose key differs from \"{1}\" only in case exists."},
    {SetReplace, u"名前セット「{1}」は既にあります。置き換えますか？", u"The set \"{1}\" exists. Replace it?"},
    {SetRemove, u"名前セット「{1}」を削除しますか？", u"Remove the set \"{1}\"?"},
    {SetCannotWrite, u"「{1}」に書き込めませんでした。", u"\"{1}\" could not be written."},
    {RulesFileUnreadable, u"名前の置換のファイル「{1}」を読めません：{2}\n置換を変更して OK を押すまで、このファイルは書き換えません。",
     u"The rules file \"{1}\" cannot be read: {2}\nIt is left as it is until the rules are changed and OK is pressed."},
    {SetRowLabel, u"名前セット", u"Name set"},
    {SetLoadButton, u"読込", u"Load"},
    {SetSaveButton, u"保存", u"Save"},
    {SetRemoveButton, u"削除", u"Remove"},
    {SetFromDrawingButton, u"図面から", u"From drawing"},
    {SetCsvInButton, u"CSV入力", u"Import CSV"},
    {SetCsvOutButton, u"CSV出力", u"Export CSV"},
    {SetKeyPrompt, u"キー（ファイル名）：", u"Key (file name):"},
    {SetTitlePrompt, u"題名：", u"Title:"},
    {SetNoneChosen, u"名前セットを選んでください。", u"Choose a name set."},
    {SetNoneInEffect, u"（なし）", u"(none)"},
    {RulesPage, u"名前の置換", u"Rename rules"},
    {RulesOnCheck, u"名前の置換を使う", u"Use the rename rules"},
    {RulesScopeColumn, u"対象", u"Scope"},
    {RulesFromColumn, u"置換前", u"From"},
    {RulesToColumn, u"置換後", u"To"},
    {RulesAddButton, u"追加", u"Add"},
    {RulesDeleteButton, u"削除", u"Delete"},
    {RulesUpButton, u"上へ", u"Up"},
    {RulesDownButton, u"下へ", u"Down"},
    {RulesNote, u"対象：グループ / レイヤ / すべて　＊は任意の文字列、？は1文字。置換後の＊は置換前の最初の＊に一致した文字列。",
     u"Scope: group / layer / all. * is any text, ? one character; * in To is what the first * of From matched."},
    {RulesRowFault, u"{1}行目：{2}", u"Row {1}: {2}"},
    {UndoButton, u"元に戻す(&Z)", u"&Undo"},
    {RuleScopeAllWord, u"すべて", u"all"},
    {RuleScopeGroupWord, u"グループ", u"group"},
    {RuleScopeLayerWord, u"レイヤ", u"layer"},
    {KeepEmptyCheck, u"空欄は図面の名前を残す", u"Empty boxes keep the drawing's names"},
    {ConfirmBeforeConvertCheck, u"変換の前に確認する", u"Confirm before converting"},
    {NameFaultCounts, u"重複 {1}　長すぎ {2}", u"Duplicates {1}  Too long {2}"},
    {NameDuplicateMarker, u"重", u"D"},
    {NameTooLongMarker, u"長", u"L"},
    {RulesCannotWrite, u"名前の置換を「{1}」に保存できませんでした。", u"The rules could not be saved to \"{1}\"."},
    {CheckColumn, u"設定", u"Settings"},
    {CheckConforms, u"一致", u"Match"},
    {DrawingFilter, u"Jw_cad 図面 (*.jww *.jwc)", u"Jw_cad drawings (*.jww *.jwc)"},
    {CsvFilter, u"CSV ファイル (*.csv)", u"CSV files (*.csv)"},
    {PreviewDarkCheck, u"画面色", u"Screen colours"},
    {ConfirmNoChange, u"（変わる名前はありません）", u"(no name changes)"},
    {NameErased, u"（消去）", u"(erased)"},
    {ConvertErasesEveryName,
     u"変換設定の名前がすべて空です。選択した図面のレイヤグループ名とレイヤ名をすべて消去します。よろしいですか？",
     u"Every name in the conversion settings is empty. Every layer group and layer name of the selected drawings "
     u"will be erased. Continue?"},
    {DestinationLocked,
     u"保存先フォルダ「{1}」には別の変換が書き込み中のため、変換しませんでした（{2}）。その変換が終わってから変換して下さい。"
     u"変換中のものがなければ「{3}」を削除して下さい。",
     u"Nothing was converted: another conversion is writing into the destination folder \"{1}\" ({2}). Convert "
     u"once it has ended; if none is running, delete \"{3}\"."},
    {LockHolder, u"プロセス {1}、コンピュータ {2}", u"process {1} on {2}"},
    {ReasonSameFile, u"変換元が保存先のファイルそのもの（リンクなど）のため、変換しませんでした。",
     u"Not converted: the source is the destination file itself (through a link or another path)."},
    {ResultUnchanged, u"変更なし", u"unchanged"},
    {UnchangedCount, u"{1}個のファイルは変更なしのため書き込みませんでした。", u"{1} files unchanged, not written again.",
     u"{1} file unchanged, not written again."},
    {ReplacedCount, u"置き換えた{1}個のファイルは.BAKに残しました。", u"{1} replaced files kept as .BAK.",
     u"{1} replaced file kept as .BAK."},
    {ReportUnchanged, u"変更なし：{1}", u"Unchanged: {1}"},
    {ConfirmReplaces, u"{1}個の既存のファイルを置き換えます（元のファイルは.BAKに残します）。",
     u"{1} existing files will be replaced (the old ones are kept as .BAK).",
     u"{1} existing file will be replaced (the old one is kept as .BAK)."},
    {UnchangedLine, u"変更なし  {1} -> {2}（同じ内容のため書き込みませんでした）",
     u"unchanged  {1} -> {2} (the same content: not written again)"},
    {WouldReplaceLine, u"  既存のファイルを置き換えます（元のファイルは{1}に保存）",
     u"  replaces the existing file (kept as {1})"},
    {ConfirmReplacesRow, u"既存のファイルを置き換え（元のファイルは{1}に保存）", u"Replaces the existing file (kept as {1})"},
    {BatchCounts, u"変換：{1}、変更なし：{2}、対象外：{3}、失敗：{4}、未変換：{5}。",
     u"Converted: {1}, unchanged: {2}, skipped: {3}, failed: {4}, not reached: {5}."},
    {TemporariesRemoved, u"中断された変換が残した{1}個の一時ファイルを削除しました。",
     u"{1} temporary files left by an interrupted conversion removed.",
     u"{1} temporary file left by an interrupted conversion removed."},
    {BackupGenerationsLabel, u"バックアップの世代数：", u"Backup generations:"},
    {BackupGenerationsNote, u"1：.BAK のみ　2～10：.BAK と .bk1～.bk9", u"1: .BAK only   2 to 10: .BAK and .bk1 to .bk9"},
};

// kRows takes its size from its initializer, so a row left out would shorten the array without a
// word from the compiler. Comparing that size with Count turns a forgotten or surplus row into a
// compile error. A new text therefore needs its id and its row in the same change.
static_assert(std::size(kRows) == static_cast<std::size_t>(TTextId::Count), "one row per text");

// The size check alone would let two swapped rows pass. The order can be checked while compiling
// because each row repeats its id beside its texts and the table is constexpr. Insert a new row at
// the place its id has in the enum, not simply at the end.
static_assert(RowsInOrder(kRows), "rows in the order of TTextId");

// "{n}" with one digit 1..9 stands for the n-th argument; anything else is kept as it is.
Text Fill(std::u16string_view pattern, const Text* args, std::size_t count) {
  // The result is built in one pass, and what is inserted is not scanned again. A file name that
  // itself holds "{2}" comes out unchanged, and a text filled earlier can be passed on as an
  // argument, as TNamesCsvError::Describe does with its fault text.
  Text out;
  // A first guess at the length; the string grows by itself when the arguments are longer than
  // their placeholders.
  out.reserve(pattern.size());
  // The walk goes by UTF-16 code unit. A character stored as two units is copied in two rounds, in
  // order, and neither half can be mistaken for a brace or a digit.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The length test comes before the two reads ahead. In a pattern that is just "{1}" the test
    // is 0 + 2 < 3 and holds; a pattern ending in "{1" fails it, and the brace is copied as
    // ordinary text. The same happens to "{0}", whose digit is outside 1 to 9, and to "{10}",
    // where the third character is not the closing brace. A pattern can thus refer to nine
    // arguments at most.
    if (pattern[i] == u'{' && i + 2 < pattern.size() && pattern[i + 2] == u'}' && pattern[i + 1] >= u'1' &&
        pattern[i + 1] <= u'9') {
      // Placeholders count from 1 and the array from 0: "{1}" gives index 0 and "{9}" index 8. The
      // subtraction cannot go below zero, as the digit has been checked.
      const auto n = static_cast<std::size_t>(pattern[i + 1] - u'1');
      // A placeholder without its argument disappears: "{1}: {2}" filled with "A" alone gives "A:
      // ". With a count of 0 nothing is read through args, so the pointer may then be null.
      // Arguments that the pattern does not mention are dropped, and one mentioned twice is put in
      // twice.
      if (n < count) out += args[n];
      // Moves to the closing brace; the loop's own increment then steps past it. In "line {1}:
      // {2}" the first brace is at 5, i becomes 7 here, and copying goes on with the colon at 8.
      i += 2;
      continue;
    }
    // Reached by whatever is not a placeholder, a lone brace included. There is no escape form: a
    // literal "{1}" can get into the result through an argument, but not straight from a pattern.
    out += pattern[i];
  }
  return out;
}

}  // namespace

// Returns the pattern with its placeholders still in it, for a caller that keeps the arguments
// itself; TNamesCsvError passes it on to FillProgramText. Shown to the user directly, it suits
// just the texts without arguments, such as NoDestination. Some rows hold a further English text
// for a count of one, as ConvertedCount does, and `singular` is there to ask for it.
std::u16string_view ProgramTextTemplate(TTextId id, TLanguage language, bool singular) {
  return TextOfRow(kRows, id, language, singular);
}

// Takes the arguments as a vector, which suits a caller that stores them and words the message
// later, in whichever language is wanted. The same arguments fit both languages because the
// numbers, not the order in the sentence, tie them to their places: args[0] replaces "{1}"
// wherever it stands.
Text FillProgramText(std::u16string_view pattern, const std::vector<Text>& args) {
  // For an empty vector data() may be null; the count of 0 goes with it, so Fill does not read
  // through the pointer.
  return Fill(pattern, args.data(), args.size());
}

// Looks up the pattern and fills it in one call. The arguments have to come in the order of their
// numbers, e.g. "7" and then the fault for "line {1}: {2}". There is no way to ask for the
// singular text here; a message whose wording depends on a count goes through ProgramCountText.
Text ProgramText(TTextId id, TLanguage language, std::initializer_list<Text> args) {
  // The elements of an initializer list lie side by side, so begin() serves as the array Fill
  // expects. They live until the call is over, which is long enough because Fill copies them into
  // the result.
  return Fill(ProgramTextTemplate(id, language), args.begin(), args.size());
}

// The parameter is signed and may hold any value, and there is an answer for all of them: a word
// for 0 to 3, and the number itself, worded like "state 7", for the rest. In English 1 gives
// "shown only".
Text LayerStateText(std::int32_t state, TLanguage language) {
  // The position in this array is the state's number: 0 hidden, 1 shown only, 2 editable, 3 write.
  // Reordering the entries would relabel the states without any error from the compiler. kMarks in
  // LayerStateMark follows the same order and has to be changed together with it.
  static constexpr TTextId kWords[4] = {TTextId::LayerStateHidden, TTextId::LayerStateShownOnly,
                                        TTextId::LayerStateEditable, TTextId::LayerStateWrite};
  // Both ends are tested before the number is used as an index: -1 or 4 would read outside the
  // four entries.
  if (state >= 0 && state < 4) return ProgramText(kWords[state], language);
  // An unknown number stays visible instead of being shown as one of the known states. For -1 the
  // English text is "state -1".
  return ProgramText(TTextId::LayerStateOther, language, {FromUtf8(std::to_string(state))});
}

// Does the same as LayerStateText with abbreviations: in English state 0 is "off" here and
// "hidden" there. The marks are in the text table like the words, so they follow the language too;
// the Japanese ones are a single character each.
Text LayerStateMark(std::int32_t state, TLanguage language) {
  // Runs parallel to kWords, entry by entry, so that the mark and the full word for one state
  // agree. A further state would need an entry in both arrays and a higher upper bound in both
  // range tests.
  static constexpr TTextId kMarks[4] = {TTextId::LayerStateHiddenMark, TTextId::LayerStateShownOnlyMark,
                                        TTextId::LayerStateEditableMark, TTextId::LayerStateWriteMark};
  if (state >= 0 && state < 4) return ProgramText(kMarks[state], language);
  // The bare number, without the word "state", keeps the mark short: 7 gives "7", whatever the
  // language.
  return FromUtf8(std::to_string(state));
}

// Words a message that counts something. The count becomes "{1}" by itself, so the caller's own
// arguments start at "{2}"; passing the number again in args would shift the others by one place.
// With ConvertedCount and 12 the English text is "12 files converted."
Text ProgramCountText(TTextId id, long long count, TLanguage language, std::initializer_list<Text> args) {
  // Plain decimal digits with no grouping: 12000 becomes "12000". The count goes in first because
  // the patterns that count, such as ReplacedCount and TemporariesRemoved, have it as "{1}".
  std::vector<Text> all{FromUtf8(std::to_string(count))};
  // Appended in their given order behind the count: the first becomes "{2}", the second "{3}".
  // With no further arguments the list stays at one entry.
  all.insert(all.end(), args.begin(), args.end());
  // The singular is asked for at exactly 1, so 0 takes the plural, as in "0 files converted."
  // ProgramText cannot be used here, as it does not pass that choice on. The vector has to stay
  // alive during the call; the returned text no longer needs it.
  return Fill(ProgramTextTemplate(id, language, count == 1), all.data(), all.size());
}

}  // namespace veltrano
