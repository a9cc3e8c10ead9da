#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>

#include "JwwDrawingBytes.h"
#include "JwcFileBuilder.h"
#include "PostedCalls.h"
#include "TestKit.h"
#include "desktop/BatchReportModel.h"
#include "desktop/Form1Model.h"
#include "jww/JwwUnit.h"
#include "text/ProgramTexts.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

// A window that records what the model asks of it. Calls posted from the model's threads
// wait in a queue until the test runs them, as a window's event loop would.
class TFakeView : public IForm1View, public TPostedCalls {
 public:
  void ShowMessage(const Text& m) override {
    messages.push_back(m);
    // The message is recorded before the hook runs, so a hook that looks at messages finds this
    // one in it.
    if (onMessage) onMessage(m);
  }
  void ShowErrorBeep(const Text& m) override { errors.push_back(m); }
  bool AskYesNo(const Text& q) override {
    questions.push_back(q);
    if (onQuestion) onQuestion();
    // A question that the test did not prepare an answer for is a failure, and the answer given is
    // no. Tests that expect no question rely on this as well as on the empty questions list.
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << ToUtf8(q);
      return false;
    }
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void ShowBatchReport(const TBatchReport& r) override { shownReports.push_back(r); }
  void SetStatusText(const Text& t) override { statuses.push_back(t); }
  void SetReferenceLabel(const Text& t) override { label = t; }
  void OpenFile(const Text& path) override { opened.push_back(path); }
  void FocusDestinationButton() override { ++focus; }
  void RowsAboutToBeReset() override {
    if (onAboutToChange) onAboutToChange();
  }
  void RowsReset() override { ++resets; }
  void RowsAboutToBeAppended(std::size_t count) override {
    if (onAboutToChange) onAboutToChange();
    // RowsAppended is told no count, so the announced one is kept here until the rows are there.
    announced = count;
  }
  void RowsAppended() override {
    // Uses the count from RowsAboutToBeAppended, so the two calls must come as a pair and in that
    // order.
    appended += announced;
    if (onAppended) onAppended(announced);
  }
  void RowsAboutToMove() override {
    if (onAboutToChange) onAboutToChange();
  }
  void RowsMoved(const std::vector<std::size_t>& newPlace) override {
    if (onMoved) onMoved(newPlace);
  }
  void ListingFinished() override { ++listings; }
  void RowsChanged() override { ++rowChanges; }
  void SetBatchControls(const TBatchControls& c) override { controls.push_back(c); }
  void CloseWindow() override { ++closeRequests; }
  void BatchStarted(int files) override { startedWith = files; }
  void BatchProgress(int done, int) override { progress.push_back(done); }
  void BatchFinished(const TBatchReport& r) override {
    report = r;
    ++batches;
  }
  bool ConfirmBatch(const Text& reference, const Text& dest, const std::vector<TBatchItem>& items,
                    const TConvertSettings&) override {
    // Without a hook the answer is yes, so tests that are not about the confirmation go straight
    // on to the batch.
    return onConfirm ? onConfirm(reference, dest, items) : true;
  }
  std::function<bool(const Text&, const Text&, const std::vector<TBatchItem>&)> onConfirm;
  void PostToWindowThread(std::function<void()> call) override { Post(std::move(call)); }

  std::vector<Text> messages, errors, statuses, opened, questions;
  std::deque<bool> answers;
  std::function<void()> onQuestion;
  std::vector<TBatchReport> shownReports;
  Text label;
  // startedWith begins at -1 because 0 is a real value: a batch with nothing selected also starts.
  int focus = 0, resets = 0, listings = 0, rowChanges = 0, batches = 0, startedWith = -1, closeRequests = 0;
  std::vector<TBatchControls> controls;
  std::size_t appended = 0;
  std::vector<int> progress;
  TBatchReport report;
  std::function<void(const Text&)> onMessage;
  // Called before each change of the model's rows, and after an append or a move.
  std::function<void()> onAboutToChange;
  std::function<void(std::size_t)> onAppended;
  std::function<void(const std::vector<std::size_t>&)> onMoved;
  std::size_t announced = 0;
};

TWindowState StateAt(const Text& folder) {
  TWindowState state;
  state.preFolder = folder;
  return state;
}

class Form1 : public ::testing::Test {
 protected:
  Form1() : model(view, probeDocs, convertDocs, root.File(u"work")) {
    MakeFolder(root.File(u"ref"));
    MakeFolder(root.File(u"dest"));
    MakeFolder(root.File(u"work"));
    ResetConversionSettings(settings);
    // One name, so that converting does not first ask whether every name is to be erased.
    settings.GroupNames[15] = u"G15";
  }
  Text Folder(const std::string& name) const { return root.File(FromUtf8(name)); }
  void Put(const std::string& path, const TBytes& bytes) { WriteFileBytes(root.NativeFile(path), bytes); }
  void ListAndWait(const Text& folder) {
    const int before = view.listings;
    model.ListFolder(folder);
    ASSERT_TRUE(view.PumpUntil([&] { return view.listings > before; }));
  }
  std::vector<Text> RowNames() const {
    std::vector<Text> names;
    for (const auto& r : model.Rows) names.push_back(r.Name);
    return names;
  }
  std::size_t RowOf(const Text& name) const {
    for (std::size_t i = 0; i < model.Rows.size(); ++i)
      if (model.Rows[i].Name == name) return i;
    ADD_FAILURE() << "no row " << ToUtf8(name);
    return 0;
  }
  void Convert(const std::vector<Text>& names) {
    std::vector<std::size_t> selection;
    for (const Text& n : names) selection.push_back(RowOf(n));
    const int before = view.batches;
    model.ButtonTClick(selection, settings);
    ASSERT_TRUE(model.BatchRunning());
    ASSERT_TRUE(view.PumpUntil([&] { return view.batches > before; }));
    EXPECT_FALSE(model.BatchRunning());
  }

  // Members are built in this order and destroyed in reverse. The model stands last because its
  // constructor takes the view, both document sets and a path under root: they must exist before
  // it and still be there while it is taken down.
  TTempDir root;
  TFakeView view;
  TJwDocuments probeDocs, convertDocs;
  TConvertSettings settings;
  TForm1Model model;
};

}  // namespace

