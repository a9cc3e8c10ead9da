/*
 * Holds the program's messages in Japanese and English and fills in their numbered placeholders. A
 * caller names a message by its TTextId; ProgramTextTemplate uses that id as an index into kRows
 * and picks the language, and Fill then puts the arguments in place. ProgramText and
 * ProgramCountText join the two steps for plain and for counted messages. The lookup depends on
 * each row standing at the position of its id, which two static_asserts enforce while compiling.
 * The table is constant and nothing is remembered between calls.
 */
#include "app/ProgramTexts.h"

#include <array>
#include <string>
#include <vector>

namespace veltrano {
namespace {

// The rows of kRows are filled by position, so the order of these fields matters: swapping the two
// language fields would still compile and would exchange the languages. The pointers refer to
// zero-terminated literals, so the table can be built at compile time and owns no memory.
struct TTextRow {
  // The lookup does not read this field, as it goes by position; RowsInOrder compares it with the
  // position to prove that the two agree.
  TTextId Id;
  const char16_t* Japanese;
  const char16_t* English;
  const char16_t* EnglishSingular = nullptr;  // for a count of 1, where English differs
};

using enum TTextId;

// Rows in the order of TTextId; a test checks that every id has its row.
constexpr TTextRow kRows[] = {
    {NoDestination, u"保存先フォルダを指示して下さい。", u"No destination folder was given."},
    {MissingDestination, u"保存先フォルダが存在しません。", u"The destination folder does not exist."},
    {SameAsReference, u"保存先フォルダは参照フォルダと同じにしないで下さい。",
     u"The destination folder must not be the folder of the files to convert."},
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
    {ReasonNoBackup, u"既存のファイルを.BAKにコピーできなかったため、変換しませんでした。",
     u"Not converted: the existing file could not be copied to .BAK."},
    {ReasonBackupClash, u"この変換で作成した「{1}」を上書きすることになるため、変換しませんでした。",
     u"Not converted: it would replace \"{1}\", which this conversion made."},
    {ReasonNotReached, u"変換を中止したため、変換しませんでした。", u"Not converted: the conversion was stopped first."},
    {Detail, u"（{1}）", u" ({1})"},

    {GroupLabel, u"グループ {1}", u"group {1}"},
    {LayerLabel, u"レイヤ {1}", u"layer {1}"},
    {SxfColorLabel, u"SXF色 {1}", u"SXF colour {1}"},
    {SxfLineTypeLabel, u"SXF線種 {1}", u"SXF line type {1}"},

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
    {AskAllLayersDecimal, u"全レイヤのレイヤ名を[0～255数字]にします。よろしいですか？",
     u"Name all layers [0 to 255]. Continue?"},
    {AskAllLayersHex, u"全レイヤのレイヤ名を[00～FF文字]にします。よろしいですか？",
     u"Name all layers [00 to FF]. Continue?"},
    {AskAllLayersEmpty, u"全レイヤのレイヤ名を空にします。よろしいですか？", u"Empty the names of all layers. Continue?"},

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
    {CliWarnCut, u"形式の上限の半角{1}文字分に切ります：{2} -> {3}",
     u"cut to the format's limit of {1} half-width units: {2} -> {3}"},
    {CliWarnCodePage, u"コードページ932にない文字は\"?\"になります：{1} -> {2}",
     u"characters outside code page 932 become \"?\": {1} -> {2}"},
    {CliWarnJwcNoUnicode, u"（JWCにはUnicodeの形式がありません）", u" (JWC has no Unicode form)"},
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
};

// The array takes its size from its rows, so an id added without a row, or a row without an id,
// stops the build here. To add a text, put the id before Count and its row at the same place in
// the table.
static_assert(std::size(kRows) == static_cast<std::size_t>(TTextId::Count), "one row per text");

// The number of rows alone does not reveal two swapped rows, or one id given twice while another
// is left out. Comparing every Id with its index does, and without this check a swapped pair would
// quietly show each other's messages.
constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    if (static_cast<std::size_t>(kRows[i].Id) != i) return false;
  return true;
}
// Evaluated by the compiler, so the check costs nothing at run time and a misplaced row cannot get
// into a built program.
static_assert(RowsInOrder(), "rows in the order of TTextId");

// "{n}" with one digit 1..9 stands for the n-th argument; anything else is kept as it is.
Text Fill(std::u16string_view pattern, const Text* args, std::size_t count) {
  // Goes over the pattern once from left to right. Placeholders carry numbers because the
  // languages may order them differently: CliUpdatedSettings uses {3} before {2} in Japanese and
  // after it in English, with the same argument list. Inserted text goes straight to `out` and is
  // not scanned again, so a file called "{2}.jww" given as argument 1 appears under exactly that
  // name.
  Text out;
  // A starting size only: long arguments make the text grow beyond it.
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The length is tested before the two characters ahead are read, so a pattern ending in "{1"
    // does not run past its end and is copied as it stands. "{0}" is copied too, as its digit is
    // below 1, and so is "{10}", because the character two places after the brace is a digit and
    // not the closing brace.
    if (pattern[i] == u'{' && i + 2 < pattern.size() && pattern[i + 2] == u'}' && pattern[i + 1] >= u'1' &&
        pattern[i + 1] <= u'9') {
      // Turns the digits 1 to 9 into the indexes 0 to 8, so a message can address nine arguments
      // at most.
      const auto n = static_cast<std::size_t>(pattern[i + 1] - u'1');
      // A placeholder with no argument behind it vanishes: with two arguments, "{3}" leaves
      // nothing in the result, whereas "{0}" would stay visible. With a count of 0 `args` is not
      // read at all, so the null pointer that an empty list may give is never followed.
      if (n < count) out += args[n];
      // Together with the loop's own step this passes all three characters of the placeholder.
      i += 2;
      continue;
    }
    // Everything else is copied one code unit at a time. A character made of a surrogate pair
    // comes through whole, as its two halves are copied in turn and neither can equal a brace.
    out += pattern[i];
  }
  return out;
}

}  // namespace

