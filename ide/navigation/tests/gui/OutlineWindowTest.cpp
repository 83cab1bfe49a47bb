// The code outline following editors offscreen: which documents get which outline, when the
// outline is rebuilt, the caret's row marked bold and selected (and painted so), pressing a row,
// the two views, and XML text outside Latin-1.
#include "NavigationWindowsSupport.h"

#include "ide/editor/CodeEdit.h"
#include "ide/navigation/gui/OutlineListViewItem.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>

#include <functional>

using navtest::NavigationWorld;

namespace {

// Counts the previews asked for; a DocGen source gets one row per line that starts with "@".
class CountingDocumentation : public OutlineDocumentation
{
public:
    // Acts for the documentation generator. For a .dg file it also fills the structure tree,
    // reading the text from disk and not from the editor, which is why the fixture writes each
    // text to a file as well. The returned page names the file, so a test can tell whose preview
    // is on show.
    QString previewDocumentation(int, const Path &file, QTreeWidget *structure, int caretLine) override
    {
        ++calls;
        lastCaretLine = caretLine;
        if (file.osPathQString().endsWith(QLatin1String(".dg"))) {
            QFile in(file.osPathQString());
            if (in.open(QIODevice::ReadOnly)) {
                int line = 0;
                QTreeWidgetItem *after = nullptr;
                for (const QByteArray &text : in.readAll().split('\n')) {
                    if (text.startsWith('@')) {
                        // Passing the previous row keeps the rows in file order; a null one puts
                        // the first row at the top.
                        auto *row = new OutlineListViewItem(structure, after, line);
                        row->setText(0, QString::fromUtf8(text.mid(1)));
                        after = row;
                    }
                    // Counts every line, with or without "@", so a row holds its zero-based line
                    // in the file: in "@Intro\ntext\n@Usage" the rows get 0 and 2.
                    ++line;
                }
            }
        }
        // A C file without documentation comments gives no preview (as the generator does).
        if (QFileInfo(file.osPathQString()).fileName().startsWith(QLatin1String("undocumented")))
            return {};
        return QStringLiteral("<h1>Preview %1</h1>").arg(QFileInfo(file.osPathQString()).fileName());
    }
    int calls = 0;
    int lastCaretLine = -1;
};

const char *kSource = "#include <stdio.h>\n"   // 0
                      "\n"                     // 1
                      "int counter;\n"         // 2
                      "\n"                     // 3
                      "int main(void)\n"       // 4
                      "{\n"                    // 5
                      "    return counter;\n"  // 6
                      "}\n"                    // 7
                      "struct Pin { int port; };\n"; // 8

class CodeOutline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the window exists, so the first outline already reaches the counting object
        // and calls starts from 0.
        setOutlineDocumentation(&documentation);
        // With grouping off, declarations are not gathered under heading rows, and the tests can
        // count on fixed row positions. Changing these once a document is outlined would rebuild
        // the outline and disturb the counts.
        for (EnvironmentPropertyValue *value :
             {world.settings->windowsOutlineGroupIncludes, world.settings->windowsOutlineGroupDefines,
              world.settings->windowsOutlineGroupTopLevelItems, world.settings->windowsOutlineGroupVisibility})
            value->setValue(QStringLiteral("No"));
        window = std::make_unique<OutlineWindow>(QStringLiteral("Code O&utline"), QPixmap(),
                                                 QStringLiteral("OutlineWindow"), nullptr,
                                                 QStringLiteral("$ide_outline_window"));
        window->resize(300, 300);
        // The window has to be visible, because setActive on a hidden one leaves it without an
        // editor or rows.
        window->show();
    }
    void TearDown() override
    {
        // The window goes first because it refers to the active editor, which the next step
        // destroys. The documentation is unhooked last, yet before the member itself is gone.
        window.reset();
        editors.clear();
        setOutlineDocumentation(nullptr);
    }

    // An editor on a file written with the text.
    CodeEdit *editor(const QString &name, const QByteArray &text)
    {
        const QString path = world.write(name, text);
        // The fixture owns the editor and the returned pointer stays good until TearDown. Further
        // calls may grow the vector, but that moves only the unique_ptrs, not the editors.
        auto e = std::make_unique<CodeEdit>(nullptr, Path(path));
        e->setText(QString::fromUtf8(text).split(QLatin1Char('\n')));
        editors.push_back(std::move(e));
        return editors.back().get();
    }

    // Every row in tree order as "text line", "*" after the bold ones.
    QStringList rows() const
    {
        QStringList out;
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            auto *row = dynamic_cast<OutlineListViewItem *>(item);
            QString text = QString(depth * 2, QLatin1Char(' ')) + item->text(0);
            if (row) {
                text += QStringLiteral(" %1").arg(row->line());
                if (row->bold())
                    text += QLatin1Char('*');
            }
            out << text;
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < window->structureView()->topLevelItemCount(); ++i)
            walk(window->structureView()->topLevelItem(i), 0);
        return out;
    }

    // Declared first so that the globals are there before the other members are made and outlive
    // them when the fixture is destroyed.
    NavigationWorld world;
    CountingDocumentation documentation;
    std::unique_ptr<OutlineWindow> window;
    std::vector<std::unique_ptr<CodeEdit>> editors;
};

