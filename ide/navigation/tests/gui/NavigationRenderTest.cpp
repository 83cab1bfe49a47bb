// The views of source navigation rendered to PNG files in the build tree to be looked at:
// navigation-<view>.png, or navigation-<view>@2x.png when run at QT_SCALE_FACTOR=2 (the CTest
// test ide_navigation.render_at_scale_2 does).
#include "NavigationWindowsSupport.h"

#include "ide/editor/CodeEdit.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "ide/navigation/gui/QuickOpenDialog.h"
#include "ide/navigation/gui/SourceBrowserListView.h"
#include "ide/navigation/gui/XMLOutlineListViewItem.h"

#include "foundation/Path.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTemporaryDir>

namespace {

// Saves the widget's picture and checks it has the device pixels of the scale and is not one
// flat colour.
void render(QWidget &widget, const char *name)
{
    // The widget is shown first, then grab() paints it into a pixmap, so windows lying over it on
    // the screen do not matter.
    widget.show();
    const QPixmap pixmap = widget.grab();
    const qreal ratio = pixmap.devicePixelRatio();
    // A ratio of 1 gives the plain name and 2 gives "@2x", so runs at the two scales do not
    // overwrite each other's pictures.
    const QString suffix = ratio > 1.5 ? QStringLiteral("@2x") : QString();
    const QImage image = pixmap.toImage();
    image.save(QStringLiteral(DRAVO_BINARY_DIR "/navigation-%1%2.png").arg(QLatin1String(name), suffix));
    // The image is measured in device pixels and the widget in logical ones: a width of 300 at
    // ratio 2 must give 600.
    EXPECT_EQ(image.width(), qRound(widget.width() * ratio)) << name;
    EXPECT_EQ(qRound(ratio), qRound(qApp->devicePixelRatio())) << name;
    // Sampling every third pixel in both directions reads about a ninth of the image. A blank
    // widget yields one colour, while text and icons bring well over the 20 required.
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
        // The inner block closes the file, and so flushes it, before the parser reads it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("namespace hal { int init(void); }\nclass Base { public: void reset(); };\n"
                   "class Led : public Base { public: void on(); protected: int level; };\n"
                   "struct Pin { int port; };\nint main(void) { return 0; }\n");
    }
    SourceBrowserDatabase database;
    // With no outliner attached, the parse serves only to fill the database that the tree is built
    // from.
    SourceBrowserCParser parser(&database, nullptr, nullptr);
    parser.parseFile(Path(source));
    SourceBrowserListView tree(&database);
    tree.resize(300, 260);
    tree.setGrouping(SourceBrowserListView::GroupByKind);
    tree.expandAll();
    render(tree, "symbol-tree");

    OmbrelListView outline(nullptr);
    // Turns sorting off, so the elements stay in document order.
    outline.setSorting(-1);
    outline.setAllColumnsShowFocus(true);
    outline.setHeaderHidden(true);
    outline.resize(360, 200);
    loadXMLStructure(&outline, QStringLiteral("<html><!-- header -->\n<body class=\"doc\"><h1>Blinky</h1>\n"
                                              "<p id=\"a\">Hello <b>world</b></p><ul><li>one</li></ul></body></html>"));
    outline.topLevelItem(0)->setExpanded(true);
    // Child 0 of the html row is the comment, so the body is child 1. Only these two rows are
    // opened by hand, the parent first.
    outline.topLevelItem(0)->child(1)->setExpanded(true);
    render(outline, "xml-outline");

    for (const char *name : {"main.c", "Makefile", "board.c", "sub/Board.h"}) {
        // Creates "sub" for the last name; for the others the path is the temporary directory
        // itself, which exists already.
        QDir().mkpath(QFileInfo(dir.filePath(QString::fromLatin1(name))).path());
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QuickOpenDialog quickOpen{Where(QDir(dir.path()))};
    quickOpen.resize(320, quickOpen.height());
    // Setting the text filters the list as typing would, so the picture shows matches for "a".
    quickOpen.searchLine()->setText(QStringLiteral("a"));
    render(quickOpen, "quick-open");
}

