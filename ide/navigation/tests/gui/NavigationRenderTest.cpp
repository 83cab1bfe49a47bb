// The views of source navigation rendered to PNG files in the build tree to be looked at:
// navigation-<view>.png, or navigation-<view>@2x.png when run at QT_SCALE_FACTOR=2 (the CTest
// test ide_navigation.render_at_scale_2 does).
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/gui/QuickOpenDialog.h"
#include "ide/navigation/gui/SourceBrowserListView.h"
#include "ide/navigation/gui/XMLOutlineListViewItem.h"

#include "foundation/Path.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Saves the widget's picture and checks it has the device pixels of the scale and is not one
// flat colour.
void render(QWidget &widget, const char *name)
{
    widget.show();
    const QPixmap pixmap = widget.grab();
    const qreal ratio = pixmap.devicePixelRatio();
    const QString suffix = ratio > 1.5 ? QStringLiteral("@2x") : QString();
    const QImage image = pixmap.toImage();
    image.save(QStringLiteral(DRAVO_BINARY_DIR "/navigation-%1%2.png").arg(QLatin1String(name), suffix));
    EXPECT_EQ(image.width(), qRound(widget.width() * ratio)) << name;
    EXPECT_EQ(qRound(ratio), qRound(qApp->devicePixelRatio())) << name;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << name;
}

TEST(NavigationRender, EveryViewRenders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("board.cpp"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("namespace hal { int init(void); }\nclass Base { public: void reset(); };\n"
                   "class Led : public Base { public: void on(); protected: int level; };\n"
                   "struct Pin { int port; };\nint main(void) { return 0; }\n");
    }
    SourceBrowserDatabase database;
    SourceBrowserCParser parser(&database, nullptr, nullptr);
    parser.parseFile(Path(source));
    SourceBrowserListView tree(&database);
    tree.resize(300, 260);
    tree.setGrouping(SourceBrowserListView::GroupByKind);
    tree.expandAll();
    render(tree, "symbol-tree");

    OmbrelListView outline(nullptr);
    outline.setSorting(-1);
    outline.setAllColumnsShowFocus(true);
    outline.setHeaderHidden(true);
    outline.resize(360, 200);
    loadXMLStructure(&outline, QStringLiteral("<html><!-- header -->\n<body class=\"doc\"><h1>Blinky</h1>\n"
                                              "<p id=\"a\">Hello <b>world</b></p><ul><li>one</li></ul></body></html>"));
    outline.topLevelItem(0)->setExpanded(true);
    outline.topLevelItem(0)->child(1)->setExpanded(true);
    render(outline, "xml-outline");

    for (const char *name : {"main.c", "Makefile", "board.c", "sub/Board.h"}) {
        QDir().mkpath(QFileInfo(dir.filePath(QString::fromLatin1(name))).path());
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QuickOpenDialog quickOpen{Where(QDir(dir.path()))};
    quickOpen.resize(320, quickOpen.height());
    quickOpen.searchLine()->setText(QStringLiteral("a"));
    render(quickOpen, "quick-open");
}

} // namespace
