// The editor's pages offscreen: the colour-scheme page of the options dialog over the editor's
// built-in schemes, and the quick view of a file.
#include "ide/explorer/gui/EditorColorSchemeOptions.h"
#include "ide/explorer/gui/QuickViewDialog.h"
#include "foundation/Path.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace dravo::test;

namespace {

// Gives each test its own environment settings, with user data kept in a scratch directory. The
// settings are published through the environment pointer before their entries are created, and
// withdrawn from it before they are freed.
class EditorPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        // Comes before the settings are constructed, so that nothing is looked up in the real
        // user's directory.
        setRootUserDataDir(scratch.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
    }
    void TearDown() override
    {
        environment = nullptr;
        settings.reset();
    }
    QTemporaryDir scratch;
    std::unique_ptr<EnvironmentSettings> settings;
};

using ColorSchemeTest = EditorPages;
using QuickViewTest = EditorPages;

} // namespace

TEST_F(ColorSchemeTest, EditingTheSchemeAndAccepting)
{
    EnvironmentPropertyValue *setting = settings->textEditorColorScheme;
    const QList<CodeEditColorScheme> builtIn = CodeEdit::colorSchemes();
    // The test starts from scheme 1 and later changes to scheme 0, so it needs two to index.
    ASSERT_GE(builtIn.size(), 2);
    setting->setValue(EditorColorSchemeOptions::encodeColorScheme(builtIn[1]));
    // The encoded text is kept to tell later whether the page has written to the setting.
    const QString before = setting->toString();

    {
        // OK without visiting the page writes back what was decoded.
        EditorColorSchemeOptions page(nullptr, setting);
        page.accept();
        EXPECT_EQ(setting->toString(), before);
        EXPECT_EQ(EditorColorSchemeOptions::decodeColorScheme(setting->toStringList(true)).styles, builtIn[1].styles);
    }
    EditorColorSchemeOptions page(nullptr, setting);
    page.initializeWidget();
    // The page has to recognise the decoded scheme as the second built-in one and select it.
    EXPECT_EQ(page.schemeCombo()->currentIndex(), 1);
    // A row in this list is also the index into the scheme's styles, so row 3, Keyword, is
    // styles[3] throughout.
    EXPECT_EQ(page.elementList()->count(), 15);
    EXPECT_EQ(page.elementList()->item(3)->text(), QStringLiteral("Keyword"));

    // Keyword: toggling bold leaves italic and underline alone.
    page.elementList()->setCurrentRow(3);
    const int flags = page.scheme().styles[3].fontFlags;
    // Toggled twice, bold ends where it began, so any difference in the flags would mean that
    // another bit was touched.
    page.boldButton()->toggle();
    page.boldButton()->toggle();
    EXPECT_EQ(page.scheme().styles[3].fontFlags, flags);
    page.italicButton()->toggle();
    // Bit 2 is italic and the exclusive or flips it alone: flags of 1 become 3, and flags of 3
    // become 1.
    EXPECT_EQ(page.scheme().styles[3].fontFlags, flags ^ 2);
    // Stands in for the colour dialog, which would otherwise wait for a user. It is set on the
    // class, not on one button, so it is cleared right after the click to keep it from reaching
    // other tests.
    SchemeColorButton::setChooser([](const QColor &) { return QColor(1, 2, 3); });
    page.foregroundButton()->click();
    SchemeColorButton::setChooser({});
    EXPECT_EQ(page.scheme().styles[3].color, QColor(1, 2, 3));
    // Going to another row and back makes the buttons load their state from the scheme again,
    // instead of showing what was last set on them.
    page.elementList()->setCurrentRow(0);
    page.elementList()->setCurrentRow(3);
    EXPECT_EQ(page.foregroundButton()->color(), QColor(1, 2, 3)) << "changes survive switching elements";
    EXPECT_EQ(page.italicButton()->isChecked(), bool((flags ^ 2) & 2));

    // A base scheme replaces everything and the buttons follow.
    QMetaObject::invokeMethod(&page, "selectColorScheme", Q_ARG(int, 0));
    EXPECT_EQ(page.scheme().styles, builtIn[0].styles);
    // Row 3 is still selected, so the button must now show the base scheme's keyword colour and
    // the colour chosen above is gone.
    EXPECT_EQ(page.foregroundButton()->color(), builtIn[0].styles[3].color);
    EXPECT_EQ(setting->toString(), before) << "nothing is written before accept";
    page.accept();
    EXPECT_EQ(EditorColorSchemeOptions::decodeColorScheme(setting->toStringList(true)).name, builtIn[0].name);
}

TEST_F(QuickViewTest, ReadOnlyAndClosedBySpace)
{
    const QString path = scratch.filePath(QStringLiteral("proj/notes.txt"));
    writeFile(path, "first line\nsecond line\n");
    QuickViewDialog dialog(nullptr, Path(path));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("notes.txt"));
    dialog.show();
    QApplication::processEvents();
    QuickCodeEdit *editor = dialog.editor();
    EXPECT_TRUE(editor->isReadOnly());
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    // Two lines that each end in a newline, plus the empty line after the last one.
    EXPECT_EQ(editor->lineCount(), 3);
    EXPECT_EQ(editor->getText(CodeBufferPosition(0, 0), CodeBufferPosition(0, 10)), QStringLiteral("first line"));
    // An accepted event is not handed on to the parent widget, so this shows that the editor deals
    // with the context menu itself.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(editor, &menu);
    EXPECT_TRUE(menu.isAccepted());
    QTest::keyClick(editor, Qt::Key_Space);
    EXPECT_FALSE(dialog.isVisible());
    // Closing with Space counts as cancelling, since a viewer has nothing to confirm.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(readFile(path), QByteArray("first line\nsecond line\n"));
}

// The pictures to be looked at: editor-pages-<state>.png (and @2x at QT_SCALE_FACTOR=2).
TEST_F(QuickViewTest, RendersToPng)
{
    const QString path = scratch.filePath(QStringLiteral("proj/main.c"));
    // The sample holds a directive, a comment, keywords, a string and numbers, so one picture
    // shows several styles side by side.
    writeFile(path, "#include <stdio.h>\n\n/* Entry point. */\nint main(void)\n{\n    printf(\"hello %d\\n\", 42);\n    return 0;\n}\n");
    QuickViewDialog dialog(nullptr, Path(path));
    EditorColorSchemeOptions page(nullptr, settings->textEditorColorScheme);
    page.initializeWidget();
    page.elementList()->setCurrentRow(3);
    page.resize(440, 420);
    // The first pair spells out its type so that the second can be a bare brace list. Both widgets
    // are then handled as plain QWidget pointers.
    for (auto [widget, name] : {std::pair<QWidget *, const char *>{&dialog, "quick-view"}, {&page, "color-scheme-keyword"}}) {
        widget->show();
        QApplication::processEvents();
        const QPixmap pixmap = widget->grab();
        // A pixel ratio of 2 gives "@2x" and a ratio of 1 gives no suffix, so pictures at the two
        // scales do not overwrite each other.
        const QString suffix = pixmap.devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
        const QImage image = pixmap.toImage();
        ASSERT_FALSE(image.isNull());
        image.save(QStringLiteral(DRAVO_BINARY_DIR "/editor-pages-%1%2.png").arg(QLatin1String(name), suffix));
    }
    // Bit 1 of the flags is bold, and the button has to agree with it for the selected row.
    EXPECT_TRUE(page.boldButton()->isChecked() == bool(page.scheme().styles[3].fontFlags & 1));
}
