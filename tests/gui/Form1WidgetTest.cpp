/*
 * Drives the main window by mouse and key events, and reads back what a user would see: list rows,
 * labels, status texts, message boxes and the files written. A test lays down its files first,
 * then calls Open(), then clicks a folder. Listings and conversions go on after the click returns,
 * so tests wait for a row count and then call WaitIdle() before they read final texts. Message
 * boxes, reports and picker answers pass through fixture members such as boxes, reports and
 * pickerAnswer, which are set before the click that needs them. The GuiProgram tests at the end
 * use no window of their own: they start the built program as a process and judge it by its exit
 * and by the files it leaves.
 */
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStandardPaths>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <csignal>

#include "JwwDrawingBytes.h"
#include "GuiFixture.h"
#include "JwcFileBuilder.h"
#include "gui/TplExplorerFolderTree.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::gui;
using namespace veltrano::gui::testing;
using namespace veltrano::testkit;

namespace {

// Reads the model in its current row order, so a result can be compared directly to check sorting.
// A test that cares only about which files are listed sorts the result first.
QStringList Column(QTableView* view, int column) {
  QStringList texts;
  for (int r = 0; r < view->model()->rowCount(); ++r) texts << view->model()->index(r, column).data().toString();
  return texts;
}

// Replaces the selection with the named rows. The ASSERT ends only this helper when a name is not
// listed: the calling test goes on with the rows selected up to then.
void SelectRows(QTableView* view, const QStringList& names) {
  view->clearSelection();
  for (const QString& name : names) {
    const int row = RowNamed(view, name);
    ASSERT_GE(row, 0) << name.toStdString();
    // Select without Clear adds each row to those before it. The Rows flag widens the index in
    // column 0 to the whole row, which selectedRows() needs, since it reports only rows selected
    // in all their columns.
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// Clicks the middle of a column's caption, clear of the edges where a drag would resize the
// column. A section that starts at x 200 and is 100 wide is clicked at x 250; the viewport
// position already allows for sideways scrolling.
void ClickHeader(QTableView* view, int column) {
  QHeaderView* header = view->horizontalHeader();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

TEST_F(GuiTest, AJapaneseFontIsInstalled) {
  // Without one every Japanese text of the windows is drawn as empty boxes.
  const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
  ASSERT_FALSE(families.isEmpty()) << "no font for Japanese: install fonts-noto-cjk";
  // Both characters must come from one family: a font with only the kanji and another with only
  // the katakana do not count together.
  bool covers = false;
  for (const QString& family : families)
    if (QFontMetrics(QFont(family)).inFont(QChar(u'参')) && QFontMetrics(QFont(family)).inFont(QChar(u'ル'))) covers = true;
  EXPECT_TRUE(covers) << "no installed font draws 参 and ル";
}

TEST_F(GuiTest, FirstStartOpensAtTheDefaultsAndFollowsTheTree) {
  MakeFolder("ref");
  WriteFileBytes(Native("ref/a.txt"), {1});
  Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Veltrano Ver.1.10"));
  EXPECT_EQ(form->pos(), QPoint(64, 64));
  EXPECT_EQ(form->size(), QSize(600, 520));
  EXPECT_EQ(form->Panel1->width(), 200);
  // Every column shows at once, even when a scroll bar takes its place beside them.
  int columns = 0;
  for (int c = 0; c < kFileColumnCount; ++c) {
    EXPECT_GE(form->ListView1->columnWidth(c), 30) << "column " << c;
    columns += form->ListView1->columnWidth(c);
  }
  // The room for a scroll bar is taken off by hand, because the list is still empty here and shows
  // none.
  EXPECT_LE(columns, form->ListView1->viewport()->width() - form->ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("参照フォルダ：") + Q(Home()));  // an empty home
  EXPECT_EQ(form->ListView1->model()->rowCount(), 0);
  EXPECT_EQ(Status(), QStringLiteral("ファイル検索しました（ファイル数：0）"));
  EXPECT_EQ(form->plExplorerFolderTree1->SelectFolder(), u"");

  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  // Rows can appear before the listing has ended, so the row count alone is not enough: WaitIdle()
  // lets the closing status text arrive before it is compared.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() == 1; }, 5000));
  WaitIdle();
  EXPECT_EQ(form->Label1->text(), QStringLiteral("参照フォルダ：") + Q(Folder("ref")));
  EXPECT_EQ(Status(), QStringLiteral("ファイル検索しました（ファイル数：1）"));
}

TEST_F(GuiTest, AFirstStartShowsTheUsersPlacesWithHomeSelectedAndListed) {
  for (const char* folder : {".config", "デスクトップ", "Documents", "図面"})
    ASSERT_EQ(::mkdir(user.NativeFile(folder).c_str(), 0755), 0);
  // The desktop folder has a Japanese name on disk and the documents folder an English one, yet
  // both are expected under Japanese labels below. So the label comes from the kind of place, not
  // from the folder's name.
  const std::string dirs = "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
  WriteFileBytes(user.NativeFile(".config/user-dirs.dirs"), TBytes(dirs.begin(), dirs.end()));
  WriteFileBytes(user.NativeFile("plan.txt"), {1});
  Open();
  TplExplorerFolderTree* tree = form->plExplorerFolderTree1;
  const QAbstractItemModel* items = tree->Tree()->model();
  QStringList top;
  for (int r = 0; r < items->rowCount(); ++r) {
    top << items->index(r, 0).data().toString();
    EXPECT_FALSE(items->index(r, 0).data(Qt::DecorationRole).value<QIcon>().isNull()) << top.back().toStdString();
  }
  // Home, desktop, documents and the file system root make four at the least. Stopping here keeps
  // the checks of the first three and the last from reading a shorter list.
  ASSERT_GE(top.size(), 4);
  // The mounted volumes of this machine, if any, come between.
  EXPECT_EQ(top.mid(0, 3), (QStringList{"ホーム", "デスクトップ", "ドキュメント"}));
  EXPECT_EQ(top.back(), QStringLiteral("ファイルシステム"));
  const QModelIndex home = items->index(0, 0);
  EXPECT_EQ(tree->IndexOf(Home()), home);
  // The root folder contains home and the other places too, but its path must lead to its own
  // entry at the end and not to one of them.
  EXPECT_EQ(tree->IndexOf(u"/"), items->index(items->rowCount() - 1, 0));

  EXPECT_EQ(tree->Tree()->currentIndex(), home);
  EXPECT_TRUE(tree->Tree()->selectionModel()->isSelected(home));
  EXPECT_EQ(tree->SelectFolder(), u"") << "chosen by the program, not reported as the user's choice";
  EXPECT_EQ(form->Label1->text(), QStringLiteral("参照フォルダ：") + Q(Home()));
  EXPECT_EQ(Column(form->ListView1, 0), QStringList{"plan.txt"});
  EXPECT_EQ(Status(), QStringLiteral("ファイル検索しました（ファイル数：1）"));

  // A folder inside home is shown under home, and so it is restored at the next start.
  const Text drawings = JoinPath(Home(), u"図面");
  EXPECT_EQ(tree->IndexOf(drawings).parent(), home);
  ClickFolder(tree, drawings);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Model().preFolder == drawings; }, 5000));
  WaitIdle();
  // Closing saves the state. The window and then the session are dropped, so what the second
  // Open() restores has to come from the saved settings and not from objects still in memory.
  form->close();
  form.reset();
  session.reset();
  Open();
  // The earlier pointer went with the first window, so the tree has to be fetched again.
  tree = form->plExplorerFolderTree1;
  EXPECT_EQ(form->Label1->text(), QStringLiteral("参照フォルダ：") + Q(drawings));
  const QModelIndex restored = tree->Tree()->currentIndex();
  EXPECT_EQ(restored, tree->IndexOf(drawings));
  EXPECT_EQ(restored.parent(), tree->Tree()->model()->index(0, 0));
  EXPECT_TRUE(tree->Tree()->isExpanded(restored.parent()));
}

TEST_F(GuiTest, RealDrawingsAreListedWithEachFilterAndSortedByHeaderClicks) {
  VELTRANO_REQUIRE_CORPUS();
  MakeFolder("ref");
  for (const char* name : {"sample.jww", "S12.jws", "jdo.jws"})
    WriteFileBytes(Native(std::string("ref/") + name), ReadFileBytes(CorpusFile(name)));
  WriteFileBytes(Native("ref/plan.jwc"), JwcDrawingOfEveryKind().Build());
  WriteFileBytes(Native("ref/note.txt"), TBytes(12000, 'n'));
  WriteFileBytes(Native("ref/b.jww"), SmallDrawing(600));

  Open();
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() == 6; }, 5000));
  WaitIdle();

  struct Case {
    // The index of the entry in ComboBox1 that the loop steps to.
    int filter;
    QStringList names;
  };
  // Names are in QString's plain order, by code unit, so the capital of S12.jws comes before
  // b.jww. Filter 5 matches nothing in this folder, and filter 0 comes last to show that all six
  // files return after an empty list.
  const Case cases[] = {
      {1, {"S12.jws", "b.jww", "jdo.jws", "plan.jwc", "sample.jww"}},
      {2, {"b.jww", "sample.jww"}},
      {3, {"S12.jws", "jdo.jws"}},
      {4, {"plan.jwc"}},
      {5, {}},
      {0, {"S12.jws", "b.jww", "jdo.jws", "note.txt", "plan.jwc", "sample.jww"}},
  };
  for (const Case& c : cases) {
    form->ComboBox1->setFocus();
    // The drop-down is chosen from as a user does: its entries one by one from the keyboard.
    while (form->ComboBox1->currentIndex() < c.filter) QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    while (form->ComboBox1->currentIndex() > c.filter) QTest::keyClick(form->ComboBox1, Qt::Key_Up);
    // Stepping by key passes through the entries between: from 5 back to 0 it goes over 4, 3, 2
    // and 1. Waiting until all is idle makes sure that the rows read belong to the last entry.
    WaitIdle();
    QStringList names = Column(form->ListView1, 0);
    names.sort();
    EXPECT_EQ(names, c.names) << "filter " << c.filter;
    EXPECT_EQ(Status(), QStringLiteral("ファイル検索しました（ファイル数：%1）").arg(c.names.size()));
  }

  const int sample = RowNamed(form->ListView1, "sample.jww");
  // Column 5 depends on the kind of file: a JWW drawing has a version there, a JWC drawing shows
  // DOS, and a file that is no drawing leaves the cell empty.
  EXPECT_FALSE(form->ListView1->model()->index(sample, 5).data().toString().isEmpty());
  EXPECT_EQ(form->ListView1->model()->index(RowNamed(form->ListView1, "plan.jwc"), 5).data().toString(), "DOS");
  EXPECT_EQ(form->ListView1->model()->index(RowNamed(form->ListView1, "note.txt"), 1).data().toString(), ".txt");
  EXPECT_EQ(form->ListView1->model()->index(RowNamed(form->ListView1, "note.txt"), 5).data().toString(), "");

  ClickHeader(form->ListView1, 4);  // first click: descending, sizes by value
  const QStringList sizes = Column(form->ListView1, 4);
  // Compared as numbers, because text order would put 600 above 12000. Equal sizes may stand in
  // either order.
  for (int r = 1; r < sizes.size(); ++r) EXPECT_GE(sizes[r - 1].toLongLong(), sizes[r].toLongLong()) << r;
  EXPECT_EQ(form->ListView1->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
  // The direction turns with each click even though this is another column: descending by size
  // before, ascending by name now.
  ClickHeader(form->ListView1, 0);  // second: ascending, by name without case
  // Without case, S12.jws and sample.jww differ first at their second character, and 1 comes
  // before a. The small letters of b.jww and jdo.jws no longer put them behind the capital S, as
  // they do in the table above.
  EXPECT_EQ(Column(form->ListView1, 0),
            (QStringList{"b.jww", "jdo.jws", "note.txt", "plan.jwc", "S12.jws", "sample.jww"}));
  EXPECT_EQ(form->ListView1->horizontalHeader()->sortIndicatorSection(), 0);
  EXPECT_TRUE(form->ListView1->horizontalHeader()->isSortIndicatorShown());
  // The same filter again lists anew, in the folder's order: the arrow goes.
  emit form->ComboBox1->activated(form->ComboBox1->currentIndex());
  // Checked before WaitIdle(): the arrow goes as soon as the new listing is asked for, not when it
  // ends.
  EXPECT_FALSE(form->ListView1->horizontalHeader()->isSortIndicatorShown());
  WaitIdle();

  // A double-click opens the file with the desktop's program.
  const QModelIndex cell = form->ListView1->model()->index(RowNamed(form->ListView1, "b.jww"), 0);
  form->ListView1->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QTest::mouseClick(form->ListView1->viewport(), Qt::LeftButton, {}, form->ListView1->visualRect(cell).center());
  QTest::mouseDClick(form->ListView1->viewport(), Qt::LeftButton, {}, form->ListView1->visualRect(cell).center());
  // One opening in all: neither the single click before nor the separate presses of the
  // double-click may open the file a second time.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], JoinPath(Folder("ref"), u"b.jww"));
  EXPECT_EQ(Status(), QStringLiteral("ファイル「") + Q(opened[0]) + QStringLiteral("」"));
}

