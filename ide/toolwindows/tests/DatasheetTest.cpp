// The datasheet view: the list filled from a memory map, the layout of a register group (cell
// widths, label heights, spans, positions), the bit cells as painted, a whole SVD device, and
// a group of a thousand registers painted only near the exposed band.
#include "ide/toolwindows/DatasheetView.h"
#include "ide/toolwindows/tests/ToolWindowsSupport.h"

#include "project/MemoryMap.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

using namespace toolwindows_test;

namespace {

// Segments come after the group and in no address order, so a list in file order would fail the
// sorting checks. The registers cover one layout case apiece: no fields, a field at the top bit, a
// field at bit 0, a name too long for its cell, 64 bits, an 8-bit register with a field, and size
// 0. BYTE leaves out its access attribute to test the default text.
const char *const kMap =
    "<Root>"
    "<RegisterGroup name=\"GPIO\" start=\"0x40000000\" size=\"0x400\">"
    "<Register name=\"BYTE\" start=\"+0x0\" size=\"1\"/>"
    "<Register name=\"TOP\" start=\"+0x4\" size=\"4\"><BitField name=\"EN\" start=\"31\" size=\"1\"/></Register>"
    "<Register name=\"HALF\" start=\"+0x8\" size=\"2\"><BitField name=\"A\" start=\"0\" size=\"4\"/></Register>"
    "<Register name=\"STATUS\" start=\"+0xc\" size=\"4\" access=\"ReadOnly\">"
    "<BitField name=\"A_VERY_LONG_FIELD_NAME\" start=\"4\" size=\"1\"/></Register>"
    "<Register name=\"WIDE\" start=\"+0x10\" size=\"8\"><BitField name=\"HIGH\" start=\"60\" size=\"4\"/></Register>"
    "<Register name=\"SMALL\" start=\"+0x18\" size=\"1\"><BitField name=\"LONGNAME\" start=\"0\" size=\"1\"/></Register>"
    "<Register name=\"ZERO\" start=\"+0x1c\" size=\"0\" access=\"ReadWrite\"/>"
    "</RegisterGroup>"
    "<MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x5000\"/>"
    "<MemorySegment name=\"FLASH\" start=\"0x100\" size=\"0x100\"/>"
    "</Root>";

// Walks the tree depth first, parents before children, and returns the first item whose name
// column matches, so a group is found before a register of the same name inside it. Gives nullptr
// when no name matches, which callers have to check before using the item. The cast relies on the
// list holding only DatasheetItem rows.
DatasheetItem *findItem(QTreeWidget *list, const QString &name)
{
    QTreeWidgetItemIterator it(list);
    for (; *it; ++it)
        if ((*it)->text(0) == name)
            return static_cast<DatasheetItem *>(*it);
    return nullptr;
}

} // namespace

