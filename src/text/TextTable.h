// The shape of a table of texts: one row per id, in the order of the ids, each with its
// Japanese and English text and, where English differs for a count of 1, its singular.
#pragma once

#include <cstddef>
#include <string_view>

namespace veltrano {

enum class TLanguage { Japanese, English };

template <class TId>
struct TTextRow {
  TId Id;
  const char16_t* Japanese;
  const char16_t* English;
  const char16_t* EnglishSingular = nullptr;
};

template <class TId, std::size_t N>
constexpr bool RowsInOrder(const TTextRow<TId> (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(rows[i].Id) != i) return false;
  return true;
}

// The row's text of `id` in `language`; empty for an id outside the table.
template <class TId, std::size_t N>
std::u16string_view TextOfRow(const TTextRow<TId> (&rows)[N], TId id, TLanguage language, bool singular) {
  const auto index = static_cast<std::size_t>(id);
  if (index >= N) return {};
  const TTextRow<TId>& row = rows[index];
  if (language == TLanguage::Japanese) return row.Japanese;
  return singular && row.EnglishSingular != nullptr ? row.EnglishSingular : row.English;
}

}  // namespace veltrano