TEST_F(GuiTest, AListedFolderShowsItsFilesInNameOrderBeforeAnyHeaderClick) {
  MakeFolder("ref");
  // Name order: a-z without case, the rest by code unit, so no natural number order.
  QStringList expected{"10.jww", "9.jww", "a.jww", "B.jww", "d0580.jww", "d1091.jww", "d1210.jww"};
  // Enough files for the rows to arrive in several chunks while the window shows them.
  for (int i = 0; i < 1200; ++i) expected << QString::asprintf(i % 2 ? "n%04d.txt" : "N%04d.TXT", i);
  // The underscore (0x5F) behind the n names shows that letters compare as capitals: N is 0x4E and
  // comes before it, while a small n (0x6E) would come after it. The last two follow by code unit,
  // U+3042 before U+56F3.
  expected << "_x.txt" << QStringLiteral("あ.txt") << QStringLiteral("図面.jww");
  // Written in reverse: no file system gives name order by chance.
  for (auto name = expected.crbegin(); name != expected.crend(); ++name)
    WriteFileBytes(Native("ref/" + name->toStdString()), {1});

  Open();
  // Qt's own checker of item models watches every change, and a row selected while rows
  // still arrive stays selected as it moves.
  static QStringList modelFaults;
  // A message handler is a plain function pointer, so the lambda below can capture nothing and the
  // list has to be static. Being static it outlives the test, so a repeated run has to start by
  // emptying it.
  modelFaults.clear();
  // Installed before the tester is made, because the tester checks the model already in its
  // constructor. Until the previous handler is put back, messages of other categories are dropped.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The category pointer can be null, hence the empty text in its place. Debug messages of the
    // model tester are left out, as they are no faults.
    if (type != QtDebugMsg && QByteArray(context.category ? context.category : "").startsWith("qt.modeltest"))
      modelFaults << text;
  });
  // In Warning mode a broken rule is logged and the test runs on, so the handler above can gather
  // all the faults for one comparison at the end.
  QAbstractItemModelTester tester(form->ListView1->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() > 0; }, 20000));
  // Whichever row happens to be first now is remembered by its name, since its number may change
  // as later chunks are merged in by name.
  const QString firstShown = form->ListView1->model()->index(0, 0).data().toString();
  SelectRows(form->ListView1, {firstShown});
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() == expected.size(); }, 20000));
  WaitIdle();
  qInstallMessageHandler(previous);
  EXPECT_EQ(modelFaults, QStringList{});
  EXPECT_EQ(Column(form->ListView1, 0), expected);
  const QModelIndexList selected = form->ListView1->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  // Compared by name and not by row number: the selection has to stay with the file, wherever the
  // rows that came later have moved it.
  EXPECT_EQ(selected[0].data().toString(), firstShown);
  EXPECT_FALSE(form->ListView1->horizontalHeader()->isSortIndicatorShown());
  EXPECT_EQ(Status(), QStringLiteral("ファイル検索しました（ファイル数：%1）").arg(expected.size()));
}