TEST(Datasheet, ListAndLayout)
{
    // Declared before the view so that it is destroyed after it.
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString(kMap)) << map.errorText();
    DatasheetView view;
    view.resize(1000, 600);
    ASSERT_TRUE(view.load(Path(QStringLiteral("/tmp/device.xml")), &map));
    QTreeWidget *list = view.list();
    // Sorted by numeric address: 0x100 before 0x20000000 before 0x40000000.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("FLASH"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("RAM"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("0x00005000"));
    DatasheetItem *status = findItem(list, QStringLiteral("STATUS"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(1), QStringLiteral("0x4000000c"));
    EXPECT_EQ(status->text(2), QStringLiteral("4"));
    EXPECT_EQ(status->text(3), QStringLiteral("ReadOnly"));
    EXPECT_EQ(status->childCount(), 0) << "registers show no bit fields in the list";

    // Selecting a register lays its group out first.
    list->setCurrentItem(status);
    ASSERT_TRUE(view.pane()->currentGroup());
    EXPECT_EQ(view.pane()->currentGroup()->text(0), QStringLiteral("GPIO"));
    const QList<DatasheetPane::Element> &e = view.pane()->elements();
    ASSERT_EQ(e.size(), 7);
    struct Expect
    {
        const char *name;
        int bits, cellWidth;
        std::vector<int> cellSpans; // from the most significant bit
    };
    // Rows follow the address order of the registers, because entry k is compared with element k.
    // From 16 bits up the cell width is 960 / bits: 960 / 16 = 60, 960 / 32 = 30, 960 / 64 = 15.
    // The 8-bit registers don't follow that rule: BYTE gets 30 and SMALL, with its named one-bit
    // field, gets 60. ZERO has size 0 and is laid out as 32 bits.
    const Expect expected[] = {
        {"BYTE", 8, 30, {8}},
        {"TOP", 32, 30, {1, 31}},
        {"HALF", 16, 60, {12, 4}},
        {"STATUS", 32, 30, {27, 1, 4}},
        {"WIDE", 64, 15, {4, 60}},
        {"SMALL", 8, 60, {7, 1}},
        {"ZERO", 32, 30, {32}},
    };
    const int ls = QFontMetrics(QFont(QStringLiteral("Arial"), 10, QFont::Bold)).lineSpacing();
    for (int k = 0; k < 7; ++k) {
        const auto &r = e[k];
        EXPECT_EQ(r.name, QString::fromLatin1(expected[k].name));
        EXPECT_EQ(r.bits, expected[k].bits) << r.name.toStdString();
        EXPECT_EQ(r.cellWidth, expected[k].cellWidth) << r.name.toStdString();
        std::vector<int> spans;
        // A cell's span is stored at the index of its highest bit, while p counts cells from the
        // left, where the most significant bit is drawn. For STATUS, p = 0 reads bit 31 and gets
        // 27, p = 27 reads bit 4 and gets 1, p = 28 reads bit 3 and gets 4, and p = 32 ends the
        // walk.
        for (int p = 0; p < r.bits;) {
            const int i = r.bits - 1 - p;
            spans.push_back(r.span[size_t(i)]);
            p += r.span[size_t(i)];
        }
        EXPECT_EQ(spans, expected[k].cellSpans) << r.name.toStdString();
        if (k == 0)
            EXPECT_EQ(r.y, 10);
        else
            EXPECT_EQ(r.y, e[k - 1].y + e[k - 1].labelHeight + 2 * ls + 19) << r.name.toStdString();
    }
    // The long name is turned and the row grows to its width + 20.
    const int longWidth = QFontMetrics(QFont(QStringLiteral("Arial"), 9)).horizontalAdvance(QStringLiteral("A_VERY_LONG_FIELD_NAME"));
    EXPECT_EQ(e[3].labelHeight, std::max(30, longWidth + 20));
    // BYTE has no field name to turn, so its row stays at the minimum height.
    EXPECT_EQ(e[0].labelHeight, 30);
    EXPECT_EQ(e[3].access, QStringLiteral("ReadOnly"));
    EXPECT_EQ(e[0].access, QStringLiteral("Read/Write"));
    // A scroll bar clamps its value to its maximum, so a register near the end of the group can't
    // always reach the top of the pane.
    EXPECT_EQ(view.pane()->verticalScrollBar()->value(), std::min(status->y(), view.pane()->verticalScrollBar()->maximum()));

    // The cells as painted: each cell's gradient, computed here on its own, appears at the
    // cell's top row; neighbouring cells meet at 10 + position * cell width.
    QImage picture(1000, 1200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is read.
        QPainter p(&picture);
        view.pane()->drawContents(&p, 0, 0, 1000, 1200);
    }
    const QFontMetrics title(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    auto expectCell = [&](const DatasheetPane::Element &r, int position, int span, bool named) {
        const int top = r.y + title.lineSpacing();
        // The extra pixel makes neighbours share a border column. In TOP, position 0 covers x = 10
        // to 40 and position 1 starts at x = 40. Sampling at dx = 1 therefore stays off the shared
        // column.
        const QRect cell(10 + position * r.cellWidth, top, span * r.cellWidth + 1, r.labelHeight);
        QImage reference(cell.size(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter p(&reference);
            OmbrelLinearGradient(named ? 0xf08 : 0xf0b).drawGradientDown(&p, QRect(QPoint(0, 0), cell.size()));
        }
        // The border row and a row just inside it, away from the text.
        for (int dy : {0, 2})
            for (int dx : {1, cell.width() / 2})
                EXPECT_EQ(picture.pixelColor(cell.x() + dx, cell.y() + dy), reference.pixelColor(dx, dy))
                    << r.name.toStdString() << " cell at " << position << " (" << dx << "," << dy << ")";
    };
    expectCell(e[1], 0, 1, true);
    expectCell(e[1], 1, 31, false);
    // Positions count from the left, so HALF's field in bits 3 to 0 sits at position 16 - 4 = 12,
    // with its left edge at 10 + 12 * 60 = 730.
    expectCell(e[2], 12, 4, true);
    expectCell(e[0], 0, 8, false);
    savePicture(&view, QStringLiteral("datasheet"));
    view.pane()->verticalScrollBar()->setValue(e[3].y - 5);
    savePicture(&view, QStringLiteral("datasheet-scrolled"));
}

TEST(Datasheet, WholeSvdDevice)
{
    MemoryMap map;
    ASSERT_TRUE(map.importSVD(dravo::test::sourcePath(QStringLiteral("tests/data/svd/STM32F103.svd")), 0))
        << map.svdErrorText().toStdString();
    DatasheetView view;
    view.resize(1000, 600);
    view.load(Path(QStringLiteral("STM32F103.svd")), &map);
    int groups = 0;
    int registers = 0;
    QTreeWidgetItemIterator it(view.list());
    for (; *it; ++it) {
        auto *item = static_cast<DatasheetItem *>(*it);
        if (item->element()->elementType() != MemoryMapElement::RegisterGroup)
            continue;
        ++groups;
        // Making the group current is what lays it out, so the elements read next belong to this
        // group.
        view.list()->setCurrentItem(item);
        for (const DatasheetPane::Element &r : view.pane()->elements()) {
            ++registers;
            EXPECT_GE(r.bits, 8);
            EXPECT_LE(r.bits, 32);
            // For 8-bit registers the width is compared with itself, which leaves it unchecked;
            // wider ones must use 960 / bits.
            EXPECT_EQ(r.cellWidth, r.bits > 8 ? 960 / r.bits : r.cellWidth);
            int covered = 0;
            for (int p = 0; p < r.bits;) {
                const int s = r.span[size_t(r.bits - 1 - p)];
                // Has to be fatal: a span of 0 would leave p where it is and the loop would never
                // end.
                ASSERT_GE(s, 1);
                covered += s;
                p += s;
            }
            EXPECT_EQ(covered, r.bits) << r.name.toStdString();
        }
        QImage image(100, 100, QImage::Format_RGB32);
        QPainter p(&image);
        // Runs the painting code for every group. The pixels aren't looked at, so the small image
        // is left unfilled and the painter clips whatever falls outside it.
        view.pane()->drawContents(&p, 0, 0, 1000, 2000);
    }
    // These lower bounds keep the test from passing when the import yields few or no groups and
    // the loop checks next to nothing.
    EXPECT_GT(groups, 10);
    EXPECT_GT(registers, 300);
    view.list()->setCurrentItem(findItem(view.list(), QStringLiteral("GPIOA")));
    view.show();
    QCoreApplication::processEvents();
    savePicture(&view, QStringLiteral("datasheet-svd"));
}

TEST(Datasheet, LargeGroupPaintsOnlyTheBand)
{
    QByteArray text = "<Root><RegisterGroup name=\"BIG\" start=\"0x50000000\" size=\"0x1000\">";
    // Offsets are written in decimal here, four bytes apart, up to +3996 for R999, which still
    // fits in the group's size of 0x1000.
    for (int i = 0; i < 1000; ++i)
        text += "<Register name=\"R" + QByteArray::number(i) + "\" start=\"+" + QByteArray::number(i * 4)
            + "\" size=\"4\"><BitField name=\"F\" start=\"3\" size=\"2\"/></Register>";
    text += "</RegisterGroup></Root>";
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString(text.constData()));
    DatasheetView view;
    view.resize(900, 500);
    view.load(Path(QStringLiteral("big.xml")), &map);
    view.list()->setCurrentItem(findItem(view.list(), QStringLiteral("BIG")));
    ASSERT_EQ(view.pane()->elements().size(), 1000);
    QImage image(900, 500, QImage::Format_RGB32);
    QPainter p(&image);
    // The band lies well inside the content: a register takes at least 30 + 19 pixels plus two
    // title lines, so a thousand of them pass 49000. With a title line of 16 pixels the pitch is
    // 81, and a band of 500 touches about seven or eight registers, which the limit of 12 leaves
    // room for.
    view.pane()->drawContents(&p, 0, 40000, 900, 500);
    EXPECT_GT(view.pane()->lastPaintedCount(), 0);
    EXPECT_LT(view.pane()->lastPaintedCount(), 12);
}