TEST_F(Form1, FirstStartShowsAnEmptyLabelAndListAndFollowsOnlyNewNonEmptySelections) {
  model.FormShow(TWindowState{});
  EXPECT_EQ(view.label, u"参照フォルダ：");
  EXPECT_TRUE(model.Rows.empty());
  EXPECT_FALSE(model.Listing());
  // Nothing is being searched: the status bar asks for a folder.
  EXPECT_EQ(view.statuses, std::vector<Text>{u"左のフォルダを選択して下さい"});
  // -1 means that no column has been clicked. Sort2 starts at 0, so the first click turns it to 1,
  // which is descending.
  EXPECT_EQ(model.Sort1, -1);
  EXPECT_EQ(model.Sort2, 0);

  Put("ref/a.txt", {1});
  model.Timer1Timer(u"");  // a tree item without a path
  // Still the one status from FormShow: an empty path neither lists nor clears anything.
  EXPECT_EQ(view.statuses.size(), 1u);
  model.Timer1Timer(Folder("ref"));
  EXPECT_EQ(view.label, u"参照フォルダ：" + Folder("ref"));
  EXPECT_EQ(model.preFolder, Folder("ref"));
  ASSERT_TRUE(view.PumpUntil([&] { return view.listings == 1; }));
  EXPECT_EQ(RowNames(), std::vector<Text>{u"a.txt"});
  EXPECT_EQ(view.statuses.back(), u"ファイル検索しました（ファイル数：1）");

  const std::size_t statuses = view.statuses.size();
  model.Timer1Timer(Folder("ref"));  // unchanged: not listed again
  // A listing sets a status, so an unchanged number of statuses shows that none was begun.
  EXPECT_EQ(view.statuses.size(), statuses);
}

TEST_F(Form1, RefreshListsTheFolderAgainWithTheFilesAddedAndRemovedSince) {
  model.RefreshListing();  // no folder chosen yet: nothing to list
  EXPECT_TRUE(view.statuses.empty());
  Put("ref/a.txt", {1});
  model.Timer1Timer(Folder("ref"));
  ASSERT_TRUE(view.PumpUntil([&] { return view.listings == 1; }));
  Put("ref/b.txt", {2});
  // One file is added and another removed before the refresh, so a list that was only extended
  // would show up as wrong.
  RemoveFile(Folder("ref/a.txt"));
  model.RefreshListing();
  ASSERT_TRUE(view.PumpUntil([&] { return view.listings == 2; }));
  EXPECT_EQ(RowNames(), std::vector<Text>{u"b.txt"});
  EXPECT_EQ(model.preFolder, Folder("ref"));
}

TEST_F(Form1, AFirstStartListsTheFirstStartFolderAndASavedFolderWinsOverIt) {
  Put("ref/a.txt", {1});
  // The second argument counts only because the saved state names no folder; further down, a state
  // that has one wins over it.
  model.FormShow(TWindowState{}, Folder("ref"));  // home, at a first start
  EXPECT_EQ(model.preFolder, Folder("ref"));
  EXPECT_EQ(view.label, u"参照フォルダ：" + Folder("ref"));
  ASSERT_TRUE(view.PumpUntil([&] { return view.listings == 1; }));
  EXPECT_EQ(RowNames(), std::vector<Text>{u"a.txt"});
  // A folder taken as the first start's default is saved like one the user chose.
  TWindowState saved;
  model.SaveState(saved);
  EXPECT_EQ(saved.preFolder, Folder("ref"));
  const std::size_t statuses = view.statuses.size();
  model.Timer1Timer(Folder("ref"));  // the tree shows home selected: not listed again
  EXPECT_EQ(view.statuses.size(), statuses);

  model.FormShow(StateAt(Folder("dest")), Folder("ref"));
  EXPECT_EQ(model.preFolder, Folder("dest"));
  EXPECT_EQ(view.label, u"参照フォルダ：" + Folder("dest"));
}

TEST_F(Form1, FiltersProbeDrawingsAndLeaveOtherFilesBlank) {
  Put("ref/A.JWW", SmallDrawing(600));
  Put("ref/note.txt", TBytes(10, 'a'));
  Put("ref/B.jw$", SmallDrawing(420));
  // Has the extension of a drawing but not the content. The filters go by the name and keep it,
  // while the version comes from reading the file and stays blank.
  Put("ref/fake.jww", TBytes(40, 'x'));
  Put("ref/C.jwc", JwcDrawingOfEveryKind().Build());
  model.FormShow(StateAt(Folder("ref")));
  ASSERT_TRUE(view.PumpUntil([&] { return view.listings == 1; }));

  struct Case {
    int filter;
    std::vector<Text> names;  // sorted
  };
  // Filter 1 takes the drawings of every kind here, 2 only .jww and 4 only .jwc, whatever the
  // letter case, while 3 and 5 match nothing in this folder. -1, a combo box with nothing
  // selected, lists everything as 0 does.
  const Case cases[] = {
      {0, {u"A.JWW", u"B.jw$", u"C.jwc", u"fake.jww", u"note.txt"}},
      {1, {u"A.JWW", u"B.jw$", u"C.jwc", u"fake.jww"}},
      {2, {u"A.JWW", u"fake.jww"}},
      {3, {}},
      {4, {u"C.jwc"}},
      {5, {}},
      {-1, {u"A.JWW", u"B.jw$", u"C.jwc", u"fake.jww", u"note.txt"}},
  };
  for (const Case& c : cases) {
    const int before = view.listings;
    model.ComboBox1Select(c.filter);
    ASSERT_TRUE(view.PumpUntil([&] { return view.listings > before; }));
    // Sorted on a copy, because this test is about which files are listed and the order of the
    // rows may differ by platform.
    auto names = RowNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << "filter " << c.filter;
    EXPECT_EQ(view.statuses.back(), u"ファイル検索しました（ファイル数：" + IntToText(static_cast<int>(c.names.size())) + u"）");
  }

  model.ComboBox1Select(0);
  ASSERT_TRUE(view.PumpUntil([&] { return !model.Listing(); }));
  const TFileRow& a = model.Rows[RowOf(u"A.JWW")];
  // The type column is in lower case although the file is named A.JWW.
  EXPECT_EQ(a.Type, u".jww");
  EXPECT_EQ(a.Version, u"600");
  EXPECT_EQ(model.Rows[RowOf(u"B.jw$")].Version, u"420");
  EXPECT_EQ(model.Rows[RowOf(u"C.jwc")].Version, u"DOS");
  for (const Text name : {u"note.txt", u"fake.jww"}) {
    EXPECT_EQ(model.Rows[RowOf(name)].Version, u"") << ToUtf8(name);
    EXPECT_EQ(model.Rows[RowOf(name)].Memo, u"") << ToUtf8(name);
  }
}

TEST_F(Form1, RealDrawingsAndFiguresShowTheirVersions) {
  VELTRANO_REQUIRE_CORPUS();
  for (const char* name : {"sample.jww", "S12.jws"}) Put(std::string("ref/") + name, ReadFileBytes(CorpusFile(name)));
  model.FormShow(StateAt(Folder("ref")));
  ASSERT_TRUE(view.PumpUntil([&] { return view.listings == 1; }));
  ASSERT_EQ(model.Rows.size(), 2u);
  for (const auto& row : model.Rows) EXPECT_FALSE(row.Version.empty()) << ToUtf8(row.Name);
}