TEST_F(GuiTest, CtrlAWhileRowsStillArriveSelectsTheRowsThatComeAfterwards) {
  MakeFolder("ref");
  constexpr int kFiles = 3000;
  // Drawings by their names, each opened to be probed: the listing takes long enough to be
  // caught under way, as plain files listed by name alone may not.
  for (int i = 0; i < kFiles; ++i) WriteFileBytes(Native("ref/f" + std::to_string(i) + ".jww"), {1});
  Open();
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() > 0; }, 20000));
  // On a fast machine the listing may be over already. Ctrl+A would then select rows that are all
  // present, which proves nothing about later ones, so the test is skipped and not passed.
  if (!form->Model().Listing()) GTEST_SKIP() << "the whole folder arrived at once";
  form->ListView1->setFocus();
  QTest::keyClick(form->ListView1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(form->Model().SelectAllFollows());
  WaitIdle();
  // The count of rows comes first: with some files missing, the comparison of the selection below
  // would say nothing about rows that arrived after the key.
  ASSERT_EQ(form->ListView1->model()->rowCount(), kFiles);
  EXPECT_EQ(form->ListView1->selectionModel()->selectedRows().size(), kFiles);

  // A click on one row ends it: the next listing's rows are not selected.
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  // Goes through the selection model, clearing and then selecting one row, so a change of the
  // selection by itself has to end the following, without a mouse event.
  SelectRows(form->ListView1, {"f0.jww"});
  EXPECT_FALSE(form->Model().SelectAllFollows());
}

