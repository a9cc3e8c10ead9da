/*
 * Keeps the wording of the command line's messages in one constant table and turns an id into
 * finished text. A row holds the id, the Japanese wording, the English wording and, where a count
 * changes the English, its singular form. CliTextTemplate looks the wording up with numbered
 * places such as {1} still in it, and CliText fills those places from its arguments. Because the
 * places are numbered, the two languages can use the same arguments in a different order. Two
 * compile-time checks tie the table to TCliTextId; at run time nothing changes and no call has to
 * precede another.
 */
#include "cli/CliTexts.h"

#include <string>
#include <vector>

namespace veltrano {
namespace {

using enum TCliTextId;

// Rows in the order of TCliTextId.
constexpr TTextRow<TCliTextId> kRows[] = {
    {CliLabelled, u"{1}：{2}", u"{1}: {2}"},
    {CliListSeparator, u"、", u", "},
    {CliWhatDrawing, u"図面", u"drawing"},
    {CliWhatNamesFile, u"名前ファイル", u"names file"},
    {CliWhatSettingsFile, u"設定ファイル", u"settings file"},
    {CliWhatFile, u"ファイル", u"file"},
    {CliEmptyPath, u"空のパスが指定されました", u"an empty path was given"},
    {CliPathNotUtf8, u"パス「{1}」はUTF-8として正しくありません。先に名前を変えて下さい",
     u"the path '{1}' is not valid UTF-8; rename it first"},
    {CliIsFolderNotFile, u"{1}「{2}」はフォルダで、ファイルではありません", u"{1} '{2}' is a folder, not a file"},
    {CliDoesNotExist, u"{1}「{2}」が存在しません", u"{1} '{2}' does not exist"},
    {CliNoSettingsLocation, u"設定ファイルの場所が決まりません。-s で指定して下さい",
     u"no settings file could be located; give one with -s"},
    {CliSettingsIsFolder, u"設定ファイル「{1}」はフォルダです", u"settings file '{1}' is a folder"},
    {CliSettingsUnreadable, u"設定ファイル「{1}」を最後まで読み込めませんでした",
     u"settings file '{1}' could not be read completely"},
    {CliDrawingUnreadable, u"図面「{1}」を読み込めませんでした", u"drawing '{1}' could not be read"},
    {CliNotADrawing, u"「{1}」はJw_cadの図面（バージョン2.20から7.00のJWW、またはJWC）ではありません",
     u"'{1}' is not a Jw_cad drawing (JWW of version 2.20 to 7.00, or JWC)"},
    {CliWarning, u"  警告：{1}：{2}", u"  warning: {1}: {2}"},
    {CliWarnUnicodeKeeps, u"（--unicode を付けると残ります）", u" (--unicode keeps them)"},
    {CliConverted, u"変換しました  {1} -> {2}（{3}、{4}{5}）", u"converted  {1} -> {2} ({3}, {4}{5})"},
    {CliNamesChanged, u"{1}個の名前を変更", u"{1} names changed", u"{1} name changed"},
    {CliKeptAsBak, u"、置き換えたファイルは{1}に保存", u"; the file it replaced is kept as {1}"},
    {CliWouldConvert, u"変換予定  {1} -> {2}（{3}、{4}）", u"would convert  {1} -> {2} ({3}, {4})"},
    {CliNamesWouldChange, u"{1}個の名前が変わります", u"{1} names would change", u"{1} name would change"},
    {CliChange, u"  {1}：{2} -> {3}", u"  {1}: {2} -> {3}"},
    {CliSkipped, u"対象外  {1}：変換するのは .jww と .jwc のファイルだけです",
     u"skipped    {1}: only .jww and .jwc files are converted"},
    {CliFailed, u"失敗  {1}：{2}", u"failed     {1}: {2}"},
    {CliNotReached, u"未変換  {1}", u"not done   {1}"},
    {CliDryRunSummary, u"試しの実行：{1}個のファイルを確かめました。何も書き込んでいません。",
     u"Dry run: {1} files checked, nothing written.", u"Dry run: {1} file checked, nothing written."},
    {CliDestMissing, u"保存先フォルダ「{1}」が存在しません", u"destination folder '{1}' does not exist"},
    {CliNamesFileFault, u"名前ファイル「{1}」：{2}", u"names file '{1}': {2}"},
    {CliArgIsFolder, u"「{1}」はフォルダです。中の図面を指定して下さい（例：{1}/*.jww）",
     u"'{1}' is a folder; give the drawings in it (for example {1}/*.jww)"},
    {CliSameNameTwice, u"「{1}」という名前のファイルが二つあります。どちらも{2}に書き込まれることになります",
     u"two of the files are named '{1}'; each would be written to {2}"},
    {CliNote, u"注意：{1}", u"note: {1}"},
    {CliNoSettingsFile,
     u"「{1}」に設定ファイルがありません。グループ名とレイヤ名はすべて空になります（--names か --names-from で名前を指定できます）",
     u"no settings file at '{1}'; every group and layer name will be empty (give names with --names or --names-from)"},
    {CliNothingConverted, u"何も変換しませんでした", u"nothing was converted"},
    {CliFolderMissing, u"フォルダ「{1}」が存在しません", u"folder '{1}' does not exist"},
    {CliNeitherDrawingNorSettings, u"「{1}」はJw_cadの図面（JWW、JWC）でも設定ファイルでもありません",
     u"'{1}' is neither a Jw_cad drawing (JWW, JWC) nor a settings file"},
    {CliOutputIsFolder, u"出力先「{1}」はフォルダです", u"output '{1}' is a folder"},
    {CliCannotWrite, u"「{1}」に書き込めませんでした", u"could not write '{1}'"},
    {CliWroteNames, u"{1}の名前を{2}に書き出しました（272個のうち{3}個に名前があります）。",
     u"Wrote the names of {1} to {2} ({3} of 272 names set)."},
    {CliNotSettingsFile, u"「{1}」は設定ファイルではありません。そのままにしました",
     u"'{1}' is not a settings file; it was left as it is"},
    {CliCannotWriteSettings, u"設定ファイル「{1}」に書き込めませんでした", u"could not write the settings file '{1}'"},
    {CliUpdatedSettings, u"{1}を更新しました：{3}から272個のうち{2}個の名前を設定しました。",
     u"Updated {1}: {2} of 272 names set from {3}."},
    {CliCreatedSettings, u"{1}を作りました：{3}から272個のうち{2}個の名前を設定しました。",
     u"Created {1}: {2} of 272 names set from {3}."},
    {CliUnknownCommand, u"「{1}」というコマンドはありません（コマンド：convert、list、info、names）",
     u"unknown command '{1}' (commands: convert, list, info, names)"},
    {CliUsageHint, u"使い方は '{1} --help' で表示されます。", u"Run '{1} --help' for usage."},
    {CliBadCommandLine, u"コマンドラインが正しくありません", u"the command line is not valid"},
    {CliNoCommand, u"コマンドを指定して下さい", u"a command is required"},
    {CliMissingArgument, u"必要な引数またはオプションがありません", u"a required argument or option is missing"},
    {CliExtraArgument, u"余分な引数があります", u"there are arguments too many"},
    {CliBadValue, u"オプションまたは引数の値が正しくありません", u"the value of an option or argument is not valid"},
    {CliExcludedOptions, u"一緒には使えないオプションが指定されています", u"options that exclude each other were given"},
    {CliUnexpectedError, u"予期しないエラー：{1}", u"unexpected error: {1}"},
    {CliCouldNotRead, u"読み込めませんでした", u"it could not be read"},
    {CliNotDrawingOrFigure, u"Jw_cadの図面でも図形ファイルでもありません（バージョン2.20から7.00のJWW、JWC、JWS、JWK）",
     u"not a Jw_cad drawing or figure file (JWW of version 2.20 to 7.00, JWC, JWS or JWK)"},
    {CliIsAFolder, u"フォルダです", u"it is a folder"},
    {CliNoSuchFile, u"ファイルがありません", u"no such file"},
    {CliDrawingHeading, u"{1}：{2}図面、バージョン {3}", u"{1}: {2} drawing, version {3}"},
    {CliFigureHeading, u"{1}：{2}図形ファイル、バージョン {3}", u"{1}: {2} figure file, version {3}"},
    {CliMemo, u"  メモ：{1}", u"  memo: {1}"},
    {CliEntities, u"  要素：{1}（{2}）", u"  entities: {1} ({2})"},
    {CliLines, u"線", u"lines"},
    {CliArcs, u"円弧", u"arcs"},
    {CliPoints, u"点", u"points"},
    {CliTexts, u"文字", u"texts"},
    {CliDimensions, u"寸法", u"dimensions"},
    {CliSolids, u"ソリッド", u"solids"},
    {CliBlockInserts, u"ブロック", u"block inserts"},
    {CliBlockDefinitions, u"  ブロック定義：{1}（使用 {2}）", u"  block definitions: {1} ({2} used)"},
    {CliBoundImages, u"  同梱画像：{1}", u"  bound images: {1}"},
    {CliGroupsAndLayers, u"  レイヤグループとレイヤ：", u"  layer groups and layers:"},
    {CliSxfColorNames, u"  SXF色の名前：", u"  SXF colour names: "},
    {CliSxfLineTypeNames, u"  SXF線種の名前：", u"  SXF line-type names: "},
    {CliNone, u"なし", u"none"},
    {CliEntityCount, u"{1} 要素", u"{1} entities", u"{1} entity"},
    {CliPictureWarning, u"警告：図の一部を描けません（{1}）", u"warning: part of the picture is not drawn ({1})"},
    {CliBadLayer, u"--layer は「グループ-レイヤ」を16進で指定します（例 3-A）：{1}",
     u"--layer takes group-layer in hexadecimal (for example 3-A): {1}"},
    {CliBadGroup, u"--group はグループを16進1桁で指定します（0からF）：{1}",
     u"--group takes one hexadecimal digit (0 to F): {1}"},
    {CliWroteSvg, u"{1} に書き出しました", u"wrote {1}"},
    {CliWhatRulesFile, u"置換規則ファイル", u"rules file"},
    {CliRulesFileFault, u"置換規則ファイル「{1}」：{2}", u"rules file '{1}': {2}"},
    {CliSetUnknown, u"名前セット「{1}」はありません（{2}）", u"no set '{1}' in {2}"},
    {CliSetUnreadable, u"名前セット「{1}」を読み込めません：{2}", u"set '{1}' cannot be read: {2}"},
    {CliSetClash, u"名前セット「{1}」は既にある「{2}」と大文字・小文字だけが違います（Windowsでは同じファイルです）",
     u"set key '{1}' differs from the existing '{2}' only in case (one file on Windows)"},
    {CliSetExists, u"名前セット「{1}」は既にあります。置き換えるには --replace を付けて下さい",
     u"set '{1}' already exists; give --replace to replace it"},
    {CliSetSaved, u"名前セット「{1}」を保存しました（{2}、名前{3}個）", u"saved set '{1}' ({2}, {3} names)"},
    {CliSetRemoved, u"名前セット「{1}」を削除しました", u"removed set '{1}'"},
    {CliSetCannotWrite, u"「{1}」に書き込めません", u"cannot write '{1}'"},
    {CliNoSets, u"名前セットはありません（{1}）", u"no sets in {1}"},
    {CliSetsColumns, u"キー\tタイトル\t出典\t名前の数", u"key\ttitle\tsource\tnames"},
    {CliSetUnreadableMark, u"（読込不可）", u"(unreadable)"},
    {CliCheckConforms, u"一致 {1} [{2}]", u"conforms {1} [{2}]"},
    {CliCheckDiffers, u"不一致 {1} [{2}]：{3}", u"differs {1} [{2}]: {3}"},
    {CliCheckDifference, u"  {1}：{2} → {3}", u"  {1}: {2} -> {3}"},
    {CliCheckFailed, u"失敗 {1}：{2}", u"failed {1}: {2}"},
    {CliCheckSummary, u"{2}個の図面のうち{1}個が一致しています。", u"{1} of {2} drawings conform."},
};

// Count stands last in TCliTextId, whose values run from 0 without gaps, so its value is the
// number of ids before it. An id added without its row, or a row without its id, makes the two
// numbers differ and stops the build here instead of showing up in a message at run time.
static_assert(std::size(kRows) == static_cast<std::size_t>(TCliTextId::Count), "one row per text");

// The count alone would still match if two rows were swapped, for instance CliFailed and
// CliSkipped, and a skipped file could then be reported in the wording of a failed one. A new row
// therefore goes to the same position as its id in the enum, not simply to the end.
static_assert(RowsInOrder(kRows), "rows in the order of TCliTextId");

}  // namespace

// Gives the wording before any argument is put in, so that a caller with a count can choose the
// form first and fill it afterwards. For CliNamesChanged in English, `singular` selects "{1} name
// changed" instead of "{1} names changed". The result is a view and owns nothing; the table's
// wordings are string literals, which last as long as the program.
std::u16string_view CliTextTemplate(TCliTextId id, TLanguage language, bool singular) {
  // The whole table goes along with the id; the language and the singular flag decide which of the
  // row's wordings comes back.
  return TextOfRow(kRows, id, language, singular);
}

// Builds the finished message as a text of its own. Arguments are given in the order of their
// numbers, not in the order one language shows them: CliCheckSummary with "3" and "5" reads "3 of
// 5 drawings conform." in English, while the Japanese wording names the 5 first.
Text CliText(TCliTextId id, TLanguage language, std::initializer_list<Text> args) {
  // `singular` stays at its default of false, so a count filled in here gets the plural wording
  // even when it is 1. Wording that must agree with a count has to start from CliTextTemplate with
  // the flag set.
  return FillProgramText(CliTextTemplate(id, language), std::vector<Text>(args));
}

}  // namespace veltrano
