/*
 * Checks the clipboard ring window against the setting that stores its contents. A fixture owns
 * the settings and the window, and its make() has to run before a test adds texts. The texts are
 * then compared in several views: the item buttons, the current text and the stored list. These
 * views can differ, as the test of the delete action shows. The last test reads pixels from the
 * painted buttons and saves two pictures of the window.
 */
#include "foundation/MacroSystem.h"
#include "foundation/UserData.h"
#include "foundation/gui/TextUtilsGui.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/docking/DockWindowRoster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The global environment points at this fixture's own settings, so one test's settings do not
// reach another. User data goes to a temporary directory that is removed with the fixture, and
// saving of settings is turned off.
struct Ring : ::testing::Test {
    Ring()
    {
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
    }
    ~Ring() override
    {
        // The window goes first, while the settings and the global pointer to them are still
        // valid. The roster entry and the pointer are cleared after it, or both would point at
        // destroyed objects when the next test starts.
        delete window;
        roster::setMade("ClipboardRingWindow", nullptr);
        environment = nullptr;
    }
    ClipboardRingWindow *make()
    {
        // May be called again within a test to see what a new window makes of the stored settings.
        // The old window is deleted before the new one is built; on the first call the pointer is
        // null and nothing happens.
        delete window;
        window = new ClipboardRingWindow(QStringLiteral("Clipboard &Ring"), QPixmap(), QStringLiteral("ClipboardRingWindow"), nullptr,
                                         QStringLiteral("$ide_clipboard_ring"));
        roster::setMade("ClipboardRingWindow", window);
        window->resize(260, 320);
        return window;
    }
    // The fragments in the order of items(), oldest first, which is the reverse of the order on
    // the screen.
    QStringList texts() const
    {
        QStringList t;
        for (ClipboardToolButton *b : window->items())
            t << b->fragment();
        return t;
    }
    QStringList stored() const
    {
        // An empty setting is answered with an empty list directly, so a cleared ring compares
        // equal to no entries.
        return settings.clipboardRingContents->effectiveText().isEmpty() ? QStringList()
                                                                          : settings.clipboardRingContents->toStringList(true);
    }
    void add(std::initializer_list<const char *> list)
    {
        for (const char *t : list)
            window->addClipboardItem(QString::fromUtf8(t));
    }

    QTemporaryDir root;
    EnvironmentSettings settings;
    ClipboardRingWindow *window = nullptr;
};

TEST_F(Ring, RefusalsRepeatsAndTheCurrentItem)
{
    make();
    // A text is refused when it equals the current one, so "A", "A" leaves one item, while "A",
    // "B", "A" keeps all three. An empty text or a single line break is refused too, but two line
    // breaks are kept.
    const struct {
        std::initializer_list<const char *> adds;
        QStringList items;
        const char *current;
    } cases[] = {
        {{"A", "A"}, {"A"}, "A"},
        {{"A", "B", "A"}, {"A", "B", "A"}, "A"},
        {{"", "\n", "\r", "X"}, {"X"}, "X"},
        {{"\n\n", "P"}, {"\n\n", "P"}, "P"},
    };
    for (const auto &c : cases) {
        // Without this, the current text of the previous case would take part in the repeat check
        // of the next.
        window->clearRing();
        add(c.adds);
        EXPECT_EQ(texts(), c.items);
        EXPECT_EQ(stored(), c.items);
        EXPECT_EQ(window->currentText(), QString::fromUtf8(c.current));
        EXPECT_EQ(window->firstText(), QString::fromUtf8(c.current));
    }
    EXPECT_EQ(window->dockSite(QStringLiteral("Standard")), QStringLiteral("DockRightMiddle"));
}