// The tree follows the file system: an open folder shows folders made, renamed and removed by
// itself; F5 reads the selected one again; a folder made through the picker appears.
TEST_F(GuiTest, TheTreeShowsFoldersMadeRenamedAndRemovedAfterStart) {
  MakeFolder("ref");
  MakeFolder("old");
  Open();
  TplExplorerFolderTree* tree = form->plExplorerFolderTree1;
  ClickFolder(tree, Folder("ref"));  // opens the test's folder, which holds ref and old
  MakeFolder("made");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree->IndexOf(Folder("made")).isValid(); }, 5000));
  // The rename and the removal are made back to back, and the tree may learn of them in either
  // order, so each has a wait of its own below.
  ASSERT_EQ(::rename(Native("made").c_str(), Native("renamed").c_str()), 0);
  ASSERT_EQ(::rmdir(Native("old").c_str()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree->IndexOf(Folder("renamed")).isValid(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->IndexOf(Folder("old")).isValid(); }, 5000));
  // A rename must take the old entry away as well as add the new one; otherwise the same folder
  // would stand in the tree twice.
  EXPECT_FALSE(tree->IndexOf(Folder("made")).isValid());
  EXPECT_EQ(tree->SelectFolder(), Folder("ref")) << "the selected branch stays";

  // Closed, the folder is not watched: F5 on it reads it.
  ClickFolder(tree, FolderOf(Folder("ref")));
  tree->Tree()->collapse(tree->Tree()->currentIndex());
  MakeFolder("later");
  // Nothing can be waited for when nothing should happen, so a fixed time is given in which a
  // folder still watched would have shown the new one.
  QTest::qWait(300);
  EXPECT_FALSE(tree->IndexOf(Folder("later")).isValid());
  tree->Tree()->setFocus();
  QTest::keyClick(tree->Tree(), Qt::Key_F5);
  // Checked without a wait: F5 has to read the folder while the key is handled, not at some later
  // turn of the event loop.
  EXPECT_TRUE(tree->IndexOf(Folder("later")).isValid());

  // F5 in the file list lists its folder again: a file written since shows up.
  ClickFolder(tree, Folder("ref"));
  // The folder is empty, so a row count of 0 could also be seen before the listing has run. The
  // label together with the closing status text tells that this folder's listing has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return form->Label1->text() == QStringLiteral("参照フォルダ：") + Q(Folder("ref")) &&
           Status().startsWith(QStringLiteral("ファイル検索しました"));
  }, 5000));
  EXPECT_EQ(form->ListView1->model()->rowCount(), 0);
  WriteFileBytes(Native("ref/new.jww"), {1});
  form->ListView1->setFocus();
  QTest::keyClick(form->ListView1, Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() == 1; }, 5000));
  EXPECT_EQ(Column(form->ListView1, 0), QStringList{"new.jww"});

  MakeFolder("picked");  // as the picker's "new folder" makes it, in the closed folder
  pickerAnswer = Q(Folder("picked"));
  form->Button1->click();
  // No wait here either: the button's own handling has to make the tree find the folder that was
  // picked.
  EXPECT_TRUE(tree->IndexOf(Folder("picked")).isValid());
}

