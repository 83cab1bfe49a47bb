// Pictures of the common dialogs in their main states, written to the build tree to be looked
// at (clipped text, overlaps, colours, icons); QT_SCALE_FACTOR=2 gives the same at twice the
// size (with DRAVO_RENDER_SUFFIX naming the files apart).
#include "ide/dialogs/AboutDialog.h"
#include "ide/dialogs/BookmarkEditDialog.h"
#include "ide/dialogs/DebugSearchPathDialog.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/dialogs/FontDialog.h"
#include "ide/dialogs/GotoSymbolDialog.h"
#include "ide/dialogs/KeyboardMapDialog.h"
#include "ide/dialogs/MacroDialog.h"
#include "ide/dialogs/PageSetupDialog.h"
#include "ide/dialogs/PrintPreviewDialog.h"

#include "foundation/MacroSystem.h"
#include "foundation/UserData.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ide/langs/gui/FindHistoryComboBox.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/dialogs/FindInterface.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ide/dialogs/tests/DialogEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Environment = DialogEnvironment;

// Builds the path in the build tree and creates missing folders, so a first run needs no
// preparation. The suffix is empty when the variable is not set. A later run with the same suffix
// writes to the same file names.
QString picturePath(const QString &name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/dialogs/pictures");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + qEnvironmentVariable("DRAVO_RENDER_SUFFIX") + QStringLiteral(".png");
}

// Shows the widget, lets the pending layout and paint events run, and writes what it looks like to
// a PNG file. The picture is not compared with a stored one; the one automatic check on its
// content is that it is not a single flat colour.
void save(QWidget &w, const QString &name)
{
    w.show();
    QApplication::processEvents();
    const QPixmap picture = w.grab();
    ASSERT_FALSE(picture.isNull()) << name.toStdString() << " " << w.width() << "x" << w.height();
    ASSERT_TRUE(picture.save(picturePath(name))) << name.toStdString();
    const QImage image = picture.toImage();
    bool varied = false;
    // Compares every second pixel of every second row with the top left one and stops at the first
    // that differs, so an ordinary dialog is settled after a few steps and just a blank one is
    // scanned to the end.
    for (int y = 0; y < image.height() && !varied; y += 2)
        for (int x = 0; x < image.width() && !varied; x += 2)
            varied = image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(varied) << name.toStdString();
}

// The find dialog needs something to search. This finds nothing, which is enough for a picture.
struct NoMatches : FindInterface
{
    bool find(QRegularExpression &, bool, bool) override { return false; }
};

TEST(CommonDialogsRender, FindDialogs)
{
    // Declared first in each test, so it is destroyed last and the settings outlive the dialogs
    // that use them.
    Environment env;
    // The settings are changed before the dialog is built, so that it can start with these options
    // on.
    env.settings.textEditorFindMatchCase->setValue(true);
    env.settings.textEditorFindUseRegExp->setValue(true);
    NoMatches view;
    FindDialog find(&view);
    find.findBox()->setEditText(QStringLiteral("HAL_GPIO_WritePin"));
    save(find, QStringLiteral("find-dialog-concealed"));
    find.extension()->reveal();
    save(find, QStringLiteral("find-dialog-revealed"));

    env.settings.findInFilesMatchWholeWord->setValue(true);
    FindFilesDialog files;
    files.setFindString(QStringLiteral("SystemCoreClock"));
    save(files, QStringLiteral("find-in-files-dialog-concealed"));
    files.scopeBox()->setCurrentIndex(FindFilesDialog::FolderAndSubfolders);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex. It is emitted by
    // hand here, so that the dialog reacts as it would to a user and reveals its further options.
    emit files.scopeBox()->activated(FindFilesDialog::FolderAndSubfolders);
    save(files, QStringLiteral("find-in-files-dialog-revealed"));
}