TEST_F(Form1, ANewFolderAbandonsTheListingUnderWay) {
  // Enough files that the listing of "ref" is real work to abandon. Nothing is pumped between the
  // two folder choices, so whatever that listing has posted is still in the queue and must be
  // ignored when its turn comes.
  for (int i = 0; i < 300; ++i) Put("ref/f" + std::to_string(i) + ".jww", TBytes(64, 'x'));
  MakeFolder(root.File(u"other"));
  Put("other/only.txt", {1});
  model.FormShow(StateAt(Folder("ref")));
  model.Timer1Timer(Folder("other"));  // before any row of "ref" reached the window
  // The abandoned listing announces no end of its own: the first end to arrive has to be that of
  // "other", as the rows below confirm.
  ASSERT_TRUE(view.PumpUntil([&] { return view.listings == 1; }));
  EXPECT_EQ(RowNames(), std::vector<Text>{u"only.txt"});
  EXPECT_EQ(view.statuses.back(), u"ファイル検索しました（ファイル数：1）");
}

TEST_F(Form1, AMissingFolderLeavesAnEmptyListAndSaysSo) {
  Put("ref/a.txt", {1});
  ListAndWait(Folder("ref"));
  ASSERT_EQ(model.Rows.size(), 1u);
  // A folder that does not exist is answered within the call: the rows are gone and Listing is
  // false before anything is pumped.
  model.ListFolder(Folder("gone"));
  EXPECT_TRUE(model.Rows.empty());
  EXPECT_FALSE(model.Listing());
  EXPECT_EQ(view.statuses.back(), u"参照フォルダが存在しません。");
}

TEST_F(Form1, HeaderClicksFlipTheDirectionWhicheverColumn) {
  TFileRow r;
  // The sizes are chosen so that text order and value order differ. Descending as text they would
  // be 900, 80, 12000; by value they are 12000, 900, 80.
  for (const auto& [name, size] : {std::pair{u"b.jww", u"900"}, {u"A.jww", u"12000"}, {u"c.jww", u"80"}}) {
    r.Name = name;
    r.Size = size;
    model.Rows.push_back(r);
  }
  struct Case {
    int column;
    std::vector<Text> names;
  };
  // One direction flag serves all columns and flips at each click, so the first click on the name
  // column is descending only because two clicks came before it. Had there been one, it would be
  // ascending.
  const Case clicks[] = {
      {4, {u"A.jww", u"b.jww", u"c.jww"}},  // first click: descending, sizes by value
      {4, {u"c.jww", u"b.jww", u"A.jww"}},  // ascending
      {0, {u"c.jww", u"b.jww", u"A.jww"}},  // descending by name
      {0, {u"A.jww", u"b.jww", u"c.jww"}},  // ascending, letters without case
  };
  int step = 0;
  for (const Case& c : clicks) {
    model.ListView1ColumnClick(c.column);
    EXPECT_EQ(model.Sort1, c.column);
    // Odd clicks leave the flag at 1, descending, and even clicks at 0, ascending.
    EXPECT_EQ(model.Sort2, ++step % 2);
    EXPECT_EQ(RowNames(), c.names) << "click " << step;
  }
  EXPECT_EQ(view.resets, 4);
}

// The "設定" column by value: counts in numeric order (up to 272, every group and layer
// name), the word for a drawing that conforms after every count, and empty cells (names
// that cannot be read, files that are no drawing) before all, in either language's word.
TEST_F(Form1, TheCheckColumnSortsCountsByValueWithEmptyCellsFirstAndTheConformingWordLast) {
  for (const TLanguage language : {TLanguage::Japanese, TLanguage::English}) {
    const Text conforms = ProgramText(TTextId::CheckConforms, language);  // "一致", "Match"
    const std::vector<std::pair<Text, Text>> listed = {
        {u"a.jww", u"10"},  {u"b.jww", conforms}, {u"c.txt", u""},   {u"d.jww", u"9"},   {u"e.jwc", u"100"},
        {u"f.jww", u"1"},   {u"g.jww", u"272"},   {u"h.jww", u"99"}, {u"i.jww", conforms}, {u"j.jww", u""},
        {u"k.jww", u"2"},   {u"l.jww", u"20"}};
    model.Rows.clear();
    for (const auto& [name, check] : listed) {
      TFileRow r;
      r.Name = name;
      r.Check = check;
      model.Rows.push_back(r);
    }
    // Equal cells keep the order they had: the same in both directions.
    const std::vector<Text> ascending = {u"c.txt", u"j.jww", u"f.jww", u"k.jww", u"d.jww", u"a.jww",
                                         u"l.jww", u"h.jww", u"e.jwc", u"g.jww", u"b.jww", u"i.jww"};
    const std::vector<Text> descending = {u"b.jww", u"i.jww", u"g.jww", u"e.jwc", u"h.jww", u"l.jww",
                                          u"a.jww", u"d.jww", u"k.jww", u"f.jww", u"c.txt", u"j.jww"};
    model.ListView1ColumnClick(ColCheck);
    ASSERT_EQ(model.SortIndicator(), (TForm1Model::TSortIndicator{ColCheck, true}));
    EXPECT_EQ(RowNames(), descending) << ToUtf8(conforms);
    model.ListView1ColumnClick(ColCheck);
    EXPECT_EQ(RowNames(), ascending) << ToUtf8(conforms);
    model.ListView1ColumnClick(ColCheck);  // from the ascending order back
    EXPECT_EQ(RowNames(), descending) << ToUtf8(conforms);
    model.ListView1ColumnClick(ColName);  // leaves the next click on the column descending again
  }
}

// The header's arrow: shown from the first click with the direction the rows have, gone
// once a new folder or filter gives rows in the listing's order (the toggle goes on).
TEST_F(Form1, TheSortArrowShowsExactlyWhileTheRowsAreSortedByAHeader) {
  using TSort = TForm1Model::TSortIndicator;
  Put("ref/a.txt", {1});
  Put("ref/b.txt", {1, 2});
  ListAndWait(Folder("ref"));
  EXPECT_EQ(model.SortIndicator(), TSort{});
  model.ListView1ColumnClick(4);
  // The second value is true for descending: b.txt has two bytes and comes before a.txt with one.
  EXPECT_EQ(model.SortIndicator(), (TSort{4, true}));
  EXPECT_EQ(RowNames(), (std::vector<Text>{u"b.txt", u"a.txt"}));
  model.ListView1ColumnClick(0);
  EXPECT_EQ(model.SortIndicator(), (TSort{0, false}));
  model.ListView1ColumnClick(-1);  // a click beside the columns changes nothing
  EXPECT_EQ(model.SortIndicator(), (TSort{0, false}));

  // Collects the indicator as it is at the moment the view is told of a change. A view that
  // redraws its header on that notice would keep a stale arrow if the model cleared it afterwards.
  std::vector<TSort> seenAtReset;
  view.onAboutToChange = [&] { seenAtReset.push_back(model.SortIndicator()); };
  model.ComboBox1Select(0);
  EXPECT_EQ(model.SortIndicator(), TSort{}) << "a view reading it at the reset must see it gone";
  ASSERT_FALSE(seenAtReset.empty());
  EXPECT_EQ(seenAtReset.front(), TSort{});
  ASSERT_TRUE(view.PumpUntil([&] { return !model.Listing(); }));
  // Descending again, because the flag was left at ascending by the click on column 0. Neither the
  // click beside the columns nor the new listing has flipped it.
  model.ListView1ColumnClick(0);
  EXPECT_EQ(model.SortIndicator(), (TSort{0, true}));
  // The arrow has to be gone as soon as another folder is chosen; the listing is not waited for.
  model.Timer1Timer(Folder("dest"));
  EXPECT_EQ(model.SortIndicator(), TSort{});
}