TEST_F(GuiTest, ConvertFromButtonTWithItsStatusTextsAndMessages) {
  MakeFolder("ref");
  MakeFolder("dest");
  WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
  WriteFileBytes(Native("ref/b.txt"), {1});
  WriteFileBytes(Native("ref/c.jwc"), JwcDrawingOfEveryKind().Build());
  if (CorpusAvailable()) WriteFileBytes(Native("ref/sample.jww"), ReadFileBytes(CorpusFile("sample.jww")));
  // A file of the same name already at the destination makes this conversion a replacement. Its
  // two bytes are easy to tell from a drawing when they are looked for in a.BAK later.
  WriteFileBytes(Native("dest/a.jww"), {5, 5});
  Open();
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() >= 3; }, 5000));
  WaitIdle();

  // No destination yet: refused, the focus on the destination button.
  SelectRows(form->ListView1, {"a.jww"});
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  EXPECT_EQ(BoxTexts(), QStringList{"保存先フォルダを指示して下さい。"});
  EXPECT_TRUE(form->Button1->hasFocus());

  pickerAnswer = Q(Folder("dest"));
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(pickerCaption, QStringLiteral("変換後のファイルを保存するフォルダを指定して下さい"));
  EXPECT_EQ(form->Edit1->text(), Q(Folder("dest")));

  // Written straight into the session, which the conversion takes its names from. The same indexes
  // are read back from the converted file: group 0, and layer 1 of that group.
  session->Settings.GroupNames[0] = u"平面図";
  session->Settings.LayerNames[1] = u"壁";
  // Drops the box of the refused attempt, so that the check for no boxes after the batch speaks of
  // the batch alone.
  boxes.clear();
  QStringList selected{"a.jww", "b.txt", "c.jwc"};
  if (CorpusAvailable()) selected << "sample.jww";
  SelectRows(form->ListView1, selected);
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  // The click returns while the batch is still under way, so the busy state can be seen here
  // before WaitIdle() lets it finish.
  EXPECT_FALSE(form->ButtonT->isEnabled());  // while the batch runs
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  WaitIdle();
  EXPECT_TRUE(form->ButtonT->isEnabled());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  // All that is selected except b.txt converts. Without the corpus that is 3 - 1 = 2, with it 4 -
  // 1 = 3, and both the status and the report are built from this number.
  const int drawings = static_cast<int>(selected.size()) - 1;
  // a.jww replaced the file of its name, which the end of the batch counts.
  EXPECT_EQ(Status(), QStringLiteral("%1個のファイルを変換しました。置き換えた1個のファイルは.BAKに残しました。").arg(drawings));
  EXPECT_TRUE(boxes.empty()) << "b.txt goes into the report, not into a box of its own";
  EXPECT_EQ(reports, QStringList{QStringLiteral("変換：%1　対象外：1　失敗：0　未変換：0　警告：0\n"
                                                "置き換えた1個のファイルは.BAKに残しました。")
                                     .arg(drawings)});
  // The backup takes the place of the extension, a.BAK and not a.jww.BAK, and holds the old bytes
  // unchanged.
  EXPECT_EQ(ReadFileBytes(Native("dest/a.BAK")), (TBytes{5, 5}));
  TJwwData out;
  ASSERT_TRUE(out.FileIn(Folder("dest/a.jww")));
  EXPECT_EQ(out.EntLgrp[0].aStrGLayName, u"平面図");
  EXPECT_EQ(out.EntLay[1].aStrLayName, u"壁");
  // The source must stay byte for byte as it was. SmallDrawing() is simply called again for the
  // comparison.
  EXPECT_EQ(ReadFileBytes(Native("ref/a.jww")), SmallDrawing(700));
  if (CorpusAvailable()) {
    TJwwData real;
    ASSERT_TRUE(real.FileIn(Folder("dest/sample.jww")));
    EXPECT_EQ(real.EntLay[1].aStrLayName, u"壁");
  }
}

TEST_F(GuiTest, CancelDuringABatchStopsAfterTheCurrentFile) {
  MakeFolder("ref");
  MakeFolder("dest");
  for (const char* name : {"a.jww", "c.jww", "d.jww", "e.jww"}) WriteFileBytes(Native(std::string("ref/") + name), SmallDrawing(600));
  Open();
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() == 4; }, 5000));
  WaitIdle();
  pickerAnswer = Q(Folder("dest"));
  QTest::mouseClick(form->Button1, Qt::LeftButton);

  session->Settings.GroupNames[0] = u"平面図";  // names to write: no question first
  SelectRows(form->ListView1, {"a.jww", "c.jww", "d.jww", "e.jww"});
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("変換を開始しています（選択したファイル数：4）…"));
  ASSERT_TRUE(form->ButtonCancel->isVisible());
  QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);  // before the second file at the latest
  WaitIdle();
  // How many files were done depends on when the cancel was taken, so the texts below are built
  // from what is really in the folder. With one file written the report has to say 1 converted and
  // 4 - 1 = 3 not converted.
  const std::size_t written = FolderEntries(Native("dest")).size();
  EXPECT_LE(written, 1u);
  EXPECT_EQ(Status(), QStringLiteral("%1個のファイルを変換しました。").arg(written));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(reports, QStringList{QStringLiteral("変換：%1　対象外：0　失敗：0　未変換：%2　警告：0").arg(written).arg(4 - written)});
  EXPECT_FALSE(form->ButtonCancel->isVisible());
  EXPECT_TRUE(form->plExplorerFolderTree1->isEnabled());
}

