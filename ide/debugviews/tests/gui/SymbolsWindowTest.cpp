// The symbols window offscreen over the debugger of a stopped program: the executable chooser,
// the groupings and their cycle, the columns, the filter's red mark (pixels probed), export as
// text, printing (and its refusal of a print area under one line), the context menu and the
// symbol operations; each state rendered to a PNG picture to be looked at.
#include "debugger/symdbgif.h"
#include "foundation/UserData.h"
#include "ide/debugviews/BreakpointStore.h"
#include "ide/debugviews/gui/SymbolsWindow.h"
#include "ide/debugviews/tests/gui/WindowsTestSupport.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "tests/common/TestUtil.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace {

class SymbolsWindowTest : public WindowsTest
{
protected:
    QImage render(QWidget *w, const QString &name, QSize size = QSize(520, 360))
    {
        return WindowsTest::render(w, name, size);
    }
};

QStringList headers(SymbolsWindow &w)
{
    QStringList h;
    for (int c = 0; c < w.model().columnCount(); ++c)
        h << w.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return h;
}

TEST_F(SymbolsWindowTest, BrowsesTheProgramsSymbols)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    SymbolsWindow w(QStringLiteral("&Symbols"), QPixmap(), QStringLiteral("SymbolsWindow"), nullptr,
                    QStringLiteral("$ide_symbols_window"));
    EXPECT_EQ(w.dockSite("Browse"), "*DockRightMiddle");
    EXPECT_EQ(w.dockSite("Debug"), "DockRightMiddle");
    render(&w, QStringLiteral("symbols-by-section"));
    ASSERT_EQ(w.executables()->count(), 1);
    EXPECT_EQ(w.executables()->currentText(), QFileInfo(s.sim->debugger.executableNames().last()).fileName());
    EXPECT_EQ(headers(w), QStringList({"Name", "Value", "Range"}));
    ASSERT_GT(w.model().rowCount(), 2);

    // The cycle: source file, type, section, alphabetical, source file.
    EXPECT_EQ(w.grouping(), SymbolRows::BySection);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        w.cycleButton()->click();
        seen.push_back(w.grouping());
        EXPECT_EQ(w.cycleButton()->icon().cacheKey(), w.groupingAction(w.grouping())->icon().cacheKey());
    }
    EXPECT_EQ(seen, std::vector<int>({SymbolRows::Alphabetical, SymbolRows::BySourceFile, SymbolRows::ByType,
                                      SymbolRows::BySection}));
    w.groupByType();
    // Grouped by type, the categories are open.
    for (int r = 0; r < w.model().rowCount(); ++r)
        EXPECT_TRUE(w.view()->isExpanded(w.model().index(r, 0)));
    render(&w, QStringLiteral("symbols-by-type"));

    // Columns: all, none, and the size column after range, right-aligned.
    w.allColumns();
    EXPECT_EQ(headers(w), QStringList({"Name", "Value", "Range", "Size", "Section", "Type"}));
    w.noColumns();
    EXPECT_EQ(headers(w), QStringList({"Name"}));
    w.columnAction(SymbolRows::Range)->setChecked(true);
    w.columnAction(SymbolRows::Size)->setChecked(true);
    EXPECT_EQ(headers(w), QStringList({"Name", "Range", "Size"}));

    // The filter: flat, the match in red.
    w.searchBox()->lineEdit()->setText(QStringLiteral("SPECT"));
    ASSERT_EQ(w.model().rowCount(), 1);
    SymbolNode *inspect = w.model().node(w.model().index(0, 0));
    EXPECT_EQ(inspect->name, "inspect");
    const QImage picture = render(&w, QStringLiteral("symbols-filtered"));
    Q_UNUSED(picture);
    const QImage viewport = w.view()->viewport()->grab().toImage();
    const qreal dpr = viewport.devicePixelRatio();
    const QRect r = w.view()->visualRect(w.model().index(0, 0));
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = viewport.pixelColor(int(x * dpr), int(y * dpr));
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_GT(red, 10) << "the matching fragment is drawn in red";
    w.searchBox()->lineEdit()->clear();
    EXPECT_GT(w.model().rowCount(), 2);

    // Export: one line per row to a new editor titled by the executable.
    s.host.records.clear();
    w.exportAsText();
    ASSERT_EQ(s.host.records.size(), 1);
    EXPECT_EQ(s.host.records[0].what, "createNewTextEditor");
    EXPECT_EQ(s.host.records[0].arguments.first(), w.executables()->currentText());
    EXPECT_EQ(s.host.records[0].arguments.size() - 1, w.model().rows().rowCount());

    // Printing: the pages the lines need, drawn in black; an area under one line is refused.
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    PrintParameters p;
    p.painter = &painter;
    p.right = 599;
    p.bottom = 799;
    w.initParameters(p);
    w.beginPrinting(p);
    const int lineSpacing = painter.fontMetrics().lineSpacing();
    const int perPage = 800 / lineSpacing;
    EXPECT_EQ(w.totalPages(), (w.model().rows().rowCount() + perPage - 1) / perPage);
    w.render(0);
    painter.end();
    int dark = 0;
    for (int y = 0; y < lineSpacing * 2; ++y)
        for (int x = 0; x < 300; ++x)
            dark += qGray(page.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
    QImage tiny(600, 800, QImage::Format_RGB32);
    QPainter tinyPainter(&tiny);
    p.painter = &tinyPainter;
    p.bottom = 2;
    w.initParameters(p);
    w.beginPrinting(p);
    EXPECT_EQ(w.totalPages(), 0);
    EXPECT_EQ(w.printError(), "Print area too small");
    EXPECT_EQ(s.host.lastError(), "Print area too small");
    w.render(0);
    tinyPainter.end();
    const int pdfPages = printToPdf(w, dir.filePath("symbols.pdf"));
    EXPECT_EQ(pdfPages, w.totalPages());
    EXPECT_GT(pdfPages, 0);

    // The context menu of a symbol, and its operations.
    w.groupByNone();
    SymbolNode *main = nullptr;
    for (const auto &n : w.model().rows().top())
        if (n->name == QLatin1String("main"))
            main = n.get();
    ASSERT_NE(main, nullptr);
    OmbrelPopupMenu *menu = w.buildMenu(w.model().indexOf(main));
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction *a : menu->actions()) {
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        if (a->objectName() == QLatin1String("SetExpressionBreakpoint")) {
            EXPECT_EQ(static_cast<OmbrelAction *>(a)->argument(), "\"main\"");
        }
    }
    delete menu;
    EXPECT_EQ(names, QStringList({"SymbolBrowserGoToDefinition", "|", "DebugAddToWatch", "DebugLocateMemory",
                                  "DebugLocateDisassembly", "SetExpressionBreakpoint", "|", "symbol-properties"}));
    // The debug information gives main its source file: Go To Definition is offered.
    const bool hasFile = !main->symbol->fileNameString().isEmpty();
    EXPECT_TRUE(hasFile);
    EXPECT_TRUE(w.goToDefinitionAction()->isEnabled());
    BreakpointStore store(&s.host);
    w.breakpoints = &store;
    w.setExpressionBreakpoint();
    ASSERT_NE(store.find(QStringLiteral("main")), nullptr);
    EXPECT_NE(store.find(QStringLiteral("main"))->breakpoint, nullptr);
    s.host.records.clear();
    w.goToDefinition();
    w.locateDisassembly();
    w.showProperties();
    if (hasFile) {
        ASSERT_FALSE(s.host.records.isEmpty());
        EXPECT_EQ(s.host.records[0].what, "locateTextEditor");
        EXPECT_EQ(s.host.records[0].arguments[2].toInt(), main->symbol->line());
        s.host.records.removeFirst();
    }
    ASSERT_EQ(s.host.records.size(), 2);
    EXPECT_EQ(s.host.records[0].arguments[0], QStringLiteral("0x%1").arg(main->symbol->start(), 0, 16));
    EXPECT_EQ(s.host.records[1].arguments[1], "Symbol Properties [main]");

    // Sorting by the range column orders by start address.
    w.view()->header()->setSortIndicator(1, Qt::AscendingOrder);
    unsigned last = 0;
    for (const auto &n : w.model().rows().top()) {
        EXPECT_GE(n->symbol->start(), last);
        last = n->symbol->start();
    }
    render(&w, QStringLiteral("symbols-sorted-by-range"));
}

