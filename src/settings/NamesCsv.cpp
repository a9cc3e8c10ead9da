#include "settings/NamesCsv.h"

#include <algorithm>
#include <array>

#include "util/BinaryStream.h"

namespace veltrano {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// -1 when `field` is not one hexadecimal digit.
int HexDigit(std::string_view field) {
  if (field.size() != 1) return -1;
  const char c = field[0];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// For messages: the field as given, shortened, with quotes.
std::string Shown(std::string_view field) {
  std::string s(field.substr(0, 20));
  if (field.size() > 20) s += "...";
  return "\"" + s + "\"";
}

void AppendField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendRow(std::string& out, int group, int layer, const std::vector<Text>& list, int index) {
  out += kDigits[group];
  out += ',';
  if (layer >= 0) out += kDigits[layer];
  out += ',';
  if (static_cast<std::size_t>(index) < list.size()) AppendField(out, ToUtf8(list[index]));
  out += "\r\n";
}

struct TRecord {
  int Line = 0;
  std::vector<std::string> Fields;
};

// Splits the text into records; false with `error` set on a quoting fault.
bool SplitRecords(std::string_view text, std::vector<TRecord>& records, TNamesCsvError& error) {
  std::size_t pos = 0;
  int line = 1;
  const std::size_t n = text.size();
  auto fail = [&](int at, std::string message) {
    error.Line = at;
    error.Message = std::move(message);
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
        const int openedOn = line;
        ++pos;
        for (;;) {
          if (pos >= n) return fail(openedOn, "unbalanced quotes: the quoted field opened here is never closed");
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
        if (pos < n && text[pos] != ',' && text[pos] != '\n' &&
            !(text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n'))
          return fail(line, "text after the closing quote of a field (a quote inside a field is written \"\")");
      } else {
        while (pos < n && text[pos] != ',' && text[pos] != '\n') {
          const char c = text[pos];
          if (c == '"') return fail(line, "quote inside an unquoted field (quote the whole field and double the quote)");
          if (c == '\r') {
            if (pos + 1 < n && text[pos + 1] == '\n') break;
            return fail(line, "carriage return inside an unquoted field");
          }
          field += c;
          ++pos;
        }
      }
      record.Fields.push_back(std::move(field));
      if (pos < n && text[pos] == ',') {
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

}  // namespace

std::string TNamesCsvError::ToString() const {
  if (Line <= 0) return Message;
  return "line " + std::to_string(Line) + ": " + Message;
}

std::string NamesCsvText(const TConvertSettings& settings) {
  std::string out = "group,layer,name\r\n";
  for (int g = 0; g < kGroupCount; ++g) {
    AppendRow(out, g, -1, settings.GroupNames, g);
    for (int l = 0; l < 16; ++l) AppendRow(out, g, l, settings.LayerNames, g * 16 + l);
  }
  return out;
}

bool ReadNamesCsv(std::string_view text, TNamesCsv& names, TNamesCsvError& error) {
  names.Entries.clear();
  error = TNamesCsvError();
  auto fail = [&](int line, std::string message) {
    names.Entries.clear();
    error.Line = line;
    error.Message = std::move(message);
    return false;
  };
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const std::size_t bad = FirstInvalidUtf8(text); bad != std::string_view::npos) {
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + bad, '\n'));
    return fail(line, "not valid UTF-8 text (save the file as UTF-8)");
  }

  std::vector<TRecord> records;
  if (!SplitRecords(text, records, error)) return false;
  if (records.empty()) return fail(1, "empty file: the header line group,layer,name is missing");
  const TRecord& header = records.front();
  if (header.Fields != std::vector<std::string>{"group", "layer", "name"})
    return fail(header.Line, "bad header: the first line must be group,layer,name");

  // Line of the row that gave each name so far: [group][0] the group, [group][1 + layer] a layer.
  std::array<std::array<int, 17>, kGroupCount> givenOn{};
  for (std::size_t r = 1; r < records.size(); ++r) {
    const TRecord& rec = records[r];
    if (rec.Fields.size() > 3)
      return fail(rec.Line, "too many fields (" + std::to_string(rec.Fields.size()) +
                                "; expected group,layer,name; quote a name that holds a comma)");
    if (rec.Fields.size() < 3)
      return fail(rec.Line, "too few fields (" + std::to_string(rec.Fields.size()) + "; expected group,layer,name)");
    const int group = HexDigit(rec.Fields[0]);
    if (group < 0) return fail(rec.Line, "bad group digit " + Shown(rec.Fields[0]) + " (expected 0..F)");
    int layer = -1;
    if (!rec.Fields[1].empty()) {
      layer = HexDigit(rec.Fields[1]);
      if (layer < 0) return fail(rec.Line, "bad layer digit " + Shown(rec.Fields[1]) + " (expected 0..F or empty)");
    }
    int& seen = givenOn[group][layer + 1];
    if (seen != 0) {
      std::string what = "group " + std::string(1, kDigits[group]);
      if (layer >= 0) what += " layer " + std::string(1, kDigits[layer]);
      return fail(rec.Line, "duplicate entry for " + what + " (first given on line " + std::to_string(seen) + ")");
    }
    seen = rec.Line;
    names.Entries.push_back(TNameEntry{group, layer, FromUtf8(rec.Fields[2]), rec.Line});
  }
  return true;
}

bool ReadNamesCsvFile(std::u16string_view path, TNamesCsv& names, TNamesCsvError& error) {
  names.Entries.clear();
  std::string text;
  try {
    TFileSource source(path);
    std::array<std::uint8_t, 1 << 16> chunk;
    for (;;) {
      const std::size_t got = source.ReadSome(chunk.data(), chunk.size());
      if (got == 0) break;
      if (text.size() + got > kNamesCsvReadLimit) {
        error = TNamesCsvError{0, "file too large for a names file (over " + std::to_string(kNamesCsvReadLimit) + " bytes)"};
        return false;
      }
      text.append(reinterpret_cast<const char*>(chunk.data()), got);
    }
  } catch (...) {
    error = TNamesCsvError{0, "cannot read the file"};
    return false;
  }
  return ReadNamesCsv(text, names, error);
}

bool WriteNamesCsvFile(std::u16string_view path, const TConvertSettings& settings) {
  try {
    const std::string text = NamesCsvText(settings);
    TAtomicFileSink sink(path);
    sink.WriteAll(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    sink.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

void ApplyNamesCsv(const TNamesCsv& names, TConvertSettings& settings) {
  settings.GroupNames.assign(kGroupCount, Text());
  settings.LayerNames.assign(kLayerCount, Text());
  for (const TNameEntry& e : names.Entries) {
    if (e.Group < 0 || e.Group >= kGroupCount || e.Layer < -1 || e.Layer >= 16) continue;
    if (e.Layer < 0)
      settings.GroupNames[e.Group] = e.Name;
    else
      settings.LayerNames[e.Group * 16 + e.Layer] = e.Name;
  }
}

}  // namespace veltrano