// The report of a batch with converted, skipped and failed files and warnings: the list holds
// every file and warning, the window fits the screen, Copy and Save give the same text.
TEST_F(GuiTest, TheReportWindowListsEverythingFitsTheScreenAndCopiesAndSaves) {
  MakeFolder("ref");
  MakeFolder("dest");
  WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
  WriteFileBytes(Native("ref/plan.jwc"), JwcDrawingOfEveryKind().Build());
  WriteFileBytes(Native("ref/broken.jww"), TBytes(64, 'x'));
  // Files of a kind that is not converted, enough to make the list longer than the window.
  // Three-digit numbers from 100 to 159 keep name order and number order the same. With the three
  // files above they give the 63 rows awaited below.
  for (int i = 0; i < 60; ++i) WriteFileBytes(Native("ref/fig" + std::to_string(100 + i) + ".jws"), {1});
  Open();
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() == 63; }, 5000));
  WaitIdle();
  pickerAnswer = Q(Folder("dest"));
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  // Six full-width characters take 12 half-width places. JWC holds 8, so the first four characters
  // stay and one warning comes up, for plan.jwc; a.jww takes the whole name without one.
  session->Settings.LayerNames[1] = u"通り芯補助線";  // cut for JWC

  // The checks in the hook run only if the report window opens. Without this flag a window that
  // never came would leave the test passing.
  bool seen = false;
  onReport = [&](TBatchReportDialog& dialog) {
    seen = true;
    QApplication::processEvents();  // laid out, the list's scroll range set
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("変換の結果"));
    EXPECT_EQ(dialog.Summary->text(), QStringLiteral("変換：2　対象外：60　失敗：1　未変換：0　警告：1"));
    // An ASSERT inside the hook ends the hook alone. It still keeps the reads of row 63 below from
    // going past a shorter list.
    ASSERT_EQ(dialog.List->rowCount(), 64);  // 63 files and the warning
    QStringList rows;
    for (int r = 0; r < dialog.List->rowCount(); ++r)
      rows << dialog.List->item(r, 0)->text() + "|" + dialog.List->item(r, 1)->text() + "|" + dialog.List->item(r, 2)->text();
    EXPECT_TRUE(rows.contains(QStringLiteral("broken.jww|失敗|Jw_cadの図面ではないか、対応していないバージョンです。")));
    EXPECT_TRUE(rows.contains(QStringLiteral("fig100.jws|対象外|このファイル拡張子（種類）の変換には対応していません。（拡張子：.jws）")));
    EXPECT_TRUE(rows.contains(QStringLiteral("plan.jwc|警告|レイヤ 0-1：形式の上限の半角8文字分に切ります：\"通り芯補助線\" -> \"通り芯補\"")));
    EXPECT_EQ(rows.front(), QStringLiteral("broken.jww|失敗|Jw_cadの図面ではないか、対応していないバージョンです。"));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("plan.jwc|警告|"))) << "failures first, then the warnings";
    // plan.jwc has two rows, one for its warning near the top and one for the file itself among
    // the converted ones at the end.
    EXPECT_EQ(rows.back(), QStringLiteral("plan.jwc|変換済み|"));
    // A click on the file column's header sorts by name, a second one reverses.
    QHeaderView* header = dialog.List->horizontalHeader();
    const QPoint fileCaption(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, fileCaption);
    EXPECT_EQ(dialog.List->item(0, 0)->text(), QStringLiteral("a.jww"));
    EXPECT_EQ(dialog.List->item(63, 0)->text(), QStringLiteral("plan.jwc"));
    EXPECT_EQ(dialog.List->item(63, 1)->text(), QStringLiteral("変換済み"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, fileCaption);
    EXPECT_EQ(dialog.List->item(0, 0)->text(), QStringLiteral("plan.jwc"));
    // Rows of the same name keep their order in both directions. Ascending, plan.jwc ends the list
    // with its converted row last; descending, it opens the list with its warning still first.
    EXPECT_EQ(dialog.List->item(0, 1)->text(), QStringLiteral("警告"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Within the screen, OK inside the window and the list scrolling for the rest.
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << "window past the screen";
    EXPECT_TRUE(dialog.rect().contains(dialog.ButtonOK->geometry()));
    EXPECT_TRUE(dialog.ButtonOK->isVisible());
    EXPECT_GT(dialog.List->verticalScrollBar()->maximum(), 0);

    // Emptied first, so that text left from before cannot pass for what the button copies.
    QApplication::clipboard()->clear();
    QTest::mouseClick(dialog.ButtonCopy, Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, Q(dialog.Model.AsText()));
    EXPECT_TRUE(copied.startsWith(QStringLiteral("変換：2　対象外：60　失敗：1　未変換：0　警告：1\nファイル名\t結果\t理由・警告\n")));

    const QString saved = Q(Folder("結果.txt"));
    TBatchReportDialog::SetSavePickerHook([&](const QString& caption, const QString&) {
      EXPECT_EQ(caption, QStringLiteral("変換の結果を保存"));
      return saved;
    });
    QTest::mouseClick(dialog.ButtonSave, Qt::LeftButton);
    const std::string text = ToUtf8(dialog.Model.AsText());
    // Compared as bytes: the file is the report's text in UTF-8 with nothing added, neither a byte
    // order mark nor other line ends.
    EXPECT_EQ(ReadFileBytes(Native("結果.txt")), TBytes(text.begin(), text.end()));
    // A file that cannot be written: an error box, nothing made.
    TBatchReportDialog::SetSavePickerHook([&](const QString&, const QString&) { return Q(Folder("gone/結果.txt")); });
    QTest::mouseClick(dialog.ButtonSave, Qt::LeftButton);
    // Exactly one box in all, so the copy and the first, successful save have shown none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Kind, TBoxKind::ErrorBeep);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("ファイル「%1」に保存できませんでした。").arg(Q(Folder("gone/結果.txt"))));
  };
  form->ListView1->selectAll();
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  WaitIdle();
  EXPECT_TRUE(seen);
  EXPECT_EQ(Status(), QStringLiteral("2個のファイルを変換しました。"));
}

TEST_F(GuiTest, TheWindowStateIsSavedAtCloseAndRestoredAtTheNextStart) {
  MakeFolder("ref");
  Open();
  // Within the offscreen screen (800 x 600), where a restored window is kept whole.
  form->move(60, 30);
  form->resize(700, 540);
  form->ListView1->setColumnWidth(2, 150);
  // The two parts add up to the window's width of 700, so the splitter need not scale them, and
  // 260 can be expected again after the restart.
  form->Splitter1->setSizes({260, 440});
  ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Model().preFolder == Folder("ref"); }, 5000));
  WaitIdle();
  form->close();
  EXPECT_FALSE(IsFolder(Folder("TEMP")));  // the empty work folder is gone
  form.reset();
  session.reset();

  Open();
  EXPECT_EQ(form->pos(), QPoint(60, 30));
  EXPECT_EQ(form->size(), QSize(700, 540));
  EXPECT_EQ(form->ListView1->columnWidth(2), 150);
  EXPECT_EQ(form->Panel1->width(), 260);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("参照フォルダ：") + Q(Folder("ref")));
  EXPECT_EQ(form->plExplorerFolderTree1->Tree()->currentIndex(), form->plExplorerFolderTree1->IndexOf(Folder("ref")));
  // The restored selection is no choice of the user's: at most it names the folder listed
  // already (on a busy machine the tree may report the restored item once more after start).
  const Text chosen = form->plExplorerFolderTree1->SelectFolder();
  EXPECT_TRUE(chosen.empty() || chosen == form->Model().preFolder) << ToUtf8(chosen);
}

