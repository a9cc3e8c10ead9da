// The preview pane, the layer overview and "変換の確認" in the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <cmath>
#include <limits>

#include "GuiFixture.h"
#include "JwwDrawingBytes.h"
#include "JwwEntityBytes.h"
#include "JwwHeaderLayout.h"
#include "PictureKit.h"
#include "gui/TPreviewPane.h"
#include "gui/TplExplorerFolderTree.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::gui;
using namespace veltrano::gui::testing;
using namespace veltrano::testkit;

namespace {

// The focus row, as a click on it would make it.
void FocusRow(QTableView* view, const QString& name) {
  const int row = RowNamed(view, name);
  ASSERT_GE(row, 0) << name.toStdString();
  view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ClickCell(QTableWidget* table, int row, int column = 1) {
  table->scrollToItem(table->item(row, column));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, column)).center());
}

// Pixels that are not the background's.
int Drawn(const QImage& image, bool dark) {
  const QRgb background = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != background;
  return n;
}

long long Brightness(const QImage& image) {
  long long sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
  return sum;
}

class PreviewTest : public GuiTest {
 protected:
  PreviewTest() { withPreview = true; }
  // A reference folder with a drawing, a figure file and (with the corpus) a real drawing,
  // listed, and a destination chosen.
  void OpenFolder() {
    MakeFolder("ref");
    MakeFolder("dest");
    WriteFileBytes(Native("ref/a.jww"), SmallDrawing(700));
    WriteFileBytes(Native("ref/部品.jws"), {1, 2, 3, 4});
    if (CorpusAvailable()) WriteFileBytes(Native("ref/sample.jww"), ReadFileBytes(CorpusFile("sample.jww")));
    Open();
    ClickFolder(form->plExplorerFolderTree1, Folder("ref"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->model()->rowCount() >= 2; }, 5000));
    WaitIdle();
    pickerAnswer = Q(Folder("dest"));
    form->Button1->click();
  }
  TPreviewPane& Pane() { return *form->Preview; }
  bool WaitImage() { return QTest::qWaitFor([&] { return Pane().ImageReady(); }, 20000); }
};

TEST_F(PreviewTest, ThePaneShowsTheFocusDrawingAndNoPreviewForAFigureFile) {
  OpenFolder();
  ASSERT_TRUE(form->Preview->isVisible()) << "shown at a first start";
  // Beside the window of a first start, not taken from it.
  const int screen = form->screen()->availableGeometry().width();
  EXPECT_EQ(form->width(), std::min(600 + 360 + form->SplitterPreview->handleWidth(), screen));
  EXPECT_EQ(form->Panel1->width(), 200) << "the tree keeps its width";
  EXPECT_GE(form->Preview->width(), 120);
  QStringList drawings{"a.jww"};
  if (CorpusAvailable()) drawings << "sample.jww";
  for (const QString& name : drawings) {
    SCOPED_TRACE(name.toStdString());
    FocusRow(form->ListView1, name);
    ASSERT_TRUE(WaitImage());
    EXPECT_EQ(Pane().Model().State(), TPreviewState::Shown);
    EXPECT_EQ(Pane().FileLabel->text(), name);
    EXPECT_EQ(Pane().Image().size(), Pane().Picture->size() * Pane().Picture->devicePixelRatio());
    EXPECT_GT(Drawn(Pane().Image(), true), 20) << "lines where the drawing has them";
    EXPECT_EQ(Pane().Groups->rowCount(), 16);
    EXPECT_EQ(Pane().Layers->rowCount(), 16);
    EXPECT_TRUE(Pane().PaneText().isEmpty());
  }
  // Print colours on white, the user's other choice.
  Pane().Background->setCurrentIndex(1);
  emit Pane().Background->activated(1);
  ASSERT_TRUE(WaitImage());
  EXPECT_FALSE(Pane().Dark());
  EXPECT_GT(Drawn(Pane().Image(), false), 20);

  FocusRow(form->ListView1, "部品.jws");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Pane().Model().State() == TPreviewState::NoPreview; }, 5000));
  EXPECT_EQ(Pane().PaneText(), QStringLiteral("プレビューはありません"));
  EXPECT_EQ(Pane().Groups->rowCount(), 0);
  const QImage shown = Pane().Picture->grab().toImage();
  EXPECT_GT(Drawn(shown, false), 0) << "the text is painted";

  // Hidden, the pane reads nothing; the state, width and background are kept for the next start.
  form->ButtonPreview->click();
  EXPECT_FALSE(form->Preview->isVisible());
  FocusRow(form->ListView1, "a.jww");
  QApplication::processEvents();
  EXPECT_EQ(Pane().Model().State(), TPreviewState::Empty);
  form->close();
  const TViewSettings view = LoadViewSettings(ViewSettingsPathFor(session->SettingsPath));
  EXPECT_FALSE(view.PreviewShown);
  EXPECT_FALSE(view.PreviewDark);
  form.reset();
  session.reset();
  Open();
  EXPECT_FALSE(form->Preview->isVisible());
  EXPECT_FALSE(form->ButtonPreview->isChecked());
}