TEST_F(CodeOutline, DocumentKindsByEnding)
{
    // The pairs cover the edges of the rule: the ending is compared without regard to case, .cxx
    // and .cc do not count as C, and a dot in a directory name, as in "c.dir/readme", is no
    // ending.
    const struct
    {
        const char *name;
        OutlineWindow::DocumentKind kind;
    } rows[] = {
        {"main.c", OutlineWindow::CDocument},       {"Board.CPP", OutlineWindow::CDocument},
        {"x/uart.h", OutlineWindow::CDocument},     {"v.hpp", OutlineWindow::CDocument},
        {"a.cxx", OutlineWindow::OtherDocument},    {"a.cc", OutlineWindow::OtherDocument},
        {"guide.dg", OutlineWindow::DocGenDocument}, {"index.HTML", OutlineWindow::XMLDocument},
        {"p.htm", OutlineWindow::XMLDocument},      {"s.wzp", OutlineWindow::XMLDocument},
        {"t.xsl", OutlineWindow::XMLDocument},      {"f.fo", OutlineWindow::XMLDocument},
        {"m.xml", OutlineWindow::XMLDocument},      {"start.s", OutlineWindow::OtherDocument},
        {"Makefile", OutlineWindow::OtherDocument}, {"c.dir/readme", OutlineWindow::OtherDocument},
    };
    for (const auto &r : rows)
        EXPECT_EQ(OutlineWindow::documentKind(QLatin1String(r.name)), r.kind) << r.name;
    EXPECT_EQ(window->dockSite(QStringLiteral("Debug")), QStringLiteral("DockLeftMiddle"));
    EXPECT_EQ(window->dockSite(QStringLiteral("Browse")), QStringLiteral("DockLeftMiddle"));
}

TEST_F(CodeOutline, TheCaretsRowIsTheLastOneStartingAtOrBeforeIt)
{
    CodeEdit *e = editor(QStringLiteral("main.c"), kSource);
    window->setActive(e);
    const QStringList plain = rows();
    // An assertion, since the table below indexes plain up to 4 and would run past the end of a
    // shorter list.
    ASSERT_EQ(plain.size(), 5) << plain.join(QLatin1Char('|')).toStdString();

    const struct
    {
        int caret;
        int marked; // index into the rows in tree order
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {6, 2}, {7, 2}, {8, 4}, {40, 4}};
    for (const auto &c : cases) {
        e->setCaret({c.caret, 0}, true);
        // The caret is moved first, then the window is told that editing has paused, which is when
        // it marks the row anew.
        window->editingFinished();
        const QStringList now = rows();
        for (int i = 0; i < now.size(); ++i)
            EXPECT_EQ(now.at(i).endsWith(QLatin1Char('*')), i == c.marked) << "caret " << c.caret << ": " << now.at(i).toStdString();
        // Strips the indent and the last space-separated field from the recorded row, so "counter
        // 2" becomes "counter", the bare item text. This checks the selection apart from the bold
        // mark tested above.
        EXPECT_EQ(window->structureView()->currentItem()->text(0), plain.at(c.marked).trimmed().section(' ', 0, -2))
            << "caret " << c.caret;
    }

    // A caret above the first row marks the first row.
    CodeEdit *late = editor(QStringLiteral("late.c"), "\n\n\nint x;\nint y;\n");
    window->setActive(late);
    EXPECT_EQ(rows(), (QStringList{"x 3*", "y 4"}));
}