// Names whose name order is known: numbered, with the case of their letters varying.
std::vector<std::string> NumberedNames(int count) {
  // The four-digit number decides the order, and the changing case tests the comparison: by plain
  // character codes every "F" name would come before every "f" name.
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 3 == 0 ? "F%04d.JWW" : i % 3 == 1 ? "f%04d.jww" : "f%04d.Txt", i);
    names.push_back(name);
  }
  return names;
}

TEST_F(Form1, AListingKeepsItsRowsInNameOrderAsTheyArrive) {
  model.ListInNameOrder = true;  // on Windows too, where the file system's order is kept otherwise
  // Written in reverse, so that neither the writing nor a file system that keeps creation
  // order gives name order by chance; enough files for the rows to come in several chunks.
  std::vector<std::string> names = NumberedNames(600);
  for (const char* name : {"図面.jww", "あ.txt", "_x.jww"}) names.push_back(name);
  for (auto it = names.rbegin(); it != names.rend(); ++it) Put("ref/" + *it, {1});
  // Every notification is applied to a copy of the view's rows, as a view applies it. Before
  // each change the copy must still be the model's rows (the view is told first); after each
  // move it must be the model's rows in name order.
  std::vector<Text> shown;
  int chunks = 0;
  // An ASSERT inside a hook ends only the hook, not the test, but the failure is recorded all the
  // same.
  view.onAboutToChange = [&] { ASSERT_EQ(shown, RowNames()); };
  view.onAppended = [&](std::size_t count) {
    ++chunks;
    ASSERT_EQ(shown.size() + count, model.Rows.size());
    for (std::size_t i = shown.size(); i < model.Rows.size(); ++i) shown.push_back(model.Rows[i].Name);
  };
  // newPlace is indexed by the old position and holds the new one: for rows b, a it is 1, 0. Read
  // the other way round, it would give wrong rows for moves of three or more. at() throws if a new
  // place is outside the list.
  view.onMoved = [&](const std::vector<std::size_t>& newPlace) {
    ASSERT_EQ(newPlace.size(), shown.size());
    std::vector<Text> moved(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) moved.at(newPlace[i]) = shown[i];
    shown = std::move(moved);
    ASSERT_EQ(shown, RowNames());
    ASSERT_TRUE(std::is_sorted(model.Rows.begin(), model.Rows.end(), NameOrderLess));
  };
  ListAndWait(Folder("ref"));
  // 603 files make at least three chunks: 1 row, then 500, then the remaining 102.
  EXPECT_GE(chunks, 3);  // the first row alone, then at most 500 a chunk
  EXPECT_EQ(shown, RowNames());
  std::vector<Text> expected;
  for (const std::string& name : names) expected.push_back(FromUtf8(name));  // numbered, then "_", あ, 図
  // The three names were added as 図面, あ, _x; swapping the first and last of them gives the
  // expected order _x, あ, 図面.
  std::swap(expected[expected.size() - 3], expected[expected.size() - 1]);
  EXPECT_EQ(RowNames(), expected);
  EXPECT_EQ(view.statuses.back(), u"ファイル検索しました（ファイル数：603）");
}

TEST_F(Form1, AHeaderClickDuringAListingEndsTheNameOrderOfThatListingOnly) {
  model.ListInNameOrder = true;
  for (const std::string& name : NumberedNames(300)) Put("ref/" + name, {1});
  model.ListFolder(Folder("ref"));
  // Stops at the first rows and not at the end, so that the click falls into a listing that is
  // still going on.
  ASSERT_TRUE(view.PumpUntil([&] { return !model.Rows.empty(); }));  // the first chunk
  ASSERT_TRUE(model.Listing());
  model.ListView1ColumnClick(ColName);  // descending
  const std::vector<Text> sorted = RowNames();
  ASSERT_TRUE(view.PumpUntil([&] { return !model.Listing(); }));
  // The rows sorted by the click keep their places; later rows are added after them.
  ASSERT_EQ(model.Rows.size(), 300u);
  const std::vector<Text> all = RowNames();
  // Only the part that was there at the click is compared. Rows that came later are put behind it
  // unsorted, so the whole list need not be in descending order.
  EXPECT_EQ(std::vector<Text>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(sorted.size())), sorted);

  // The next listing is in name order again.
  ListAndWait(Folder("ref"));
  EXPECT_TRUE(std::is_sorted(model.Rows.begin(), model.Rows.end(), NameOrderLess));
  // The clicked column is still remembered although the new rows are in name order, so the
  // direction flag goes on from where it was.
  EXPECT_EQ(model.Sort1, ColName);
}

TEST_F(Form1, WithoutNameOrderRowsComeInTheFileSystemsOrder) {
  model.ListInNameOrder = false;  // Windows' own
  for (const std::string& name : NumberedNames(200)) Put("ref/" + name, {1});
  ListAndWait(Folder("ref"));
  std::vector<Text> enumerated;
  // Reads the folder a second time with the free function of the same name. The folder has not
  // changed in between, so both readings are expected in the same order.
  for (const TFileField& field : veltrano::ListFolder(Folder("ref"), u"*")) enumerated.push_back(field.name);
  EXPECT_EQ(RowNames(), enumerated);
}

