/*
 * Turns the layer-group and layer names into CSV text and back. Writing goes through NamesCsvText,
 * which lays out description lines, header and rows. Reading brings the bytes to UTF-8, takes off
 * the description lines, splits the rest into records and checks them row by row, carrying the
 * line number along so that a fault can be reported where it stands. Faults are kept as an id with
 * arguments and put into words when Message or Describe is called. Parsing fills a TNamesCsv and
 * leaves the settings alone; ApplyNamesCsv is a separate step to take after a successful read.
 */
#include "settings/NamesCsv.h"

#include <algorithm>
#include <array>

#include "util/BinaryStream.h"
#include "util/Cp932.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano {

namespace {

// -1 when `field` is not one hexadecimal digit.
int HexDigit(std::string_view field) { return field.size() == 1 ? HexDigitValue(field[0]) : -1; }

// For messages: the field as given, shortened, with quotes.
std::string Shown(std::string_view field) {
  std::string s(field.substr(0, 20));
  if (field.size() > 20) s += "...";
  return "\"" + s + "\"";
}

// A layer of -1 writes the group's own row with its second field empty. An index past the end of a
// short list writes an empty name, so the number of rows stays the same.
void AppendRow(std::string& out, int group, int layer, const std::vector<Text>& list, int index,
               std::string_view lineEnd) {
  out += kHexDigits[group];
  out += ',';
  if (layer >= 0) out += kHexDigits[layer];
  out += ',';
  if (static_cast<std::size_t>(index) < list.size()) AppendCsvField(out, ToUtf8(list[index]));
  out += lineEnd;
}

using TRecord = TCsvRecord;

// A description text as one line without spaces at its ends, as the reader gives it back.
Text OneLine(std::u16string_view text) {
  Text out(text);
  // CR LF becomes two spaces. Left in, a line break would start a new line without "#", which the
  // reader would take for the header.
  for (char16_t& c : out)
    if (c == u'\r' || c == u'\n') c = u' ';
  while (!out.empty() && (out.back() == u' ' || out.back() == u'\t')) out.pop_back();
  std::size_t lead = 0;
  while (lead < out.size() && (out[lead] == u' ' || out[lead] == u'\t')) ++lead;
  return out.substr(lead);
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The key must be given in lower case, since only the line's characters are lowered. A match means
// no more than a common start: "titles" passes for "title", so the caller has to look for the
// colon.
bool IsKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (AsciiToLower(line[i]) != key[i]) return false;
  }
  return true;
}

// Takes the "#" lines (and empty lines) before the header off `text`; returns the line the rest starts on.
int TakeDescription(std::string_view& text, TNamesCsvInfo& info) {
  int line = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A CR inside a description line is a space: the line must write back as one line.
    std::string raw(text.substr(0, end));
    std::replace(raw.begin(), raw.end(), '\r', ' ');
    const std::string_view body = TrimSpaces(raw);
    // Stops before removing the line, so the header is still in the text for the CSV splitter.
    if (!body.empty() && body.front() != '#') break;
    if (!body.empty()) {
      std::string_view rest = TrimSpaces(body.substr(1));
      for (std::string_view key : {"title", "source", "note"}) {
        if (!IsKey(rest, key)) continue;
        std::string_view after = TrimSpaces(rest.substr(key.size()));
        if (after.empty() || after.front() != ':') continue;
        const Text value = FromUtf8(TrimSpaces(after.substr(1)));
        // A repeated title or source replaces the one before it, while notes add up.
        if (key == "title") info.Title = value;
        else if (key == "source") info.Source = value;
        else info.Notes.push_back(value);
        break;
      }
    }
    if (end == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(end + 1);
      // Two description lines ending in LF bring this from 1 to 3, the header's line in the file.
      ++line;
    }
  }
  return line;
}

