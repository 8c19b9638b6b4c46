// The grid sgMakrok: it shows the macro table's cells, heading row and number
// column included, leftover rows too, and lets nobody edit them.

// ui
#include "tests/ui/window_driver.h"

// Qt
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>

// std
#include <string>
#include <vector>

using makro::TfmMakroFeld;
using namespace makro::testing;

namespace {

using Grid = std::vector<std::vector<std::string>>;
// The cells are compared as code page bytes, not as UTF-8: \xE9 is é and \xF6 is ö. The first
// heading is empty because it stands over the number column.
const std::vector<std::string> kHeadings{"", "N\xE9v", "ParDb", "Parm\xE9terek", "T\xF6rzs"};

// Row 0 is the heading row, so the number in the first column equals the row's index in the Grid:
// ten rows in all, the last one numbered 9.
Grid StartGrid() {
  Grid grid{kHeadings};
  for (int row = 1; row <= 9; ++row)
    grid.push_back({std::to_string(row), "", "", "", ""});
  return grid;
}

// The body is passed without its last line end, as one is added before !!ENDDEF!!. The result
// closes its own line, so definitions can be appended to each other as they are.
std::string Definition(const std::string& header, const std::string& body) {
  std::string text = "!!DEF!! ";
  text.append(header).append("\r\n").append(body).append("\r\n!!ENDDEF!!\r\n");
  return text;
}

}  // namespace

// QFETCH and addColumn carry a Grid inside a QVariant, which needs this declaration, at global
// scope and ahead of their use.
Q_DECLARE_METATYPE(Grid)

class GridTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init and cleanup around each data row too, so no row sees the table another one
  // left behind.
  void init() { window_ = OpenWindow(); }
  void cleanup() { window_.reset(); }

  void startsWithHeadingsAndNumbers() { QCOMPARE(ShownGrid(*window_), StartGrid()); }

  // Each row collects its texts one after the other and names the grid then.
  void showsTheTableAfterCollections_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<int>("macroCount");
    const QString three = QString::fromStdString(
        Definition("A", "a").append(Definition("B", "b")).append(Definition("C", "c")));
    const QString one = QString::fromStdString(Definition("X x y", "first x\r\nsecond y"));
    // The header "X x y" splits into the name X, the count 2 and "x y ", a space after each
    // parameter. The CR LF inside the body stays; the one before !!ENDDEF!! is not part of the
    // cell.
    const Grid afterOne{kHeadings, {"1", "X", "2", "x y ", "first x\r\nsecond y"}};

    QTest::newRow("sample") << QStringList{QString::fromLatin1(kSample)}
                            << Grid{kHeadings, {"1", "M1", "1", "#P ", "| aaaa #P"}} << 1;
    QTest::newRow("no definition keeps the start rows")
        << QStringList{QStringLiteral("plain text\r\n")} << StartGrid() << 0;
    QTest::newRow("three, then one") << QStringList{three, one} << afterOne << 1;
    // The grid still shows X while the count is 0, which is why the two are separate columns here.
    QTest::newRow("then none: the row stays, out of effect")
        << QStringList{three, one, QStringLiteral("plain\r\n")} << afterOne << 0;
    // An empty header still makes a macro: no name, 0 parameters, and the single space of the body
    // kept.
    QTest::newRow("skeleton") << QStringList{QStringLiteral("!!DEF!!\r\n \r\n!!ENDDEF!!\r\n")}
                              << Grid{kHeadings, {"1", "", "0", "", " "}} << 1;
    // A repeated name neither replaces nor merges: both definitions keep their rows, in the order
    // of the text.
    QTest::newRow("same name twice")
        << QStringList{QString::fromStdString(
               Definition("D", "one").append(Definition("D", "two")))}
        << Grid{kHeadings, {"1", "D", "0", "", "one"}, {"2", "D", "0", "", "two"}} << 2;

    // Eleven definitions are more than the nine start rows, so the table has to grow past its
    // first size.
    std::string eleven;
    Grid elevenGrid{kHeadings};
    for (int i = 1; i <= 11; ++i) {
      const std::string name = std::string("M").append(std::to_string(i));
      eleven.append(Definition(name, "b"));
      elevenGrid.push_back({std::to_string(i), name, "0", "", "b"});
    }
    QTest::newRow("eleven") << QStringList{QString::fromStdString(eleven)} << elevenGrid << 11;
  }
  void showsTheTableAfterCollections() {
    QFETCH(QStringList, texts);
    QFETCH(Grid, grid);
    QFETCH(int, macroCount);
    for (const QString& text : texts) {
      // Select all and paste, so that each text replaces the one before it instead of joining it.
      QTest::keyClick(window_->mmBe, Qt::Key_A, Qt::ControlModifier);
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(window_->mmBe, Qt::Key_V, Qt::ControlModifier);
      Click(window_->btFeldolg1);
    }
    QCOMPARE(ShownGrid(*window_), grid);
    QCOMPARE(window_->Macros().MacroCount(), macroCount);
    // The model has no heading row, that being the horizontal header, while RowCount counts it:
    // hence the 1.
    QCOMPARE(window_->sgMakrok->model()->rowCount() + 1, window_->Macros().RowCount());
  }

  void hasTheFormsSizesAndOptions() {
    QTableView& grid = *window_->sgMakrok;
    QVERIFY(grid.horizontalHeader()->isVisible());
    QVERIFY(grid.verticalHeader()->isVisible());
    QCOMPARE(grid.verticalHeader()->width(), 21);
    // The number column is the vertical header, 21 wide as checked above, so only the other four
    // columns are listed.
    const QList<int> widths{102, 34, 215, 329};
    for (int column = 0; column < widths.size(); ++column)
      QCOMPARE(grid.columnWidth(column), widths[column]);
    QCOMPARE(grid.horizontalHeader()->height(), 20);
    for (int row = 0; row < grid.model()->rowCount(); ++row)
      QCOMPARE(grid.rowHeight(row), 20);
    QVERIFY(!grid.showGrid());
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::ContiguousSelection);
    QVERIFY(grid.tabKeyNavigation());
    // The view's triggers and the model's flag refuse editing separately; this checks the model's
    // side.
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
  }

  void theUserCannotEditACell() {
    Click(window_->btFeldolg1);
    QTableView& grid = *window_->sgMakrok;
    // visualRect answers in viewport coordinates, so the mouse events below go to the viewport and
    // not to the grid itself.
    const QRect cell = grid.visualRect(grid.model()->index(0, 0));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(grid.viewport(), "xyz");
    QTest::keyClick(grid.viewport(), Qt::Key_Return);
    // Grid row 1 is model row 0, the cell that was clicked. Had an editor opened, Return would
    // have committed "xyz" to it, so both the shown cell and the table are checked.
    QCOMPARE(ShownGrid(*window_)[1][makro::kNameColumn], std::string("M1"));
    QCOMPARE(window_->Macros().Cell(makro::kNameColumn, 1), std::string_view("M1"));
  }

  void draggedWidthsSurviveACollection() {
    // 150 differs from the form's 102, so a collection that set the widths again would show.
    window_->sgMakrok->horizontalHeader()->resizeSection(0, 150);
    Click(window_->btFeldolg1);
    QCOMPARE(window_->sgMakrok->columnWidth(0), 150);
  }

  void fixedCellsHaveTheButtonFaceColour() {
    Click(window_->btFeldolg1);  // one row: below it the number column is bare
    QTableView& grid = *window_->sgMakrok;
    const QImage image = grid.grab().toImage();
    // The grab includes the frame. Inside it, 10 lies within the 21 of the number column, and 20
    // for the heading plus 20 for the one row plus 30 lands below the last number.
    const QPoint belowNumbers(grid.frameWidth() + 10, grid.frameWidth() + 20 + 20 + 30);
    QCOMPARE(image.pixelColor(belowNumbers),
             grid.verticalHeader()->palette().color(QPalette::Button));
  }

 private:
  std::unique_ptr<TfmMakroFeld> window_;
};

MAKRO_UI_TEST_MAIN(GridTest)
#include "grid_test.moc"