// A C file the generator has no documentation for says so instead of an empty page; a file it
// has one for shows that.
TEST_F(CodeOutline, PreviewOfAnUndocumentedCFileSaysSo)
{
    window->setActive(editor(QStringLiteral("undocumented.c"), "int a;\n"));
    // The test's documentation returns a null string for names that begin with "undocumented", so
    // this text comes from the window itself. The second file shows that the message gives way to
    // a real page on the next switch.
    EXPECT_EQ(window->previewView()->toPlainText(),
              QStringLiteral("undocumented.c has no documentation comments.\n"
                             "A comment that starts with /*! before a declaration is shown here as its documentation."));
    window->setActive(editor(QStringLiteral("documented.c"), "int b;\n"));
    EXPECT_EQ(window->previewView()->toPlainText(), QStringLiteral("Preview documented.c"));
}

TEST_F(CodeOutline, RebuildsOnSwitchesRefreshesAndOwnSaves)
{
    CodeEdit *a = editor(QStringLiteral("a.c"), "int a;\n");
    CodeEdit *b = editor(QStringLiteral("b.c"), "int b;\n");
    // Each build asks for one preview, so calls counts the builds: 1 after the first two lines, 2
    // after switching to b, and 3 after going back to a.
    window->setActive(a);
    window->setActive(a);
    EXPECT_EQ(documentation.calls, 1) << "the same editor again builds nothing";
    window->setActive(b);
    window->setActive(a);
    EXPECT_EQ(documentation.calls, 3) << "nothing is kept per editor";
    EXPECT_EQ(rows(), QStringList{"a 0*"});
    EXPECT_EQ(window->previewView()->toPlainText(), QStringLiteral("Preview a.c"));

    // The value is an index into "Manually;On Save", so 1 is On Save. The assertion makes sure
    // that the setting accepted it, as the save checks below would otherwise test the wrong mode.
    world.settings->windowsOutlinePreviewRefreshMode->setValue(1);
    ASSERT_EQ(world.settings->windowsOutlinePreviewRefreshMode->toInt(), 1);
    window->editorSaved(b);
    EXPECT_EQ(documentation.calls, 3) << "another document's save";
    window->editorSaved(a);
    EXPECT_EQ(documentation.calls, 4);
    world.settings->windowsOutlinePreviewRefreshMode->setValue(0);
    // The same save as before, now in mode 0 (Manually), so the count must stay at 4.
    window->editorSaved(a);
    EXPECT_EQ(documentation.calls, 4);

    // Nothing is called on the window here; the change of the setting alone must take the count
    // from 4 to 5.
    world.settings->windowsOutlineGroupIncludes->setValue(QStringLiteral("Yes"));
    EXPECT_EQ(documentation.calls, 5) << "a grouping setting rebuilds at once";
    // The slot is called by name. invokeMethod returns false if there is no such slot, and within
    // one thread it runs the slot before returning, so the count can be checked at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "refresh"));
    EXPECT_EQ(documentation.calls, 6);

    window->hide();
    // Even the editor that was active before is dropped when the window is hidden. The count of 7
    // further down shows that this call built nothing, and that show and the next setActive
    // together built once.
    window->setActive(a);
    EXPECT_EQ(window->editor(), nullptr);
    EXPECT_EQ(window->structureView()->topLevelItemCount(), 0) << "a hidden window holds no outline";
    window->show();
    window->setActive(a);
    EXPECT_EQ(documentation.calls, 7);
    EXPECT_EQ(rows(), QStringList{"a 0*"});

    window->setActive(nullptr);
    EXPECT_EQ(window->structureView()->topLevelItemCount(), 0);
}

TEST_F(CodeOutline, DocGenXmlAndOtherDocuments)
{
    CodeEdit *guide = editor(QStringLiteral("guide.dg"), "@Intro\ntext\n@Usage\n");
    guide->setCaret({2, 0}, true);
    window->setActive(guide);
    EXPECT_EQ(rows(), (QStringList{"Intro 0", "Usage 2*"}));
    EXPECT_EQ(documentation.lastCaretLine, 2);
    EXPECT_EQ(window->previewView()->toPlainText(), QStringLiteral("Preview guide.dg"));

    // The whole text reaches the XML reader: nothing outside Latin-1 turns into "?".
    CodeEdit *xml = editor(QStringLiteral("notes.xml"),
                           "<doc>\n<!-- Grüße ✓ -->\n<title>温度 sensor</title>\n</doc>\n");
    window->setActive(xml);
    // The one call is the guide's. XML rows come without the documentation object, and the preview
    // page is left as it was.
    EXPECT_EQ(documentation.calls, 1) << "no preview for XML";
    EXPECT_EQ(window->previewView()->toPlainText(), QStringLiteral("Preview guide.dg")) << "kept";
    const QString all = rows().join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("✓"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("温度"))) << all.toStdString();
    // The sample text has no question mark of its own, so one in the rows could come only from a
    // lossy conversion.
    EXPECT_FALSE(all.contains(QLatin1Char('?'))) << all.toStdString();

    CodeEdit *other = editor(QStringLiteral("a.cxx"), "int a;\n");
    window->setActive(other);
    EXPECT_EQ(window->structureView()->topLevelItemCount(), 0);
}