TEST_F(PreviewTest, TheOverviewShowsNewNamesAndAClickHighlightsALayerOrAGroup) {
  OpenFolder();
  FocusRow(form->ListView1, "a.jww");
  ASSERT_TRUE(WaitImage());
  const QImage whole = Pane().Image();
  // The first group and layer that hold entities.
  int group = -1, layer = -1;
  for (const TOverviewRow& row : Pane().Model().GroupRows())
    if (!row.Empty() && group < 0) group = row.Index;
  ASSERT_GE(group, 0);
  ClickCell(Pane().Groups, group);
  EXPECT_EQ(Pane().Model().HighlightedGroup(), group);
  EXPECT_EQ(Pane().Groups->item(group, 1)->background().color(), QColor(0xFF, 0xE6, 0x8C));
  ASSERT_TRUE(WaitImage());
  for (const TOverviewRow& row : Pane().Model().LayerRows())
    if (!row.Empty() && layer < 0) layer = row.Index;
  ASSERT_GE(layer, 0);
  const int empty = (layer + 1) % 16 + group * 16;
  EXPECT_EQ(Pane().Layers->item(empty % 16, 3)->text(), QStringLiteral("（空）")) << "empty layers are shown as empty";
  EXPECT_EQ(Pane().Layers->item(layer % 16, 3)->text(),
            QString::number(Pane().Model().Picture()->LayerCounts[static_cast<std::size_t>(layer)]));
  // The sample header's states are numbers past 3: said as numbers, and shown.
  EXPECT_EQ(Pane().Layers->horizontalHeaderItem(4)->text(), QStringLiteral("状態"));
  // As a mark (here the number) in the narrow column, the words in its tooltip.
  const QTableWidgetItem* state = Pane().Layers->item(layer % 16, 4);
  EXPECT_EQ(state->text(), QString::number(Pane().Model().Picture()->LayerStates[static_cast<std::size_t>(layer)]));
  EXPECT_TRUE(state->toolTip().startsWith(QStringLiteral("状態"))) << state->toolTip().toStdString();
  // The captions of the columns of fixed width whole (the names share what is left).
  for (int c : {0, 3, 4}) {
    const QString caption = Pane().Layers->horizontalHeaderItem(c)->text();
    EXPECT_GE(Pane().Layers->columnWidth(c), Pane().Layers->fontMetrics().horizontalAdvance(caption)) << c;
  }
  // "非表示も表示" asks the model for the hidden layers too, and back.
  Pane().ShowHidden->click();
  EXPECT_TRUE(Pane().Model().ShowHidden());
  Pane().ShowHidden->click();
  EXPECT_FALSE(Pane().Model().ShowHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Pane().Model().State() == TPreviewState::Shown; }, 5000));

  ClickCell(Pane().Layers, layer % 16);
  EXPECT_EQ(Pane().Model().HighlightedLayer(), layer);
  EXPECT_EQ(Pane().Model().HighlightedGroup(), -1);
  EXPECT_EQ(Pane().Layers->item(layer % 16, 0)->background().color(), QColor(0xFF, 0xE6, 0x8C));
  ASSERT_TRUE(WaitImage());
  EXPECT_GT(Drawn(Pane().Image(), true), 20);

  // An empty layer highlighted: everything else is dimmed, nothing is drawn at full colour.
  ClickCell(Pane().Layers, empty % 16);
  ASSERT_TRUE(WaitImage());
  EXPECT_NE(Pane().Image(), whole);
  EXPECT_GT(Brightness(Pane().Image()), Brightness(whole));  // dimmed towards the white of the print colours
  // A second click ends the highlight.
  ClickCell(Pane().Layers, empty % 16);
  EXPECT_EQ(Pane().Model().HighlightedLayer(), -1);
  ASSERT_TRUE(WaitImage());
  EXPECT_EQ(Pane().Image(), whole);

  // New settings: the new name beside the old, in its own colour.
  TConvertSettings settings = session->Settings;
  settings.LayerNames[static_cast<std::size_t>(layer)] = u"壁（新）";
  Pane().Model().SettingsChanged(settings);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Pane().Layers->item(layer % 16, 2)->text() == QStringLiteral("壁（新）"); }, 5000));
  EXPECT_EQ(Pane().Layers->item(layer % 16, 2)->foreground().color(), QColor(0x00, 0x40, 0xD0));
}