TEST_F(Form1, DoubleClickCases) {
  Put("ref/a.jww", {1});
  ListAndWait(Folder("ref"));
  struct Case {
    Text preFolder;
    std::vector<std::size_t> selection;
    Text error, message, status, opened;
  };
  const Text path = JoinPath(Folder("ref"), u"a.jww");
  const Case cases[] = {
      {u" \u3000", {0}, u"参照フォルダを指定して下さい。", u"", u"参照フォルダを指定して下さい。", u""},
      {Folder("gone"), {0}, u"", u"参照フォルダが存在しません。", u"参照フォルダが存在しません。", u""},
      {Folder("ref"), {}, u"", u"ファイルを指示して下さい。", u"ファイルを指示して下さい。", u""},
      {Folder("ref"), {0}, u"", u"", u"ファイル「" + path + u"」", path},
  };
  for (const Case& c : cases) {
    view.errors.clear();
    view.messages.clear();
    view.opened.clear();
    // Set directly, without a new listing, so the row of "ref" stays in the list while the folder
    // is blank or gone. The checks must therefore look at the folder and not at the rows.
    model.preFolder = c.preFolder;
    model.ListView1DblClick(c.selection);
    EXPECT_EQ(view.errors, c.error.empty() ? std::vector<Text>{} : std::vector<Text>{c.error});
    EXPECT_EQ(view.messages, c.message.empty() ? std::vector<Text>{} : std::vector<Text>{c.message});
    EXPECT_EQ(view.statuses.back(), c.status);
    EXPECT_EQ(view.opened, c.opened.empty() ? std::vector<Text>{} : std::vector<Text>{c.opened});
  }
  // A row without a name: the status only.
  model.Rows[0].Name.clear();
  view.messages.clear();
  model.ListView1DblClick({0});
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(view.statuses.back(), u"ファイルを指示して下さい。");
}

TEST_F(Form1, ConvertRefusesABadDestinationWithoutStartingABatch) {
  Put("ref/a.jww", SmallDrawing(600));
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  // Tried in turn on one model, so a refusal must leave nothing behind that would let the next bad
  // destination through.
  for (const auto& [dest, message] : {std::pair<Text, Text>{u"", u"保存先フォルダを指示して下さい。"},
                                      {Folder("nowhere"), u"保存先フォルダが存在しません。"},
                                      {Folder("ref"), u"保存先フォルダは参照フォルダと同じにしないで下さい。"}}) {
    view.messages.clear();
    model.Edit1 = dest;
    model.ButtonTClick({0}, settings);
    EXPECT_EQ(view.messages, std::vector<Text>{message});
    EXPECT_FALSE(model.BatchRunning());
    EXPECT_EQ(view.startedWith, -1);
  }
  // One for each refusal: the focus goes to the button with which the destination can be put
  // right.
  EXPECT_EQ(view.focus, 3);
}

TEST_F(Form1, ConvertSaysAtOnceThatItStartsAndRunsOffTheWindowThread) {
  Put("ref/a.jww", SmallDrawing(600));
  Put("dest/a.jww", {9, 9, 9});
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  model.BrowseForFolder1Accept(Folder("dest"));
  settings.GroupNames[0] = u"壁";
  model.ButtonTClick({0}, settings);
  // Before the batch's thread has looked at any file.
  EXPECT_EQ(view.statuses.back(), u"変換を開始しています（選択したファイル数：1）…");
  EXPECT_TRUE(model.BatchRunning());
  ASSERT_TRUE(view.PumpUntil([&] { return view.batches == 1; }));
  EXPECT_EQ(view.startedWith, 1);
  EXPECT_EQ(view.progress, std::vector<int>{1});
  // The file it replaced is counted: it went to .BAK.
  EXPECT_EQ(view.statuses.back(), u"1個のファイルを変換しました。置き換えた1個のファイルは.BAKに残しました。");
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.shownReports.empty()) << "all converted without warnings: the status bar says it all";
  EXPECT_EQ(ReadFileBytes(root.NativeFile("dest/a.BAK")), (TBytes{9, 9, 9}));
  TJwwData out;
  ASSERT_TRUE(out.FileIn(root.File(u"dest/a.jww")));
  EXPECT_EQ(out.EntLgrp[0].aStrGLayName, u"壁");
  EXPECT_EQ(ReadFileBytes(root.NativeFile("ref/a.jww")), SmallDrawing(600));

  // Nothing selected: a count of 0, no window.
  Convert({});
  EXPECT_EQ(view.statuses.back(), u"0個のファイルを変換しました。");
  EXPECT_TRUE(view.shownReports.empty());
}

// "変換の確認": the view is asked with the batch's folders and files before anything starts;
// its no starts nothing and writes nothing.
TEST_F(Form1, ConvertAsksTheViewFirstAndItsNoWritesNothing) {
  Put("ref/a.jww", SmallDrawing(600));
  Put("ref/b.jww", SmallDrawing(700));
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  model.BrowseForFolder1Accept(Folder("dest"));
  std::vector<Text> asked;
  view.onConfirm = [&](const Text& reference, const Text& dest, const std::vector<TBatchItem>& items) {
    EXPECT_EQ(reference, Folder("ref"));
    EXPECT_EQ(dest, Folder("dest"));
    for (const TBatchItem& item : items) asked.push_back(item.Name);
    // The question has to come before the batch is marked as running, so that a no leaves nothing
    // to undo.
    EXPECT_FALSE(model.BatchRunning());
    return false;
  };
  // The one selected row is looked up by name, so the item the view is asked about shows that row
  // numbers are turned into the right files.
  model.ButtonTClick({RowOf(u"b.jww")}, settings);
  EXPECT_EQ(asked, std::vector<Text>{u"b.jww"});
  EXPECT_FALSE(model.BatchRunning());
  EXPECT_EQ(view.statuses.back(), u"変換を取り消しました。");
  // Runs whatever has been posted so far, so that the zero below is not just a batch end still
  // waiting in the queue.
  view.Drain();
  EXPECT_EQ(view.batches, 0);
  EXPECT_TRUE(FolderEntries(root.NativeFile("dest")).empty());

  view.onConfirm = [&](const Text&, const Text&, const std::vector<TBatchItem>&) { return true; };
  Convert({u"b.jww"});
  EXPECT_EQ(view.report.FailedCount(), 0);
  EXPECT_TRUE(IsFile(Folder("dest/b.jww")));
}

// Names that are all empty (a first start) would erase every name of the selected drawings:
// "変換" asks first; "いいえ" writes nothing and shows no confirmation. Keep-empty erases nothing
// and asks nothing.
TEST_F(Form1, ConvertAsksBeforeErasingEveryName) {
  Put("ref/a.jww", SmallDrawing(600));
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  model.BrowseForFolder1Accept(Folder("dest"));
  int confirms = 0;
  view.onConfirm = [&](const Text&, const Text&, const std::vector<TBatchItem>&) {
    ++confirms;
    return true;
  };
  const TConvertSettings empty;
  const Text question = ProgramText(TTextId::ConvertErasesEveryName);

  view.answers.push_back(false);
  model.ButtonTClick({RowOf(u"a.jww")}, empty);
  EXPECT_EQ(view.questions, std::vector<Text>{question});
  EXPECT_FALSE(model.BatchRunning());
  EXPECT_EQ(confirms, 0);
  EXPECT_EQ(view.statuses.back(), u"変換を取り消しました。");
  view.Drain();
  EXPECT_TRUE(FolderEntries(root.NativeFile("dest")).empty());

  view.answers.push_back(true);
  model.ButtonTClick({RowOf(u"a.jww")}, empty);
  ASSERT_TRUE(view.PumpUntil([&] { return view.batches == 1; }));
  EXPECT_EQ(confirms, 1);
  TJwwData written;
  ASSERT_TRUE(written.FileIn(Folder("dest/a.jww")));
  EXPECT_EQ(written.EntLgrp[0].aStrGLayName, u"");

  model.NamePlan.KeepEmpty = true;
  model.ButtonTClick({RowOf(u"a.jww")}, empty);
  ASSERT_TRUE(view.PumpUntil([&] { return view.batches == 2; }));
  EXPECT_EQ(view.questions.size(), 2u);
  ASSERT_TRUE(written.FileIn(Folder("dest/a.jww")));
  EXPECT_EQ(written.EntLgrp[0].aStrGLayName, u"G0") << "kept from the source";
}