// The file's bytes as UTF-8 text. Spreadsheets write names files in several forms: Japanese
// Excel's "CSV" is code page 932 without a byte-order mark, its "Unicode text" UTF-16 with one.
// A file that is valid UTF-8 is UTF-8; one that is not is code page 932 when all of it decodes.
bool NamesFileText(std::string_view bytes, std::string& text, int& faultLine) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const bool littleEndian = bytes.substr(0, 2) == "\xFF\xFE", bigEndian = bytes.substr(0, 2) == "\xFE\xFF";
  if (littleEndian || bigEndian) {
    Text utf16;
    utf16.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      utf16 += static_cast<char16_t>(littleEndian ? data[i] | data[i + 1] << 8 : data[i] << 8 | data[i + 1]);
    text = ToUtf8(utf16);
    faultLine = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // An odd byte count means half a code unit at the end. The loop has left it out, and the file
    // is refused with the last line as the faulty one.
    return bytes.size() % 2 == 0;
  }
  const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) bytes.remove_prefix(3);
  const std::size_t bad = FirstInvalidUtf8(bytes);
  if (bad == std::string_view::npos) {
    text = bytes;
    return true;
  }
  Text decoded;
  // Not tried after a byte-order mark, which already declares UTF-8. This also keeps pointer and
  // size in step: data still points at the first byte given, while bytes has moved past a mark.
  if (!bom && DecodeCp932Strict(data, bytes.size(), decoded)) {
    text = ToUtf8(decoded);
    return true;
  }
  faultLine = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + bad, '\n'));
  return false;
}