TEST_F(GuiTest, ASavedPositionOnNoScreenIsMovedOntoOne) {
  TWindowState state;
  state.Left = 5000;
  state.Top = -3000;
  TConvertSettings settings;
  // The settings file is written before Open(), so the far-off position reaches the window as one
  // saved by an earlier run would.
  ASSERT_TRUE(WriteSettingsFile(Folder("veltrano.dat"), state, settings));
  Open();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(QRect(form->pos(), form->size()))) << "onto the nearest screen, whole";

}

TEST_F(GuiTest, FoldersWhoseNamesAreNotUtf8ListAndConvert) {
  MakeFolder("ref");
  const std::string odd = "ref/\x90\x7D\x96\xCA";  // 図面 in code page 932: not UTF-8
  ASSERT_EQ(::mkdir(Native(odd).c_str(), 0755), 0);
  MakeFolder("dest");
  WriteFileBytes(Native(odd + "/a.jww"), SmallDrawing(600));
  Open();
  // The folder's bytes are no valid UTF-8, so the path is made from the native name. The same Text
  // has to come back from the tree and still lead to the folder on disk, or neither listing nor
  // converting could find the drawing.
  const Text folder = PathFromNative(Native(odd));
  ClickFolder(form->plExplorerFolderTree1, folder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() == 1; }, 5000));
  WaitIdle();
  EXPECT_EQ(form->plExplorerFolderTree1->SelectFolder(), folder);
  // The version the sample was built with. It can be known only by opening the file, so the odd
  // path works for reading and not just for listing.
  EXPECT_EQ(form->ListView1->model()->index(0, 5).data().toString(), "600");
  pickerAnswer = Q(Folder("dest"));
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  SelectRows(form->ListView1, {"a.jww"});
  // The settings of a first start name nothing: erasing every name is asked first.
  answers.push_back(QMessageBox::Yes);
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  WaitIdle();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().Text, Q(ProgramText(TTextId::ConvertErasesEveryName)));
  EXPECT_EQ(Status(), QStringLiteral("1個のファイルを変換しました。"));
  EXPECT_TRUE(NativeExists(Native("dest/a.jww")));
}

TEST_F(GuiTest, TheTreeReportsEachUserSelectionAndIgnoresMissingFolders) {
  MakeFolder("one");
  MakeFolder("two");
  Open();
  TplExplorerFolderTree* tree = form->plExplorerFolderTree1;
  // A folder that does not exist is passed over without an error and without a selection.
  tree->SetSelectFolder(Folder("nowhere"));
  EXPECT_EQ(tree->SelectFolder(), u"");
  std::vector<Text> reported;
  // The first folder comes up again after the second, so that going back to a folder chosen before
  // is also shown to be reported.
  for (const char* name : {"one", "two", "one"}) {
    ClickFolder(tree, Folder(name));
    reported.push_back(tree->SelectFolder());
  }
  EXPECT_EQ(reported, (std::vector<Text>{Folder("one"), Folder("two"), Folder("one")}));
}