// The window: one line per drawing with its changes under it; キャンセル writes nothing, 変換
// writes what it listed.
TEST_F(PreviewTest, TheConfirmWindowListsTheChangesAndOnlyItsConvertWrites) {
  OpenFolder();
  session->Settings.LayerNames[1] = u"壁";
  session->Settings.GroupNames[0] = u"平面図";
  QStringList lines;
  QSize size, screen;
  std::vector<TNameChange> listed;
  onConfirm = [&](TConvertConfirmDialog& dialog) {
    lines.clear();
    for (int r = 0; r < dialog.List->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < 4; ++c) cells << dialog.List->item(r, c)->text();
      lines << cells.join('|');
    }
    size = dialog.size();
    screen = dialog.screen()->availableGeometry().size();
    dialog.ButtonCancel->click();
  };
  FocusRow(form->ListView1, "a.jww");
  form->ListView1->selectionModel()->select(form->ListView1->model()->index(RowNamed(form->ListView1, "部品.jws"), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  WaitIdle();
  EXPECT_EQ(confirms, 1);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front().section('|', 0, 0), QStringLiteral("a.jww")) << "the figure file is not converted, nor listed";
  // old -> new under the file's line: "|グループ 0|G0|平面図".
  EXPECT_TRUE(lines.contains(QStringLiteral("|グループ 0|G0|平面図"))) << lines.mid(0, 4).join('\n').toStdString();
  const QStringList wall = lines.filter(QStringLiteral("|レイヤ 0-1|"));
  ASSERT_EQ(wall.size(), 1);
  EXPECT_TRUE(wall[0].endsWith(QStringLiteral("|壁"))) << wall[0].toStdString();
  EXPECT_LE(size.width(), screen.width());
  EXPECT_LE(size.height(), screen.height());
  EXPECT_TRUE(FolderEntries(Native("dest")).empty()) << "キャンセル writes nothing";
  EXPECT_EQ(Status(), QStringLiteral("変換を取り消しました。"));
  EXPECT_TRUE(reports.isEmpty());

  onConfirm = [&](TConvertConfirmDialog& dialog) {
    const TBatchReport& dry = dialog.Model().DryRun();
    ASSERT_EQ(dry.Files.size(), 2u);  // the figure file is skipped by the batch too
    EXPECT_EQ(dry.Files[0].Name, u"a.jww");
    listed = dry.Files[0].Changes;
    dialog.ButtonConvert->click();
  };
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  WaitIdle();
  EXPECT_EQ(confirms, 2);
  TJwwData out;
  ASSERT_TRUE(out.FileIn(Folder("dest/a.jww")));
  EXPECT_EQ(out.EntLay[1].aStrLayName, u"壁");
  EXPECT_EQ(out.EntLgrp[0].aStrGLayName, u"平面図");
  // Exactly what the window listed was written.
  ASSERT_FALSE(listed.empty());
  for (const TNameChange& c : listed)
    EXPECT_EQ(c.Kind == TNameKind::Group ? out.EntLgrp[c.Index].aStrGLayName : out.EntLay[c.Index].aStrLayName, c.New)
        << ToUtf8(NameLabel(c.Kind, c.Index));
  EXPECT_EQ(ReadFileBytes(Native("ref/a.jww")), SmallDrawing(700));

  // Turned off in the settings dialog: no window, the batch starts at once.
  TViewSettings view = LoadViewSettings(ViewSettingsPathFor(session->SettingsPath));
  view.ConfirmBeforeConvert = false;
  ASSERT_TRUE(SaveViewSettings(ViewSettingsPathFor(session->SettingsPath), view));
  ::remove(Native("dest/a.jww").c_str());
  QTest::mouseClick(form->ButtonT, Qt::LeftButton);
  WaitIdle();
  EXPECT_EQ(confirms, 2);
  EXPECT_TRUE(IsFile(Folder("dest/a.jww")));
}

}  // namespace