TEST_F(Ring, TrimmingKeepsMaxEntriesPlusOne)
{
    settings.clipboardRingMaxEntries->setValue(5);
    make();
    add({"1", "2", "3", "4", "5", "6", "7", "8"});
    // A limit of 5 keeps six items: of the eight added, "1" and "2" are dropped from the old end,
    // and the stored list is trimmed with them.
    EXPECT_EQ(texts(), (QStringList{"3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(stored(), texts());
    // The newest is shown first.
    auto *layout = window->items().first()->parentWidget()->layout();
    EXPECT_EQ(static_cast<ClipboardToolButton *>(layout->itemAt(0)->widget())->fragment(), QStringLiteral("8"));
}

TEST_F(Ring, CyclingClearingAndTheEditorsCommands)
{
    make();
    add({"P", "Q", "R"});
    QStringList seen;
    // The newest item, "R", is current at the start. Each call steps to the next older one, and
    // from the oldest, "P", it wraps round to "R".
    for (int i = 0; i < 3; ++i) {
        window->nextItem();
        seen << window->currentText();
    }
    EXPECT_EQ(seen, (QStringList{"Q", "P", "R"}));
    // The fragments are joined oldest first, with nothing between them.
    EXPECT_EQ(window->allText(), QStringLiteral("PQR"));

    // The editor's ring commands go through the window.
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    e.setText(QString());
    e.pasteAll();
    EXPECT_EQ(e.getAllText().join(QLatin1Char('\n')), QStringLiteral("PQR"));

    window->clearRing();
    EXPECT_TRUE(window->items().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(window->currentText(), QString());
    // On an empty ring there is nothing to step to. The add after it shows that the ring still
    // works and that the new text becomes current.
    window->nextItem();
    window->addClipboardItem(QStringLiteral("T"));
    EXPECT_EQ(texts(), QStringList(QStringLiteral("T")));
    EXPECT_EQ(window->currentText(), QStringLiteral("T"));
}

TEST_F(Ring, ThePasteAndDeleteActionsOfAnItem)
{
    make();
    add({"one", "two"});
    QSignalSpy pasted(window, &ClipboardRingWindow::pasteText);
    ClipboardToolButton *first = window->items().first();
    ASSERT_NE(first->menu(), nullptr);
    const QList<QAction *> actions = first->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Paste"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("&Delete"));
    EXPECT_EQ(actions[0]->statusTip(), QStringLiteral("Pastes the item into the active document."));
    EXPECT_FALSE(actions[0]->icon().isNull());
    // The menu belongs to the item "one" while "two" is current, so the signal must carry the
    // fragment of the item and not the current text.
    actions[0]->trigger();
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted[0][0].toString(), QStringLiteral("one"));
    // Deleting the current item leaves none current; the stored list keeps its text.
    ClipboardToolButton *second = window->items().last();
    second->menu()->actions()[1]->trigger();
    EXPECT_EQ(texts(), QStringList(QStringLiteral("one")));
    EXPECT_EQ(window->currentText(), QString());
    EXPECT_EQ(stored(), (QStringList{"one", "two"}));
    QApplication::processEvents();
    // A later add compares with the empty current text.
    window->addClipboardItem(QStringLiteral("one"));
    // The ring already holds "one", but the repeat check looks at the current text alone, and that
    // is empty after the deletion.
    EXPECT_EQ(texts(), (QStringList{"one", "one"}));
    window->clearRing();
}

TEST_F(Ring, SavedContentsComeBackInOrder)
{
    settings.clipboardRingSave->setPropertyValue(QStringLiteral("Yes"));
    // Both settings must be in place before make(), because the window fills itself from them when
    // it is built. The second "b" repeats the item before it and is dropped, also from the stored
    // list.
    settings.clipboardRingContents->setValue(QStringList{"a", "b", "b", "c"});
    make();
    EXPECT_EQ(texts(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(window->currentText(), QStringLiteral("c"));
    EXPECT_EQ(stored(), texts());
    settings.clipboardRingSave->setPropertyValue(QStringLiteral("No"));
    // With saving off, a new window starts empty and clears the stored list as well.
    make();
    EXPECT_TRUE(window->items().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// Heights follow the text's non-empty lines (three at most); the preview draws them at x = 24
// after the fragment icon, and nothing for a text of blank lines.
TEST_F(Ring, ItemsArePaintedWithTheirFirstLines)
{
    make();
    // The three texts cover no line, more lines than fit and one line. The second has five
    // non-empty lines, of which three count, so its height is three line spacings plus 4; the
    // first is left with the 4 alone.
    add({"\n\n\n", "alpha\n\nbeta\ngamma\ndelta\nepsilon", "single line"});
    window->show();
    QApplication::processEvents();
    const QList<ClipboardToolButton *> items = window->items();
    ASSERT_EQ(items.size(), 3);
    const int ls = QFontMetrics(monospaceFont(10)).lineSpacing();
    EXPECT_EQ(items[0]->height(), 4);
    EXPECT_EQ(items[1]->height(), 3 * ls + 4);
    EXPECT_EQ(items[2]->height(), ls + 4);
    EXPECT_EQ(ClipboardToolButton::previewLines(items[1]->fragment()), (QStringList{"alpha", "beta", "gamma"}));
    // Returns the rows that hold text. The scan starts at x = 24, to the right of the fragment
    // icon, which would otherwise count as ink in each item.
    auto inkRows = [](ClipboardToolButton *b) {
        const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Antialiased glyphs: any pixel much darker than the light fill is ink.
        const int fill = b->palette().color(QPalette::Light).lightness();
        // Rows in the button's own (logical) pixels, also at a scale factor of 2.
        const qreal dpr = img.devicePixelRatio();
        QSet<int> rows;
        for (int y = 0; y < img.height(); ++y)
            for (int x = int(24 * dpr); x < img.width() - 2; ++x)
                if (QColor(img.pixel(x, y)).lightness() < fill - 100)
                    rows.insert(int(y / dpr));
        return rows;
    };
    EXPECT_TRUE(inkRows(items[0]).isEmpty());
    const QSet<int> three = inkRows(items[1]);
    for (int line = 0; line < 3; ++line) {
        bool inLine = false;
        // Line n is looked for in the rows from n * ls + 1 up to (n + 1) * ls. With a spacing of
        // 16 that is 1 to 16, 17 to 32 and 33 to 48. One inked row is enough, as glyphs do not
        // fill the whole height.
        for (int y = line * ls + 1; y < (line + 1) * ls + 1; ++y)
            inLine = inLine || three.contains(y);
        EXPECT_TRUE(inLine) << line;
    }
    EXPECT_FALSE(inkRows(items[2]).isEmpty());
    // The fragment icon at (3, 2).
    const QImage img = items[2]->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor light = items[2]->palette().color(QPalette::Light);
    const int d = int(img.devicePixelRatio());
    bool icon = false;
    // A one-line item can be lower than 18 rows, so the scan stops at the bottom of the picture.
    for (int y = 2 * d; y < std::min(img.height(), 18 * d); ++y)
        for (int x = 3 * d; x < 19 * d; ++x)
            icon = icon || QColor(img.pixel(x, y)) != light;
    EXPECT_TRUE(icon);
    const qreal scale = window->devicePixelRatioF();
    // The scale is part of the name, so runs at different scale factors do not overwrite each
    // other's pictures.
    window->grab().save(QStringLiteral("ide-clipboard-ring-%1x.png").arg(scale));
    window->clearRing();
    window->grab().save(QStringLiteral("ide-clipboard-ring-empty-%1x.png").arg(scale));
}

} // namespace