// A folder of figure files, other files, a damaged drawing and names that must be cut: no
// box until the one report, which holds all of it.
TEST_F(Form1, AMixedFolderNeedsNoClickUntilTheOneReport) {
  std::vector<Text> names;
  for (int i = 0; i < 120; ++i) {
    // Odd numbers become .jws and even ones .JWK, 60 of each and in different letter case. With
    // old.BAK and memo.txt they make the 122 unsupported files expected below.
    const std::string name = "fig" + std::to_string(i) + (i % 2 ? ".jws" : ".JWK");
    Put("ref/" + name, {1, 2});
    names.push_back(FromUtf8(name));
  }
  for (const char* name : {"old.BAK", "memo.txt"}) {
    Put(std::string("ref/") + name, {1});
    names.push_back(FromUtf8(name));
  }
  Put("ref/a.jww", SmallDrawing(600));
  Put("ref/plan.jwc", JwcDrawingOfEveryKind().Build());
  Put("ref/broken.jww", TBytes(64, 'x'));
  for (const Text name : {u"a.jww", u"plan.jwc", u"broken.jww"}) names.push_back(name);
  // Each of the six characters takes two units, so the JWC limit of 8 keeps the first four, 通り芯補.
  // Index 1 is layer 1 of group 0, shown as "0-1". The name fits into the JWW, which is why only
  // one warning is counted.
  settings.LayerNames[1] = u"通り芯補助線";  // 12 half-width units: cut for JWC only
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  model.Edit1 = Folder("dest");
  Convert(names);
  EXPECT_TRUE(view.messages.empty());
  // A single report even though skipped files, a failure and a warning all occur; each of them
  // alone would have called for one.
  ASSERT_EQ(view.shownReports.size(), 1u);
  const TBatchReport& report = view.shownReports[0];
  EXPECT_EQ(report.Converted, 2);
  EXPECT_EQ(report.UnsupportedCount(), 122);
  EXPECT_EQ(report.FailedCount(), 1);
  // Built from the very report the view was given, so this also checks that it holds all that the
  // window needs for its rows.
  const TBatchReportModel shown(report);
  EXPECT_EQ(shown.Summary, u"変換：2　対象外：122　失敗：1　未変換：0　警告：1");
  bool cutListed = false;
  for (const TReportRow& row : shown.Rows)
    cutListed |= row.Kind == TReportRowKind::Warning && row.File == u"plan.jwc" &&
                 row.Detail == u"レイヤ 0-1：形式の上限の半角8文字分に切ります：\"通り芯補助線\" -> \"通り芯補\"";
  EXPECT_TRUE(cutListed);
  EXPECT_EQ(view.statuses.back(), u"2個のファイルを変換しました。");
}