namespace {

// A picture as a damaged drawing could give it: coordinates that are no numbers (left out
// by the walk), an extent of no width and one no pane can hold.
TEST(PreviewImage, ABrokenPictureIsDrawnWithoutItsBrokenPartsAndAStopEndsIt) {
  const double nan = std::nan("");
  const auto drawing = [&](int extraLines, bool flat) {
    THeaderSample sample = MakeHeaderSample(600);
    sample.pens[2].aPenColor = 0xFFFFFF;  // white on the dark background
    TByteBuilder b;
    b.Bytes(BuildHeader(sample).bytes);
    TArchiveBytes arc(600);
    TAttrVals att;
    att.color = 2;
    if (flat) {
      PutCount(b, 1);
      arc.Tag(b, "CDataSen");
      PutLine(b, 600, {att, 3, 3, 3, 3});
    } else {
      PutCount(b, 3 + extraLines);
      arc.Tag(b, "CDataSen");
      PutLine(b, 600, {att, 0, 0, 100, 50});
      arc.Tag(b, "CDataSen");
      PutLine(b, 600, {att, 100, 50, nan, 3});
      arc.Tag(b, "CDataSolid");
      PutSolid(b, 600, {att, {0, 0, 4, 0, nan, 3, 0, 3}, 0});
      for (int i = 0; i < extraLines; ++i) {
        arc.Tag(b, "CDataSen");
        PutLine(b, 600, {att, 0, 0, 100, 50});
      }
    }
    PutCount(b, 0);
    return JwwPictureOf(b.Get());
  };
  const TDrawingPicture picture = drawing(0, false);
  const QImage image = DrawPreviewImage(picture, QSize(200, 120), {});
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(Drawn(image, true), 50) << "the whole line is drawn";

  TDrawingPicture flat = drawing(0, true);
  EXPECT_FALSE(DrawPreviewImage(flat, QSize(50, 50), {}).isNull());
  flat.Extent.MaxX = std::numeric_limits<double>::infinity();  // an extent no pane can hold
  EXPECT_EQ(Drawn(DrawPreviewImage(flat, QSize(50, 50), {}), true), 0);

  const std::atomic<bool> stop{true};
  EXPECT_TRUE(DrawPreviewImage(drawing(10000, false), QSize(200, 120), {}, &stop).isNull());
}

}  // namespace