// Gives the pattern with its placeholders still in it. The view refers to a string literal, so it
// stays valid for the whole run and the caller may keep it without copying.
std::u16string_view ProgramTextTemplate(TTextId id, TLanguage language, bool singular) {
  const auto index = static_cast<std::size_t>(id);
  // Covers TTextId::Count and values cast from outside the enum. The answer is an empty view,
  // which Fill turns into an empty text, so a bad id shows up as a blank message and not as an
  // error.
  if (index >= std::size(kRows)) return {};
  const TTextRow& row = kRows[index];
  // `singular` plays no part here, because the Japanese texts have one form for every count. Any
  // other language value falls through to English.
  if (language == TLanguage::Japanese) return row.Japanese;
  // ConvertedCount has a singular form, so it can give "{1} file converted."; Listed has none and
  // keeps "Files listed (files: {1})" for a count of 1 as well. A message whose English changes
  // with the number therefore needs the fourth field in its row.
  return singular && row.EnglishSingular != nullptr ? row.EnglishSingular : row.English;
}

// For a pattern the caller already holds, such as one from ProgramTextTemplate. The first element
// of `args` replaces {1}, the second {2}, and so on; surplus elements are ignored.
Text FillProgramText(std::u16string_view pattern, const std::vector<Text>& args) {
  return Fill(pattern, args.data(), args.size());
}

// Looks up and fills in one call: Converting with "a.jwc" and "a.jww" gives, in English,
// Converting "a.jwc" to "a.jww". The count form is not considered here, so a message that has a
// singular belongs with ProgramCountText. The result is a text of its own and no longer depends on
// the arguments.
Text ProgramText(TTextId id, TLanguage language, std::initializer_list<Text> args) {
  return Fill(ProgramTextTemplate(id, language), args.begin(), args.size());
}

// The count itself becomes {1}, which moves the caller's arguments up by one: the first of `args`
// fills {2}. Passing the number again in `args` would therefore shift the others out of their
// places.
Text ProgramCountText(TTextId id, long long count, TLanguage language, std::initializer_list<Text> args) {
  // Plain decimal digits without grouping, so 1234 appears as "1234" in both languages.
  std::vector<Text> all{FromUtf8(std::to_string(count))};
  all.insert(all.end(), args.begin(), args.end());
  // Only a count of exactly 1 asks for the singular: ConvertedCount gives "1 file converted." for
  // 1, but "0 files converted." for 0 and "3 files converted." for 3.
  return Fill(ProgramTextTemplate(id, language, count == 1), all.data(), all.size());
}

}  // namespace veltrano
