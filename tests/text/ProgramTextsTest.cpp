// The table of the program's texts: both languages for every text, with the same arguments.
#include <gtest/gtest.h>

#include <set>

#include "text/ProgramTexts.h"

using namespace veltrano;

namespace {

// Slides a window of three characters over the text, so {1} yields 1, while {10} or a text shorter
// than three characters yields nothing. A multiset keeps repeats: a translation that uses a place
// twice does not equal one that uses it once.
std::multiset<char16_t> Placeholders(std::u16string_view text) {
  std::multiset<char16_t> found;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == u'{' && text[i + 2] == u'}') found.insert(text[i + 1]);
  return found;
}

}  // namespace

TEST(ProgramTexts, EveryTextHasBothLanguagesWithTheSameArguments) {
  // Counts on the ids running without gaps from 0 up to Count, so an id added before Count is
  // tested here with no further change.
  for (int i = 0; i < static_cast<int>(TTextId::Count); ++i) {
    const auto id = static_cast<TTextId>(i);
    const std::u16string_view ja = ProgramTextTemplate(id, TLanguage::Japanese);
    const std::u16string_view en = ProgramTextTemplate(id, TLanguage::English);
    const std::u16string_view one = ProgramTextTemplate(id, TLanguage::English, true);
    ASSERT_FALSE(ja.empty()) << i;
    ASSERT_FALSE(en.empty()) << i;
    EXPECT_EQ(Placeholders(ja), Placeholders(en)) << i;
    // The singular form needs its number as an argument too wherever the plural has a place for
    // it; a written-out "1" would fail.
    EXPECT_EQ(Placeholders(one), Placeholders(en)) << i;
    for (char16_t c : en) EXPECT_LT(c, 0x80) << "English text " << i << " holds a character that is not ASCII";
  }
}

TEST(ProgramTexts, ArgumentsFillTheirPlacesAndCountsPickTheEnglishForm) {
  EXPECT_EQ(ProgramText(TTextId::UnsupportedExtension, TLanguage::Japanese, {u"b.txt", u".txt"}),
            u"このファイル拡張子（種類）の変換には対応していません。\r\nファイル名：b.txt\r\n　　拡張子：.txt");
  EXPECT_EQ(ProgramText(TTextId::Converting, TLanguage::English, {u"a/{2}.jww", u"b"}), u"Converting \"a/{2}.jww\" to \"b\".")
      << "an argument is put in as it is, never read for places";
  // One argument for a text with two places: the second becomes empty instead of showing its
  // braces.
  EXPECT_EQ(ProgramText(TTextId::Converting, TLanguage::English, {u"a"}), u"Converting \"a\" to \"\".");
  EXPECT_EQ(ProgramCountText(TTextId::ConvertedCount, 1), u"1個のファイルを変換しました。");
  EXPECT_EQ(ProgramCountText(TTextId::ConvertedCount, 0, TLanguage::English), u"0 files converted.");
  EXPECT_EQ(ProgramCountText(TTextId::ConvertedCount, 1, TLanguage::English), u"1 file converted.");
  EXPECT_EQ(ProgramCountText(TTextId::ConvertedCount, 12, TLanguage::English), u"12 files converted.");
  EXPECT_EQ(ProgramText(TTextId::Listed, TLanguage::Japanese, {u"3"}), u"ファイル検索しました（ファイル数：3）");
}