TEST_F(Form1, CancelStopsAfterTheCurrentFileAndReportsTheRestAsNotConverted) {
  for (int i = 0; i < 8; ++i) Put("ref/f" + std::to_string(i) + ".jww", SmallDrawing(600));
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  model.Edit1 = Folder("dest");
  std::vector<std::size_t> all(model.Rows.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  model.ButtonTClick(all, settings);
  // The batch may already have begun its first file by now, so zero or one converted file is
  // right, and the checks below allow both.
  model.CancelBatch();  // at most the file under way is finished
  // The button is disabled within the call, before the batch has ended, so a second press cannot
  // be made.
  EXPECT_FALSE(view.controls.back().CancelEnabled);
  ASSERT_TRUE(view.PumpUntil([&] { return view.batches == 1; }));
  EXPECT_LE(view.report.Converted, 1);
  // Each file is either converted or listed as not reached; none may drop out of the report when
  // the batch stops.
  EXPECT_EQ(view.report.Converted + view.report.NotReachedCount(), 8);
  EXPECT_TRUE(view.report.Stopped);
  EXPECT_TRUE(view.messages.empty());
  ASSERT_EQ(view.shownReports.size(), 1u);
  EXPECT_EQ(ReasonText(view.shownReports[0].Files.back().Reason), u"変換を中止したため、変換しませんでした。");
  // The destination holds one file for each converted one, so a cancelled batch leaves no
  // half-made or temporary file there.
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")).size(), static_cast<std::size_t>(view.report.Converted));
}

TEST_F(Form1, ShutdownDuringABatchFinishesTheCurrentFileAndShowsNoMoreBoxes) {
  for (int i = 0; i < 20; ++i) Put("ref/f" + std::to_string(i) + ".jww", SmallDrawing(700));
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  model.Edit1 = Folder("dest");
  std::vector<std::size_t> all(model.Rows.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  model.ButtonTClick(all, settings);
  // Called with the batch's posted calls still in the queue. They run in the drain that follows
  // and must then show neither a message nor a report.
  model.Shutdown();  // returns once the batch thread has ended
  view.Drain();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.shownReports.empty());
  // Every file written is whole: none was cut off part way.
  for (const std::string& name : FolderEntries(root.NativeFile("dest"))) {
    // Reading the drawing back is the test for wholeness. How many files there are depends on
    // timing and is not checked; none at all is a valid result.
    TJwwData d;
    EXPECT_TRUE(d.FileIn(root.File(FromUtf8("dest/" + name)))) << name;
  }
}

// Adds a batch long enough to be closed in the middle, and a check of what it wrote. Each test
// here starts the batch itself, because one of them first looks at closing without any.
class Form1Closing : public Form1 {
 protected:
  void StartBatch(int files = 20) {
    for (int i = 0; i < files; ++i) Put("ref/f" + std::to_string(i) + ".jww", SmallDrawing(700));
    // A file that cannot be converted makes sure that a batch that runs to its end has something
    // to report. Without it a missing report could just mean that there was nothing to say.
    Put("ref/b.txt", {1});
    ListAndWait(Folder("ref"));
    model.preFolder = Folder("ref");
    model.Edit1 = Folder("dest");
    std::vector<std::size_t> all(model.Rows.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    // Returns with the batch under way, so the caller can act before any of its posted calls has
    // been run.
    model.ButtonTClick(all, settings);
  }
  void ExpectWholeDrawings() {
    for (const std::string& name : FolderEntries(root.NativeFile("dest"))) {
      TJwwData d;
      EXPECT_TRUE(d.FileIn(root.File(FromUtf8("dest/" + name)))) << name;
    }
  }
};

TEST_F(Form1Closing, YesStopsTheBatchVisiblyAndClosesOnceItHasEnded) {
  EXPECT_TRUE(model.CloseQuery()) << "no batch: the window closes at once, without a question";
  EXPECT_TRUE(view.questions.empty());
  StartBatch();
  // The state of the controls during a batch: inputs locked, progress and an enabled cancel button
  // shown.
  const TBatchControls running{.InputsEnabled = false, .ProgressShown = true, .CancelShown = true, .CancelEnabled = true};
  ASSERT_FALSE(view.controls.empty());
  EXPECT_EQ(view.controls.back(), running);
  // The folder following rests during a batch.
  model.Timer1Timer(Folder("dest"));
  EXPECT_EQ(model.preFolder, Folder("ref"));

  view.answers = {true};
  // False tells the window to stay open for now. The model remembers the wish to close and calls
  // CloseWindow itself once the batch has ended.
  EXPECT_FALSE(model.CloseQuery()) << "the batch stops first";
  EXPECT_EQ(view.questions, std::vector<Text>{u"変換中です。中止しますか？"});
  EXPECT_EQ(view.statuses.back(), u"変換を中止しています…") << "shown while the window waits, not after";
  EXPECT_FALSE(view.controls.back().CancelEnabled);
  // No second answer is prepared, so another question would fail inside AskYesNo as well as in the
  // count below.
  EXPECT_FALSE(model.CloseQuery()) << "asking again changes nothing and asks nothing";
  EXPECT_EQ(view.questions.size(), 1u);
  ASSERT_TRUE(view.PumpUntil([&] { return view.closeRequests > 0; }));
  EXPECT_EQ(view.closeRequests, 1);
  EXPECT_FALSE(model.BatchRunning());
  EXPECT_EQ(view.controls.back(), TBatchControls{}) << "the window is usable again until it closes";
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.shownReports.empty()) << "no report for a window that closes";
  // With the batch over, the window's own close after CloseWindow must pass without a question, or
  // it could never close.
  EXPECT_TRUE(model.CloseQuery());
  model.Shutdown();
  ExpectWholeDrawings();
}

TEST_F(Form1Closing, NoLetsTheBatchGoOnToItsReport) {
  StartBatch();
  view.answers = {false};
  EXPECT_FALSE(model.CloseQuery());
  EXPECT_EQ(view.questions.size(), 1u);
  EXPECT_TRUE(model.BatchRunning());
  ASSERT_TRUE(view.PumpUntil([&] { return view.batches == 1; }));
  EXPECT_EQ(view.closeRequests, 0);
  // All 20 drawings are converted; b.txt is the 21st selected file and the reason for the report.
  EXPECT_EQ(view.report.Converted, 20) << "not stopped";
  ASSERT_EQ(view.shownReports.size(), 1u) << "b.txt was skipped";
}

// The batch ends while the question is open: its report waits for the answer, and comes
// only if the window stays.
TEST_F(Form1Closing, ABatchThatEndsDuringTheQuestionKeepsItsReportUntilTheAnswer) {
  // "No" goes first, because its round builds the files and the list. The "yes" round uses the
  // same rows, folders and destination again and only has to start another batch.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    view.shownReports.clear();
    if (yes) {
      view.questions.clear();
      model.ButtonTClick({0, 1}, settings);
    } else {
      StartBatch(2);
    }
    // A value no report count can reach here: if the hook never ran, the comparison with 0 would
    // fail instead of passing by accident.
    std::size_t reportsDuringQuestion = 99;
    view.onQuestion = [&] {
      // Pumping inside the question acts like the event loop of an open message box, in which
      // posted calls go on being handled. So the end of the batch reaches the model before the
      // answer does.
      ASSERT_TRUE(view.PumpUntil([&] { return !model.BatchRunning(); }));
      reportsDuringQuestion = view.shownReports.size();
    };
    view.answers = {yes};
    EXPECT_EQ(model.CloseQuery(), yes) << "yes: the batch has ended, the window may close now";
    EXPECT_EQ(reportsDuringQuestion, 0u);
    // Nothing is pumped after CloseQuery, so after a no the held report must be shown before that
    // call returns; after a yes it is dropped.
    EXPECT_EQ(view.shownReports.size(), yes ? 0u : 1u);
    // CloseQuery has given the answer itself, so a request to close on top of it would be one too
    // many.
    EXPECT_EQ(view.closeRequests, 0);
    // The hook refers to a local variable of this round and must not outlive it.
    view.onQuestion = nullptr;
  }
}

TEST_F(Form1Closing, TheSystemsRequestToEndAsksNothing) {
  StartBatch();
  // Closing on the system's request stops the batch as a yes would, but without asking. The
  // answers list is empty, so any question would fail the test.
  EXPECT_FALSE(model.CloseQuery(TForm1Model::TCloseBy::EndRequest));
  EXPECT_TRUE(view.questions.empty());
  EXPECT_EQ(view.statuses.back(), u"変換を中止しています…");
  ASSERT_TRUE(view.PumpUntil([&] { return view.closeRequests > 0; }));
  EXPECT_TRUE(view.shownReports.empty());
  model.Shutdown();
  ExpectWholeDrawings();
}

// Ctrl+A during a listing: the rows that arrive afterwards are selected too, and Convert
// waits for the whole folder instead of taking the part that has arrived.
TEST_F(Form1, SelectAllDuringAListingTakesTheRowsThatArriveAfterwards) {
  for (int i = 0; i < 40; ++i) Put("ref/f" + std::to_string(i) + ".jww", SmallDrawing(600));
  model.FormShow(StateAt(Folder("ref")));
  model.BrowseForFolder1Accept(Folder("dest"));
  ASSERT_TRUE(model.Listing());  // until the window's thread has taken its end: no row has arrived
  model.SelectAll();
  EXPECT_TRUE(model.SelectAllFollows());
  // The selection passed is empty, as no row has arrived yet. It is the earlier SelectAll that
  // makes this mean the whole folder instead of nothing.
  model.ButtonTClick({}, settings);
  EXPECT_TRUE(model.ConvertWaitsForListing());
  EXPECT_FALSE(model.BatchRunning());
  EXPECT_EQ(view.statuses.back(), u"ファイル検索中です。検索が終わり次第、すべてのファイルを変換します");
  // Were the second press taken as another start, the batch would run twice or begin with the
  // empty selection; the count of 40 below excludes the latter.
  model.ButtonTClick({}, settings);  // a second press while waiting adds nothing
  ASSERT_TRUE(view.PumpUntil([&] { return view.batches == 1; }));
  EXPECT_FALSE(model.SelectAllFollows());
  EXPECT_EQ(view.startedWith, 40);
  EXPECT_EQ(view.report.Converted, 40);
  EXPECT_EQ(view.statuses.back(), u"40個のファイルを変換しました。");
}