TEST(CommonDialogsRender, BookmarkFontAndMacroDialogs)
{
    Environment env;
    // The bookmark is filled in completely before the dialog is made from it, so the picture shows
    // each of these fields with a value.
    Bookmark b(QStringLiteral("/home/dev/blinky/src/main.c"), 41, 0, QStringLiteral("  Blinky main loop  "));
    b.setField(Bookmark::Rating, 4);
    b.setField(Bookmark::Channel, QStringLiteral("Favourites"));
    b.setField(Bookmark::Content, QStringLiteral("The LED toggles every 500 ms."));
    BookmarkEditDialog bookmark(nullptr, b);
    save(bookmark, QStringLiteral("bookmark-edit-dialog"));

    FontDialog fixed(true, nullptr, nullptr, true);
    fixed.setWindowTitle(QStringLiteral("Select Font"));
    fixed.setSelectedFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    // A fixed size keeps the pictures of both font dialogs the same size and easy to compare.
    fixed.resize(560, 420);
    save(fixed, QStringLiteral("font-dialog-fixed-pitch"));
    FontDialog normal(false, nullptr, nullptr, false);
    normal.setSelectedFont(QFont(QStringLiteral("Liberation Serif"), 18));
    normal.resize(560, 420);
    save(normal, QStringLiteral("font-dialog-modeless"));

    MacroSystem macros;
    // The global points to an object on this test's stack. It must be set before the macro dialog
    // is built and cleared before the test returns, or later tests would find a dangling pointer.
    macroSystem = &macros;
    macros.setSystemMacro(QStringLiteral("OmbrelDir"), QStringLiteral("/opt/dravoombrel"), QString());
    // Each entry is one NAME=value string. The $(HOME) reference is stored as text, so the picture
    // can show a macro that uses another.
    env.settings.globalMacros->setValue(
        QStringList{QStringLiteral("BoardDir=$(HOME)/boards"), QStringLiteral("Target=STM32F103")});
    MacroDialog macroDialog;
    macroDialog.resize(460, 380);
    save(macroDialog, QStringLiteral("macros-dialog"));
    macroSystem = nullptr;
}

// Text lines and a frame round the printable area.
struct SampleView : PrintInterface
{
    void initParameters(PrintParameters &) override {}
    // Keeps a copy of the parameters, because render is given just a page number. It takes the
    // painter and the page area from this copy, so this call must come before the first render.
    void beginPrinting(const PrintParameters &p) override { parameters = p; }
    int totalPages() override { return 3; }
    void render(int page) override
    {
        QPainter *p = parameters.painter;
        // The right and bottom values are the last coordinates on the page, hence the added 1: a
        // right value of 599 makes a width of 600.
        const QRect area(0, 0, parameters.right + 1, parameters.bottom + 1);
        p->setPen(Qt::darkGray);
        // With a one-pixel pen, drawRect reaches one pixel past the rectangle's width and height.
        // Taking 1 off both keeps the frame inside the page.
        p->drawRect(area.adjusted(0, 0, -1, -1));
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        // The letter height follows the page height, so the text shrinks with the preview, but not
        // below 4 pixels, which also keeps the size valid on a tiny page.
        f.setPixelSize(qMax(4, area.height() / 50));
        p->setFont(f);
        p->setPen(Qt::black);
        const int line = f.pixelSize() + 2;
        for (int i = 0; (i + 2) * line < area.height(); ++i)
            p->drawText(4, (i + 1) * line, QStringLiteral("%1: for (int i = 0; i < n; ++i) toggle(LED%2);")
                                               .arg(page * 100 + i + 1).arg(i % 4));
    }
    void endPrinting() override {}
    PrintParameters parameters;
};

TEST(CommonDialogsRender, PageSetupAndPrintPreview)
{
    Environment env;
    PageSetupDialog setup;
    save(setup, QStringLiteral("page-setup-a4-portrait"));
    setup.setPageSize(PageSizes::Letter);
    setup.setOrientation(PageSizes::Landscape);
    setup.setLeftMargin(40);
    save(setup, QStringLiteral("page-setup-letter-landscape"));

    SampleView view;
    PrintPreviewDialog preview(&view);
    preview.resize(560, 680);
    preview.setPageNumber(1);
    save(preview, QStringLiteral("print-preview-portrait"));
    // Set after the first preview has been saved and before the second is built, so each picture
    // has its own orientation.
    env.settings.printingOrientation->setValue(1);
    // A second view, since each one stores the parameters of the preview that prints through it.
    SampleView wide;
    PrintPreviewDialog landscape(&wide);
    landscape.resize(700, 560);
    // The view reports three pages, so this picture shows the lines numbered from 301.
    landscape.lastPage();
    save(landscape, QStringLiteral("print-preview-landscape-last-page"));
}