// Go To Definition opens the file and line the debug information gives: for a function the
// line of its first address as addr2line reads the line table, for a variable its declaration
// as llvm-dwarfdump prints it; the type column shows the declared type's name.
// The column widths: in a narrow list the names fit (up to half the list at least) and a value
// column its eight digits; a width the user gives is stored by column, not by place, and the
// next window (the next session) shows it again wherever that column then is.
TEST_F(SymbolsWindowTest, ColumnsFitTheNamesAndKeepTheUsersWidths)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    PropertyClass storedClass(QStringLiteral("Environment/Symbol Browser/Headers/Symbols"), PropertyClass::String);
    EnvironmentPropertyValue stored(&storedClass, EnvironmentPropertyValue::ProductScope);
    stored.setPropertyValue(QString());
    auto open = [&](std::unique_ptr<SymbolsWindow> &w) {
        w = std::make_unique<SymbolsWindow>(QStringLiteral("&Symbols"), QPixmap(), QStringLiteral("SymbolsWindow"),
                                            nullptr, QStringLiteral("$ide_symbols_window"));
        w->resize(260, 320);
        w->show();
        QApplication::processEvents();
        w->groupByNone();
    };
    std::unique_ptr<SymbolsWindow> w;
    open(w);
    render(w.get(), QStringLiteral("symbols-narrow"), QSize(260, 320));
    QHeaderView *header = w->view()->header();
    ASSERT_EQ(headers(*w), QStringList({"Name", "Value", "Range"}));
    const QFontMetrics fm(w->view()->font());
    int widest = 0;
    for (int r = 0; r < w->model().rowCount(); ++r)
        widest = std::max(widest, fm.horizontalAdvance(w->model().index(r, 0).data().toString()));
    const int list = w->view()->viewport()->width();
    EXPECT_GE(header->sectionSize(0), std::min(widest + 16, list / 2)) << "widest name " << widest << ", list " << list;
    EXPECT_GE(header->sectionSize(1), fm.horizontalAdvance(QStringLiteral("00000000")));
    stored.unload();
    EXPECT_EQ(stored.propertyValue(), QString()) << "the window's own fitting is not the user's";

    // The user's widths: the name's and the range's (the last column follows the list).
    header->resizeSection(0, 150);
    w->columnAction(SymbolRows::Size)->setChecked(true);
    header->resizeSection(2, 111);
    stored.unload();
    EXPECT_EQ(stored.propertyValue(), QStringLiteral("150,0,111,0,0,0"));
    w.reset();

    struct Case {
        const char *name;
        bool value, range, size;
        QList<int> widths; // of the columns shown but the last
    };
    const Case cases[] = {
        {"as left", true, true, true, {150, -1, 111}},
        {"range second", false, true, true, {150, 111}},
        {"name alone before the size", false, false, true, {150}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(w);
        w->columnAction(SymbolRows::Value)->setChecked(c.value);
        w->columnAction(SymbolRows::Range)->setChecked(c.range);
        w->columnAction(SymbolRows::Size)->setChecked(c.size);
        header = w->view()->header();
        ASSERT_EQ(header->count(), c.widths.size() + 1);
        for (int i = 0; i < c.widths.size(); ++i) {
            if (c.widths[i] > 0) {
                EXPECT_EQ(header->sectionSize(i), c.widths[i]) << "column " << i;
            }
        }
        w.reset();
    }
}