// The source navigator without a project, in its two symbol views and in the file view; the
// code outline on a C file with the caret's row marked, its preview, and an XML document.
TEST(NavigationRender, WindowsInTheirStates)
{
    navtest::NavigationWorld world;
    world.write("main.c", "#include \"board.h\"\n// Blinks the LED.\nint main(void)\n{\n    board_init();\n"
                          "    for (;;)\n        led_toggle();\n}\n");
    world.write("board.h", "#define LED_PIN 5\nvoid board_init(void);\nvoid led_toggle(void);\n"
                           "struct Board { int revision; const char *name; };\n");
    world.write("board.c", "#include \"board.h\"\nstatic int state;\nvoid board_init(void) { state = 0; }\n"
                           "void led_toggle(void) { state = !state; }\n");
    world.write("startup.s", "    .global reset\nreset:\n    b main\n");
    world.load(QStringLiteral("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Blinky\" version=\"2\">"
                              "<project Name=\"Blinky\"><folder Name=\"Source Files\"><file file_name=\"main.c\"/>"
                              "<file file_name=\"board.c\"/><file file_name=\"board.h\"/></folder>"
                              "<folder Name=\"System Files\"><file file_name=\"startup.s\"/></folder></project>"
                              "</solution>"),
               QStringLiteral("Blinky"));

    SourceBrowserWindow navigator(QStringLiteral("Source &Navigator"), QPixmap(), QStringLiteral("SourceNavigatorWindow"),
                                  nullptr, QStringLiteral("$ide_source_navigator"));
    navigator.resize(300, 320);
    ProjectElement *project = world.mainWindow.active;
    // The active project is taken away for one picture and put back afterwards; the window follows
    // only when it is refreshed.
    world.mainWindow.active = nullptr;
    // The slot is called by name. invokeMethod returns false if no such slot exists, so a renamed
    // one fails here and does not leave a stale picture unnoticed.
    ASSERT_TRUE(QMetaObject::invokeMethod(&navigator, "refresh"));
    render(navigator, "navigator-no-project");
    world.mainWindow.active = project;
    ASSERT_TRUE(QMetaObject::invokeMethod(&navigator, "refresh"));
    navigator.listView()->expandAll();
    render(navigator, "navigator-functions");
    // Changing a combo box's index from code does not emit activated, so the signal is emitted by
    // hand, as if the user had chosen the entry. Index 1 is the class view, 2 the file view and 0
    // the function view.
    emit navigator.viewCombo()->activated(1);
    // The rows of the new view need expanding again; the earlier call covered only the rows that
    // existed then.
    navigator.listView()->expandAll();
    render(navigator, "navigator-classes");
    emit navigator.viewCombo()->activated(2);
    render(navigator, "navigator-files");
    emit navigator.viewCombo()->activated(0);

    OutlineWindow outline(QStringLiteral("Code O&utline"), QPixmap(), QStringLiteral("OutlineWindow"), nullptr,
                          QStringLiteral("$ide_outline_window"));
    outline.resize(300, 260);
    outline.show();
    CodeEdit source(nullptr, Path(world.path("board.h")));
    // The editor is given its lines directly, and they repeat those written to board.h above.
    source.setText(QStringList{"#define LED_PIN 5", "void board_init(void);", "void led_toggle(void);",
                               "struct Board { int revision; const char *name; };"});
    // The caret is placed before the editor becomes active, so the outline has a caret row to mark
    // when it is first filled.
    source.setCaret({2, 0}, true);
    outline.setActive(&source);
    outline.structureView()->expandAll();
    render(outline, "outline-c");
    // The preview gets fixed HTML, which makes the picture independent of whatever would normally
    // fill it.
    outline.previewView()->setHtml(QStringLiteral("<h2>board.h</h2><p><b>board_init</b>: sets the board up.</p>"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&outline, "viewPreviewToggled", Q_ARG(bool, true)));
    render(outline, "outline-preview");
    // Goes back to the structure pane, since the next picture is of the XML tree and not of the
    // preview.
    ASSERT_TRUE(QMetaObject::invokeMethod(&outline, "viewStructureToggled", Q_ARG(bool, true)));
    // The title is Chinese in the file and Greek in the editor, so the picture tells which of the
    // two texts the outline was built from. The accents and the check mark also show whether UTF-8
    // survives.
    const QString xmlPath = world.write("notes.xml", "<doc>\n<!-- Grüße ✓ -->\n<title>温度 sensor</title>\n"
                                                     "<section id=\"a\"><p>Hello</p></section>\n</doc>\n");
    CodeEdit xml(nullptr, Path(xmlPath));
    xml.setText(QStringList{"<doc>", "<!-- Grüße ✓ -->", "<title>Θερμόμετρο sensor</title>",
                            "<section id=\"a\"><p>Hello</p></section>", "</doc>"});
    // The same window moves from a C file to an XML document, so the rows of the former must give
    // way to the new structure.
    outline.setActive(&xml);
    outline.structureView()->expandAll();
    render(outline, "outline-xml");
}

} // namespace