struct SampleRegisters : DebugLocateDialog::Registers
{
    QStringList names() override { return {QStringLiteral("pc"), QStringLiteral("sp"), QStringLiteral("lr")}; }
    QString value(const QString &name) override
    {
        // Names other than pc and sp get the last value, so lr needs no test of its own.
        return name == QLatin1String("pc") ? QStringLiteral("0x08000134")
                                            : name == QLatin1String("sp") ? QStringLiteral("0x20004ff0")
                                                                          : QStringLiteral("0xfffffff9");
    }
    // Leaves the numbers as they are, since the picture is taken without looking up an address.
    void locate(unsigned *) override {}
};

TEST(CommonDialogsRender, DebugSearchPathsAndLocate)
{
    Environment env;
    PathMap map;
    // One file has a replacement path and the other an empty one, so the picture shows both kinds
    // of row.
    map.add(Path("/home/build/blinky/src/main.c"), Path("/work/blinky/src/main.c"), true);
    map.add(Path("/home/build/blinky/src/startup.s"), Path(""), false);
    DebugSearchPathDialog paths({QStringLiteral("/usr/share/dravoombrel/src"), QStringLiteral("$(HOME)/libs")},
                                {QStringLiteral("$(ProjectDir)/../common")}, map, true);
    save(paths, QStringLiteral("debug-search-paths-dialog"));

    SampleRegisters registers;
    DebugLocateDialog locate(&registers);
    save(locate, QStringLiteral("debug-locate-dialog"));
}

TEST(CommonDialogsRender, GotoSymbol)
{
    Environment env;
    // The folder and the source file in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("blinky.c"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("struct led { int pin; int on; };\nint tickCount;\nvoid SysTick_Handler(void) { ++tickCount; }\n"
            "void toggle(struct led *l) { l->on = !l->on; }\nint GotoSymbol(int n) { return n; }\n"
            "static int gotoSymbolHelper(int x) { return x; }\nint main(void) { return GotoSymbol(1); }\n");
    // Closing writes out the buffered text. The parser opens the file by its path and could
    // otherwise find it empty or cut short.
    f.close();
    SourceBrowserDatabase database;
    SourceBrowserCParser(&database, nullptr, nullptr).parseFile(Path(source));
    // The source is static and the lambda refers to the local database, so it is reset at the end
    // of the test.
    GotoSymbolDialog::setDatabaseSource([&database] { return &database; });
    // The names toggle, GotoSymbol and gotoSymbolHelper contain "to", with different letter case
    // and positions, while main and tickCount do not.
    GotoSymbolDialog dialog(nullptr, QStringLiteral("to"));
    dialog.methodCombo()->setCurrentIndex(GotoSymbolDialog::Natural);
    emit dialog.methodCombo()->activated(GotoSymbolDialog::Natural);
    save(dialog, QStringLiteral("goto-symbol-dialog"));
    // Emitting the header's signal has the effect of a click on the second column, so the same
    // list is pictured in another order.
    emit dialog.symbolList()->header()->sectionClicked(1);
    save(dialog, QStringLiteral("goto-symbol-dialog-by-container"));
    GotoSymbolDialog::setDatabaseSource(nullptr);
}

TEST(CommonDialogsRender, KeyboardMapAndAbout)
{
    Environment env;
    // Holds the commands for this test alone. It is declared before the dialog and so outlives it.
    QObject registry;
    // The rows cover a command with two shortcuts, with one, and with none. An empty QKeySequence
    // means that no key is assigned.
    const struct {
        const char *name, *text, *menu, *tip;
        QKeySequence key, alt;
    } commands[] = {
        {"BuildBuild", "Build", "&Build %1", "Build the active project", QKeySequence(Qt::Key_F7),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)},
        {"DebugGo", "Go", "&Go", "Start or continue debugging", QKeySequence(Qt::Key_F5), QKeySequence()},
        {"EditFind", "Find", "&Find...", "Find text in the current document", QKeySequence(Qt::CTRL | Qt::Key_F),
         QKeySequence()},
        {"ToolsOptions", "Options", "&Options...", "Change the environment options", QKeySequence(), QKeySequence()},
    };
    for (const auto &c : commands) {
        auto *a = new OmbrelAction(QString::fromLatin1(c.text), QString::fromLatin1(c.menu), c.key, c.alt, &registry,
                                   c.name);
        a->setStatusTip(QString::fromLatin1(c.tip));
    }
    // Built after the loop, so that all four commands are in the registry when the dialog is
    // handed it.
    KeyboardMapDialog map(nullptr, &registry);
    save(map, QStringLiteral("keyboard-map-dialog"));

    AboutDialog about;
    save(about, QStringLiteral("about-dialog"));
}

} // namespace