namespace {

// Starts the program at `exe` offscreen, waits for its start-up, sends SIGTERM and waits
// for it to end; `ready` tells when the start-up has run.
void RunAndTerminate(const std::string& exe, const QProcessEnvironment& env, const std::function<bool()>& ready) {
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QString::fromStdString(exe), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(QTest::qWaitFor(ready, 10000));
  // What ready() looks for can appear before the start-up is quite over; the short pause leaves
  // time for the rest before the signal is sent.
  QTest::qWait(300);
  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(10000));
  // A process that SIGTERM kills outright is reported as CrashExit. A normal exit with code 0
  // therefore means that the program took the signal and ended by itself.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

// Keeps the whole environment of the test run and replaces only Qt's platform plugin, so that the
// started program needs no display.
QProcessEnvironment Offscreen() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

// Counts line feeds, so a last line without one is not counted, and files with CR LF line ends
// give the same number.
std::size_t Lines(const std::string& path) {
  const TBytes file = ReadFileBytes(path);
  return static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n'));
}

}  // namespace

TEST(GuiProgram, ACopyInAnEmptyFolderWritesItsSettingsBesideItselfOnSigterm) {
  TTempDir folder;
  const std::string exe = folder.NativeFile("veltrano");
  WriteFileBytes(exe, ReadFileBytes(VELTRANO_GUI_PATH));
  // The copy is written as plain bytes and does not carry over the right to execute, without which
  // the start would fail.
  ASSERT_EQ(::chmod(exe.c_str(), 0755), 0);
  // The work folder appears once the start-up has run.
  RunAndTerminate(exe, Offscreen(), [&] { return NativeExists(folder.NativeFile("TEMP")); });
  EXPECT_EQ(Lines(folder.NativeFile("veltrano.dat")), 293u);
  EXPECT_FALSE(NativeExists(folder.NativeFile("TEMP")));
}

TEST(GuiProgram, ASigtermThatComesWhileTheProgramStartsIsHeldUntilTheWindowCanSave) {
  TTempDir folder;
  const std::string exe = folder.NativeFile("veltrano");
  WriteFileBytes(exe, ReadFileBytes(VELTRANO_GUI_PATH));
  ASSERT_EQ(::chmod(exe.c_str(), 0755), 0);
  QProcess program;
  program.setProcessEnvironment(Offscreen());
  // The signal is held from before the program's first instruction, so it is surely
  // pending while the program starts, however fast the machine.
  program.setChildProcessModifier([] {
    // This runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed; these three are. The signal mask is kept across exec, so the program begins with
    // SIGTERM blocked and has to unblock it itself.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
  });
  program.start(QString::fromStdString(exe), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  // Sent without waiting for any sign of start-up, unlike in RunAndTerminate(). The signal stays
  // pending until the program is ready to receive it.
  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(20000)) << "the request to end was never taken";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(Lines(folder.NativeFile("veltrano.dat")), 293u) << "closed as the close button does, settings saved";
}

TEST(GuiProgram, AnInstalledCopyKeepsItsSettingsInTheUsersConfigurationFolder) {
  TTempDir prefix;
  // mkdir makes one level at a time, so share has to come before share/applications.
  for (const char* dir : {"bin", "share", "share/applications", "config"})
    ASSERT_EQ(::mkdir(prefix.NativeFile(dir).c_str(), 0755), 0);
  const std::string exe = prefix.NativeFile("bin/veltrano");
  WriteFileBytes(exe, ReadFileBytes(VELTRANO_GUI_PATH));
  ASSERT_EQ(::chmod(exe.c_str(), 0755), 0);
  WriteFileBytes(prefix.NativeFile("share/applications/veltrano.desktop"),
                 ReadFileBytes(VELTRANO_SOURCE_DIR "/data/veltrano.desktop"));
  QProcessEnvironment env = Offscreen();
  // Both folders are turned into the test's own prefix, so that the run neither reads nor changes
  // the settings of the user who runs the tests.
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(prefix.NativeFile("config")));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(prefix.Native()));
  // An installed copy's work folder goes to the runtime folder.
  RunAndTerminate(exe, env, [&] {
    // The part of the name after the prefix is not fixed here, so any entry that begins with it
    // counts; rfind with position 0 is a test for the beginning of the text.
    for (const std::string& name : FolderEntries(prefix.Native()))
      if (name.rfind("veltrano-", 0) == 0) return true;
    return false;
  });
  EXPECT_EQ(Lines(prefix.NativeFile("config/veltrano/veltrano.dat")), 293u);
  // Settings beside the program belong to the copy in a plain folder. In this layout, with bin and
  // the desktop entry under share, none may appear there.
  EXPECT_FALSE(NativeExists(prefix.NativeFile("bin/veltrano.dat")));
}

TEST(GuiProgram, TheDesktopEntryIsValid) {
  const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
  // The validator is a separate tool, so a machine without it skips this test and does not fail
  // it.
  if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  QProcess check;
  check.start(validator, {QStringLiteral(VELTRANO_SOURCE_DIR "/data/veltrano.desktop")});
  // False also when the validator could not be started, so the exit code below is that of a real
  // run.
  ASSERT_TRUE(check.waitForFinished(10000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                 << check.readAllStandardError().toStdString();
}