TEST_F(Form1, SelectAllFollowsOnlyAListingUnderWayUntilTheSelectionChanges) {
  Put("ref/a.jww", SmallDrawing(600));
  ListAndWait(Folder("ref"));
  model.SelectAll();  // everything has arrived: nothing to follow
  // Following is only needed for rows still to come; with the listing finished, the view's own
  // selection already holds them all.
  EXPECT_FALSE(model.SelectAllFollows());

  struct Case {
    const char* what;
    std::function<void()> after;
  };
  const Case cases[] = {
      {"the user changes the selection", [&] { model.SelectionChangedByUser(); }},
      {"another filter is listed", [&] { model.ComboBox1Select(1); }},
  };
  for (const Case& c : cases) {
    // Lists again without pumping, so that SelectAll finds a listing under way in each case.
    model.ListFolder(Folder("ref"));
    model.SelectAll();
    ASSERT_TRUE(model.SelectAllFollows()) << c.what;
    c.after();
    EXPECT_FALSE(model.SelectAllFollows()) << c.what;
    // With the following ended, an empty selection means just that, and the press must not be put
    // off until the listing ends.
    model.ButtonTClick({}, settings);
    EXPECT_FALSE(model.ConvertWaitsForListing()) << c.what;
    // Lets everything settle, since the next case starts on the same model.
    ASSERT_TRUE(view.PumpUntil([&] { return !model.Listing() && !model.BatchRunning(); })) << c.what;
  }
}

// The window's batch follows keep-empty and the rules; rules whose file cannot be read stop it.
TEST_F(Form1, ConvertFollowsTheWindowsNamePlan) {
  Put("ref/a.jww", SmallDrawing(600));
  ListAndWait(Folder("ref"));
  model.preFolder = Folder("ref");
  model.Edit1 = Folder("dest");
  TJwwData source;
  ASSERT_TRUE(source.FileIn(root.File(u"ref/a.jww")));
  // All names are empty apart from group 1. Without KeepEmpty these empty names would be changes
  // to the drawing; with it they leave the drawing's own names in place.
  settings.GroupNames.assign(kGroupCount, Text());
  settings.GroupNames[1] = u"D-壁";
  settings.LayerNames.assign(kLayerCount, Text());
  model.NamePlan.KeepEmpty = true;
  // The part matched by the star is carried over, so "D-壁" from the settings is written as "C-壁".
  model.NamePlan.Rules = {{TRuleScope::All, u"D-*", u"C-*"}};

  // Set while everything else is in order, so the refusal can only come from the fault. Its text
  // is shown to the user as it stands.
  model.NamePlanFault = u"読めません";
  model.ButtonTClick({0}, settings);
  EXPECT_FALSE(model.BatchRunning());
  EXPECT_EQ(view.messages, std::vector<Text>{u"読めません"});
  EXPECT_FALSE(IsFile(root.File(u"dest/a.jww")));

  model.NamePlanFault.clear();
  Convert({u"a.jww"});
  TJwwData out;
  ASSERT_TRUE(out.FileIn(root.File(u"dest/a.jww")));
  // The expected result starts from the source's own names and differs in group 1 alone, so one
  // comparison covers both the renamed group and all the kept names.
  TConvertSettings expected = NamesOfDrawing(source);
  expected.GroupNames[1] = u"C-壁";
  const TConvertSettings written = NamesOfDrawing(out);
  EXPECT_EQ(written.GroupNames, expected.GroupNames);
  EXPECT_EQ(written.LayerNames, expected.LayerNames);
}

// The "設定" column: filled behind the rows for drawings only, "一致" or the count of names a
// conversion would change, and checked again when the names change.
TEST_F(Form1, TheSettingsColumnFollowsTheNamesBehindTheRows) {
  Put("ref/a.jww", SmallDrawing(600));
  Put("ref/b.jww", SmallDrawing(600));
  Put("ref/plan.jwc", JwcDrawingOfEveryKind().Build());
  Put("ref/memo.txt", {1, 2, 3});
  Put("ref/broken.jww", TBytes(64, 'x'));
  TJwwData source;
  ASSERT_TRUE(source.FileIn(root.File(u"ref/a.jww")));
  // Taken from a.jww itself, so that drawing matches by construction, and b.jww with it because
  // its bytes are the same.
  TConvertSettings names = NamesOfDrawing(source);
  ListAndWait(Folder("ref"));
  for (const TFileRow& row : model.Rows) EXPECT_TRUE(row.Check.empty()) << "no names given yet";

  auto checks = [&] {
    // Keyed by file name, so the checks stay right when the rows are sorted. Built anew at each
    // call, because the answers arrive in the rows one after another.
    std::map<Text, Text> out;
    for (const TFileRow& row : model.Rows) out[row.Name] = row.Check;
    return out;
  };
  model.SetNames(names, {});
  ASSERT_TRUE(view.PumpUntil([&] { return checks()[u"a.jww"] == u"一致"; }));
  EXPECT_EQ(checks()[u"b.jww"], u"一致");
  // 256 is 16 layer groups of 16 layers each, so no group name adds to the count.
  EXPECT_EQ(checks()[u"plan.jwc"], u"256") << "every layer name differs";
  EXPECT_EQ(checks()[u"memo.txt"], u"");
  EXPECT_EQ(checks()[u"broken.jww"], u"") << "names that cannot be read give no answer";
  EXPECT_GT(view.rowChanges, 0);

  // One group renamed, and one more by a rule; with keep-empty an empty name changes nothing.
  names.GroupNames[2] = u"D-新";
  names.LayerNames[5].clear();
  TNamePlan plan;
  plan.KeepEmpty = true;
  plan.Rules = {{TRuleScope::Group, u"D-*", u"C-*"}};
  model.SetNames(names, plan);
  // The count is 1: group 2 is one change, whatever the rule makes of its new name, and the
  // emptied layer name is none because of KeepEmpty.
  ASSERT_TRUE(view.PumpUntil([&] { return checks()[u"a.jww"] == u"1"; }));
  // SetNames also stores the plan in the model, where a later conversion takes it from.
  EXPECT_EQ(model.NamePlan.Rules, plan.Rules);

  // Sorted by the column meanwhile: the answers still find their rows.
  model.ListView1ColumnClick(ColCheck);
  model.SetNames(NamesOfDrawing(source), {});
  ASSERT_TRUE(view.PumpUntil([&] { return checks()[u"b.jww"] == u"一致" && checks()[u"a.jww"] == u"一致"; }));
}