TEST_F(SymbolsWindowTest, GoToDefinitionOpensTheDeclaration)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    SymbolsWindow w(QStringLiteral("&Symbols"), QPixmap(), QStringLiteral("SymbolsWindow"), nullptr,
                    QStringLiteral("$ide_symbols_window"));
    w.groupByNone();
    render(&w, QStringLiteral("symbols-alphabetical"));
    const QString elf = s.sim->debugger.executableNames().last();
    auto canonical = [](const QString &path) { return QFileInfo(path).canonicalFilePath(); };
    struct Case {
        const char *name;
        bool function;
        const char *type;
    };
    const Case cases[] = {
        {"main", true, "int"}, {"inspect", true, "int"}, {"recurse", true, "int"}, {"fixture_done", true, "void"},
        {"big", false, nullptr}, {"depth_reached", false, "int"}, {"origin", false, "point"}, {"sink", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SymbolNode *node = nullptr;
        for (const auto &n : w.model().rows().top())
            if (n->name == QLatin1String(c.name))
                node = n.get();
        ASSERT_NE(node, nullptr);
        QString file;
        int line = 0;
        if (c.function) {
            const dravo::test::ToolResult r = dravo::test::runTool(
                QStringLiteral("arm-none-eabi-addr2line"), {"-e", elf, QString::number(node->symbol->start(), 16)});
            ASSERT_EQ(r.exitCode, 0) << "arm-none-eabi-addr2line is installed by scripts/install-deps";
            const QString answer = QString::fromUtf8(r.out).trimmed().section(QLatin1Char(' '), 0, 0);
            file = answer.section(QLatin1Char(':'), 0, -2);
            line = answer.section(QLatin1Char(':'), -1).toInt();
        } else {
            const dravo::test::ToolResult r =
                dravo::test::runTool(QStringLiteral("llvm-dwarfdump"), {QStringLiteral("--name=") + c.name, elf});
            ASSERT_EQ(r.exitCode, 0) << "llvm-dwarfdump is installed by scripts/install-deps";
            // The variable's entry (a member of the same name comes as DW_TAG_member).
            const QString all = QString::fromUtf8(r.out);
            const QString out = all.mid(all.indexOf(QLatin1String("DW_TAG_variable")));
            const QRegularExpressionMatch f = QRegularExpression(QStringLiteral("DW_AT_decl_file\\s*\\(\"([^\"]+)\"\\)")).match(out);
            const QRegularExpressionMatch l = QRegularExpression(QStringLiteral("DW_AT_decl_line\\s*\\((\\d+)\\)")).match(out);
            ASSERT_TRUE(f.hasMatch() && l.hasMatch()) << out.toStdString();
            file = f.captured(1);
            line = l.captured(1).toInt();
        }
        ASSERT_GT(line, 0);
        delete w.buildMenu(w.model().indexOf(node));
        EXPECT_TRUE(w.goToDefinitionAction()->isEnabled());
        s.host.records.clear();
        w.view()->setCurrentIndex(w.model().indexOf(node));
        w.goToDefinition();
        ASSERT_EQ(s.host.records.size(), 1);
        EXPECT_EQ(s.host.records[0].what, "locateTextEditor");
        EXPECT_EQ(canonical(s.host.records[0].arguments[0]), canonical(file));
        EXPECT_EQ(s.host.records[0].arguments[2].toInt(), line);
        if (c.type) {
            EXPECT_EQ(node->symbol->dataTypeString(), QString::fromLatin1(c.type));
        }
    }
    // A category row (here a section heading) offers no symbol commands.
    w.groupBySection();
    const QModelIndex section = w.model().index(0, 0);
    ASSERT_TRUE(section.isValid());
    EXPECT_EQ(w.buildMenu(section), nullptr);
}

} // namespace