bool HasControlChar(std::string_view name) {
  // The cast matters where char is signed: the UTF-8 bytes of a Japanese name are 0x80 and above
  // and would compare as negative, below 0x20.
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    // The name a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Splits the text into records; false with `error` set on a quoting fault.
bool SplitCsvRecords(std::string_view text, int firstLine, std::vector<TCsvRecord>& records, TNamesCsvError& error,
                     char separator) {
  std::size_t pos = 0;
  int line = firstLine;
  const std::size_t n = text.size();
  auto fail = [&](int at, TTextId fault, std::vector<Text> args = {}) {
    error = TNamesCsvError(at, fault, std::move(args));
    return false;
  };
  while (pos < n) {
    // Empty lines carry nothing and are skipped.
    if (text[pos] == '\n') {
      ++pos;
      ++line;
      continue;
    }
    if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') {
      pos += 2;
      ++line;
      continue;
    }
    TRecord record;
    record.Line = line;
    for (;;) {
      std::string field;
      if (pos < n && text[pos] == '"') {
        // An unclosed quote is noticed at the end of the text, so the opening line is kept for the
        // message.
        const int openedOn = line;
        ++pos;
        for (;;) {
          if (pos >= n) return fail(openedOn, TTextId::CsvUnbalancedQuotes);
          const char c = text[pos];
          if (c == '"') {
            if (pos + 1 < n && text[pos + 1] == '"') {
              field += '"';
              pos += 2;
              continue;
            }
            ++pos;
            break;
          }
          if (c == '\n') ++line;
          field += c;
          ++pos;
        }
        if (pos < n && text[pos] != separator && text[pos] != '\n' &&
            !(text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n'))
          return fail(line, TTextId::CsvTextAfterQuote);
      } else {
        // A CR is accepted here only as part of CR LF, and a quote in the middle of an unquoted
        // field is a fault rather than text.
        while (pos < n && text[pos] != separator && text[pos] != '\n') {
          const char c = text[pos];
          if (c == '"') return fail(line, TTextId::CsvQuoteInUnquoted);
          if (c == '\r') {
            if (pos + 1 < n && text[pos + 1] == '\n') break;
            return fail(line, TTextId::CsvReturnInUnquoted);
          }
          field += c;
          ++pos;
        }
      }
      // Empty fields count too. "0,,Walls" gives three fields, and a separator at the very end of
      // the text gives one more empty field, because the loop goes round again with nothing left
      // to read.
      record.Fields.push_back(std::move(field));
      if (pos < n && text[pos] == separator) {
        ++pos;
        continue;
      }
      // End of the record: CR LF, LF or the end of the text.
      if (pos < n && text[pos] == '\r') ++pos;
      if (pos < n && text[pos] == '\n') {
        ++pos;
        ++line;
      }
      break;
    }
    records.push_back(std::move(record));
  }
  return true;
}

TNamesCsvError::TNamesCsvError(int line, TTextId fault, std::vector<Text> args)
    : Line(line), Fault(fault), Args(std::move(args)) {}

std::string TNamesCsvError::Message() const {
  return ToUtf8(FillProgramText(ProgramTextTemplate(Fault, TLanguage::English), Args));
}

std::string TNamesCsvError::Describe(TLanguage language) const {
  const Text fault = FillProgramText(ProgramTextTemplate(Fault, language), Args);
  if (Line <= 0) return ToUtf8(fault);
  return ToUtf8(ProgramText(TTextId::CsvLineDetail, language, {FromUtf8(std::to_string(Line)), fault}));
}

std::string NamesCsvText(const TConvertSettings& settings, const TNamesCsvInfo& info, TNamesCsvForm form) {
  const std::string_view end = form.LineEnd;
  std::string out = form.ByteOrderMark ? "\xEF\xBB\xBF" : "";
  if (!info.Title.empty()) (out += "# title: " + ToUtf8(OneLine(info.Title))) += end;
  if (!info.Source.empty()) (out += "# source: " + ToUtf8(OneLine(info.Source))) += end;
  for (const Text& note : info.Notes) (out += "# note: " + ToUtf8(OneLine(note))) += end;
  (out += "group,layer,name") += end;
  for (int g = 0; g < kGroupCount; ++g) {
    AppendRow(out, g, -1, settings.GroupNames, g, end);
    // Layer 3 of group A is entry 10 * 16 + 3 = 163, written in the row that starts "A,3,".
    for (int l = 0; l < 16; ++l) AppendRow(out, g, l, settings.LayerNames, g * 16 + l, end);
  }
  return out;
}

TNamesCsvForm SpreadsheetNamesCsvForm() { return {true, platform::IsWindows() ? "\r\n" : "\n"}; }

bool ReadNamesCsv(std::string_view bytes, TNamesCsv& names, TNamesCsvError& error) {
  names.Entries.clear();
  names.Info = {};
  error = TNamesCsvError();
  // Clears what was gathered so far, so a fault in a late row leaves no partial list of names
  // behind.
  auto fail = [&](int line, TTextId fault, std::vector<Text> args = {}) {
    names.Entries.clear();
    names.Info = {};
    error = TNamesCsvError(line, fault, std::move(args));
    return false;
  };
  std::string utf8;
  if (int line = 0; !NamesFileText(bytes, utf8, line)) return fail(line, TTextId::CsvNotText);
  std::string_view text = utf8;

  const int firstLine = TakeDescription(text, names.Info);
  // Excel's "Unicode text" separates the fields with tabs: the header says which.
  const char separator = text.substr(0, 6) == "group\t" ? '\t' : ',';
  std::vector<TRecord> records;
  if (!SplitCsvRecords(text, firstLine, records, error, separator)) {
    // SplitCsvRecords has filled the error and no entries exist yet; the description is the one
    // thing to undo.
    names.Info = {};
    return false;
  }
  if (records.empty()) return fail(1, TTextId::CsvEmpty);
  const TRecord& header = records.front();
  // Compared exactly: capitals, spaces beside a comma or a fourth column make the header bad.
  if (header.Fields != std::vector<std::string>{"group", "layer", "name"})
    return fail(header.Line, TTextId::CsvBadHeader);

  // Line of the row that gave each name so far: [group][0] the group, [group][1 + layer] a layer.
  std::array<std::array<int, 17>, kGroupCount> givenOn{};
  for (std::size_t r = 1; r < records.size(); ++r) {
    const TRecord& rec = records[r];
    if (rec.Fields.size() > 3)
      return fail(rec.Line, TTextId::CsvTooManyFields, {FromUtf8(std::to_string(rec.Fields.size()))});
    if (rec.Fields.size() < 3)
      return fail(rec.Line, TTextId::CsvTooFewFields, {FromUtf8(std::to_string(rec.Fields.size()))});
    const int group = HexDigit(rec.Fields[0]);
    if (group < 0) return fail(rec.Line, TTextId::CsvBadGroup, {FromUtf8(Shown(rec.Fields[0]))});
    int layer = -1;
    if (!rec.Fields[1].empty()) {
      layer = HexDigit(rec.Fields[1]);
      if (layer < 0) return fail(rec.Line, TTextId::CsvBadLayer, {FromUtf8(Shown(rec.Fields[1]))});
    }
    // Adding 1 puts the group's own name (-1) in slot 0 and layers 0 to 15 in slots 1 to 16. Zero
    // can mean "not given yet" because lines are counted from 1.
    int& seen = givenOn[group][layer + 1];
    if (seen != 0) {
      const Text groupDigit(1, static_cast<char16_t>(kHexDigits[group])), firstLine = FromUtf8(std::to_string(seen));
      if (layer < 0) return fail(rec.Line, TTextId::CsvDuplicateGroup, {groupDigit, firstLine});
      return fail(rec.Line, TTextId::CsvDuplicateLayer,
                  {groupDigit, Text(1, static_cast<char16_t>(kHexDigits[layer])), firstLine});
    }
    seen = rec.Line;
    // Quoting lets a line break through the splitter, so names are checked for it here.
    if (HasControlChar(rec.Fields[2])) return fail(rec.Line, TTextId::CsvControlInName);
    names.Entries.push_back(TNameEntry{group, layer, FromUtf8(rec.Fields[2]), rec.Line});
  }
  return true;
}

bool ReadSmallTextFile(std::u16string_view path, std::size_t limit, std::string& text, TNamesCsvError& error) {
  switch (ReadFileUpTo(path, limit, text)) {
    case TFileRead::Whole: return true;
    case TFileRead::Cut:
      error = TNamesCsvError(0, TTextId::CsvTooLarge, {FromUtf8(std::to_string(limit))});
      text.clear();
      return false;
    case TFileRead::Failed: break;
  }
  error = TNamesCsvError(0, TTextId::CsvCannotRead);
  return false;
}

bool ReadNamesCsvFile(std::u16string_view path, TNamesCsv& names, TNamesCsvError& error) {
  // Cleared here as well, because a file that cannot be read never reaches ReadNamesCsv.
  names.Entries.clear();
  names.Info = {};
  std::string text;
  if (!ReadSmallTextFile(path, kNamesCsvReadLimit, text, error)) return false;
  return ReadNamesCsv(text, names, error);
}

bool WriteNamesCsvFile(std::u16string_view path, const TConvertSettings& settings, const TNamesCsvInfo& info,
                       TNamesCsvForm form) {
  return WriteFileAtomically(path, NamesCsvText(settings, info, form));
}

void ApplyNamesCsv(const TNamesCsv& names, TConvertSettings& settings) {
  // Emptying both lists first makes unlisted names empty and brings the lists to full size, so the
  // assignments below stay within them.
  settings.GroupNames.assign(kGroupCount, Text());
  settings.LayerNames.assign(kLayerCount, Text());
  for (const TNameEntry& e : names.Entries) {
    // ReadNamesCsv produces no such entry, but a list put together elsewhere might; it is skipped
    // instead of indexing outside the lists.
    if (e.Group < 0 || e.Group >= kGroupCount || e.Layer < -1 || e.Layer >= 16) continue;
    if (e.Layer < 0)
      settings.GroupNames[e.Group] = e.Name;
    else
      settings.LayerNames[e.Group * 16 + e.Layer] = e.Name;
  }
}

}  // namespace veltrano