TEST_F(CodeOutline, PressOrReturnOnARowMovesTheEditorToItsLine)
{
    QByteArray text(41, '\n');
    text += "int answer;\n";
    CodeEdit *e = editor(QStringLiteral("deep.c"), text);
    window->setActive(e);
    ASSERT_EQ(rows(), QStringList{"answer 41*"});
    QTreeWidgetItem *row = window->structureView()->topLevelItem(0);
    const QRect rect = window->structureView()->visualItemRect(row);
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // view. Press and release together must make one visit, not two.
    QTest::mousePress(window->structureView()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(window->structureView()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(world.mainWindow.visits, QStringList{"deep.c:42 answer"});

    world.mainWindow.visits.clear();
    // Return acts on the current row, so the row is made current first. The list was cleared
    // before, so the check allows exactly one visit for both steps.
    window->structureView()->setCurrentItem(row);
    QTest::keyClick(window->structureView(), Qt::Key_Return);
    EXPECT_EQ(world.mainWindow.visits, QStringList{"deep.c:42 answer"});

    // Without an outlined editor nothing moves.
    world.mainWindow.visits.clear();
    // The slot gets a null row while deep.c is still the active editor, so this covers an
    // activation that hits no row.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "doubleClicked", Q_ARG(QTreeWidgetItem *, nullptr)));
    EXPECT_TRUE(world.mainWindow.visits.isEmpty());
}

TEST_F(CodeOutline, TheTwoViews)
{
    CodeEdit *e = editor(QStringLiteral("main.c"), kSource);
    window->setActive(e);
    EXPECT_EQ(window->stack()->currentWidget(), window->structureView());
    // Each view has a toggle slot of its own that acts only when given true. Switching one off
    // must not bring up the other, or a pair of exclusive toggles would switch the view twice.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "viewPreviewToggled", Q_ARG(bool, true)));
    EXPECT_EQ(window->stack()->currentWidget(), window->previewView());
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "viewStructureToggled", Q_ARG(bool, false)));
    EXPECT_EQ(window->stack()->currentWidget(), window->previewView()) << "switching off changes nothing";
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "viewStructureToggled", Q_ARG(bool, true)));
    EXPECT_EQ(window->stack()->currentWidget(), window->structureView());
    EXPECT_EQ(documentation.calls, 1) << "a toggle with the same editor rebuilds nothing";
}

// The marked row is painted selected: its row is filled across, every other row shows the
// view's plain background (taken below the last row) there.
TEST_F(CodeOutline, TheMarkedRowPaintsSelected)
{
    CodeEdit *e = editor(QStringLiteral("main.c"), kSource);
    window->setActive(e);
    e->setCaret({6, 0}, true);
    window->editingFinished();
    OmbrelListView *view = window->structureView();
    // The image is in device pixels and the row rectangles are in logical ones, so positions taken
    // from a rectangle are multiplied by this ratio before they are probed.
    const QImage shot = view->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // Two pixels above the bottom edge, in the middle. The few rows must end above this point in
    // the 300-pixel window, or the sample would be a row's colour and not the background.
    const QRgb plain = shot.pixel(shot.width() / 2, shot.height() - 2);
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = view->topLevelItem(i);
        const QRect rect = view->visualItemRect(row);
        // A point to the right of the text, inside the row.
        const QPoint probe(qRound((rect.right() - 4) * ratio), qRound(rect.center().y() * ratio));
        // A difference in colour from the background counts as highlighted, so the probe has to
        // miss the text, which would differ as well. It lies four pixels inside the right edge for
        // that reason.
        const bool highlighted = shot.pixel(probe) != plain;
        EXPECT_EQ(highlighted, row->text(0).startsWith(QLatin1String("main"))) << row->text(0).toStdString();
    }
}

} // namespace
