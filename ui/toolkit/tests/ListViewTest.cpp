// The rich list view and its rows offscreen: header keys and sizes in the settings store, row
// heights, comparison and renditions, batch updates, expand and collapse, and cell painting
// probed pixel by pixel against colours worked out here.
#include "ui/toolkit/listview/AdornedListViewItem.h"
#include "foundation/gui/TextUtilsGui.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include "foundation/Settings.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QtMath>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

using dravo::test::countColour;
using dravo::test::paintWidget;

namespace {

// Lets the tests write item texts as plain literals, read as UTF-8.
QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << QString::fromUtf8(t);
    return out;
}

// Reads column 0 of the top-level items in their present order, which makes sorting visible;
// children are left out.
QStringList topTexts(const QTreeWidget &view)
{
    QStringList out;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        out << view.topLevelItem(i)->text(0);
    return out;
}

// One cell painted into an image of the cell's size, white underneath.
QImage paintCell(OmbrelListViewItem *item, int column, int width, int alignment = Qt::AlignLeft)
{
    // The height has to be settled first, since the image takes its size from it.
    item->ensureHeight();
    QImage image(width, item->height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A painter on an image starts with the application's font, not the view's, and the expected
    // text positions are measured with the view's.
    painter.setFont(item->treeWidget()->font());
    QPalette palette = item->treeWidget()->palette();
    // Pinning the colour group keeps the result the same whether or not a window is active.
    palette.setCurrentColorGroup(QPalette::Active);
    // The cell is drawn at the image's origin, wherever its row stands in the view, so probe
    // positions count from the cell's own corner.
    item->paintCell(&painter, palette, column, width, alignment);
    return image;
}

// Drops the alpha byte, as at() does, so that the two results can be compared directly.
QRgb rgb(const QColor &c)
{
    return c.rgb() & 0xFFFFFFu;
}

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

// A settings store in a fresh directory for the header sizes.
class StoreScope
{
public:
    StoreScope()
    {
        // The directory is set before the settings object is made, so that the object starts out
        // with the temporary one in force.
        setRootUserDataDir(m_dir.path());
        m_settings = std::make_unique<EnvironmentSettings>();
        // The global pointer only borrows the object; m_settings owns it.
        environment = m_settings.get();
    }
    ~StoreScope()
    {
        // The global is cleared before the object goes, so that nothing can reach it through a
        // dangling pointer.
        environment = nullptr;
        m_settings.reset();
        setRootUserDataDir(QString());
    }
    // Reads and writes go through the same settings object that the global points to, so a test
    // sees what a view has stored without reopening a file.
    QString stored(const QString &key) const { return m_settings->getSettings(1)->readEntry(key); }
    void store(const QString &key, const QString &text) { m_settings->getSettings(1)->writeEntry(key, text); }

private:
    // Declared before the settings, the directory exists when the constructor body asks for its
    // path and is removed after they are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<EnvironmentSettings> m_settings;
};

TEST(ListViewHeaders, KeyNamesTheDialogOrTheTopLevelWindow)
{
    // The options are a word of flags: bit 1 asks for stored headers, and bit 2 by itself does
    // not.
    struct Case { const char *name; bool inDialog; int options; const char *expected; };
    const Case cases[] = {
        {"Watch", true, 1, "Environment/Watches/Headers/Watch"},
        {"Watch", false, 1, "Environment/Main/Headers/Watch"},
        {"Watch", true, 0, ""},   // no persistence asked
        {"", true, 1, ""},        // no name, no key
        {"Watch", true, 2, ""},   // the frame bit alone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        QWidget top;
        top.setObjectName(QStringLiteral("Main"));
        auto *dialog = new QDialog(&top);
        dialog->setObjectName(QStringLiteral("Watches"));
        // The panel stands between the view and the window that names the key. Its own name must
        // not turn up there, and in the dialog case neither must "Main", although that window is
        // an ancestor too.
        auto *panel = new QWidget(c.inDialog ? static_cast<QWidget *>(dialog) : &top);
        panel->setObjectName(QStringLiteral("panel"));
        OmbrelListView view(panel, c.name, {}, c.options);
        EXPECT_EQ(view.headerKey(), QString::fromUtf8(c.expected));
        // A non-empty key and persistence go together: the first character of the expected key is
        // 0 just for the empty string.
        EXPECT_EQ(view.persistHeaders(), *c.expected != 0);
    }
    // A parentless view has no ancestor to name the key after: it keeps nothing.
    OmbrelListView lonely(nullptr, "Watch", {}, 1);
    EXPECT_FALSE(lonely.persistHeaders());
}

TEST(ListViewHeaders, SizesRoundTripThroughTheSettingsStore)
{
    // Declared first so that it outlives the views below, whose destructors write to it.
    StoreScope store;
    const QString key = QStringLiteral("Environment/Watches/Headers/Watch");
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Watches"));
    dialog.resize(500, 300);
    dialog.show();
    {
        // The inner block ends the view's life, and it is the destructor that stores the widths.
        OmbrelListView view(&dialog, "Watch", {}, 1);
        view.setColumnCount(4);
        // A stretched last section would take the remaining room and override the width set for
        // it.
        view.header()->setStretchLastSection(false);
        const int widths[] = {100, 50, 70, 300};
        for (int i = 0; i < 4; ++i)
            view.header()->resizeSection(i, widths[i]);
    }
    // Four columns give three numbers: the last column's 300 is not stored.
    EXPECT_EQ(store.stored(key), QStringLiteral("100,50,70"));
    {
        // Options 0: nothing is stored, and resizing never touches the header.
        OmbrelListView view(&dialog, "Watch", {}, 0);
        view.setColumnCount(3);
        view.header()->resizeSection(0, 33);
        view.resize(300, 200);
        view.show();
        QApplication::processEvents();
        EXPECT_EQ(view.header()->sectionSize(0), 33);
    }
    // The second view was destroyed with its first column at 33, yet the text is still the one
    // left by the first view.
    EXPECT_EQ(store.stored(key), QStringLiteral("100,50,70"));

    struct Case { const char *stored; int expected[3]; };
    const Case cases[] = {
        {"100,50,70", {100, 50, 70}},
        {"", {20, 21, 22}},          // empty: header unchanged
        {"90,,40", {90, 40, 22}},    // empty parts dropped
        {"80,x,60,5,5", {80, 0, 60}}, // not a number gives 0; extra parts ignored
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The text is stored before the view is made, so the view finds it when the sizes are
        // first applied.
        store.store(key, QString::fromUtf8(c.stored));
        OmbrelListView view(&dialog, "Watch", {}, 1);
        view.setColumnCount(3);
        view.header()->setStretchLastSection(false);
        // Qt would otherwise raise a section to the style's minimum, and the 0 expected for "x"
        // could not be reached.
        view.header()->setMinimumSectionSize(0);
        // Starting widths of 20, 21 and 22 differ from one another, so a column that was left
        // alone can be told from one that was set.
        for (int i = 0; i < 3; ++i)
            view.header()->resizeSection(i, 20 + i);
        view.resize(400, 200); // the sizes are applied on every viewport resize
        view.show();
        // Delivers the pending resize and layout events, on which the stored sizes are applied.
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(view.header()->sectionSize(i), c.expected[i]) << i;
        view.hide();
        store.store(key, QString()); // the destructor stores again; start each case afresh
    }
}

TEST(ListViewItem, RowHeightsFollowTheRenditionAndTheFont)
{
    OmbrelListView view;
    view.setColumnCount(2);
    QFont font = view.font();
    // A size in pixels makes the font independent of the screen's resolution.
    font.setPixelSize(13);
    view.setFont(font);
    const int fh = QFontMetrics(font).height();
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    const int boldHeight = QFontMetrics(bold).height();
    // An odd font height goes up by one, so 15 gives 16 while 16 stays. The bold case below
    // expects the bold height as it is, without this step.
    const int plainHeight = fh + (fh % 2); // even, as classic rows

    struct Case { const char *name; OmbrelListViewItem::RenderStyle style; bool bold; int expected; };
    const Case cases[] = {
        {"plain", OmbrelListViewItem::Plain, false, plainHeight},
        {"plain bold", OmbrelListViewItem::Plain, true, boldHeight},
        {"banner", OmbrelListViewItem::Banner, false, int(fh * 2.5)},
        {"group", OmbrelListViewItem::GroupHeader, false, fh + 2},
        {"gradient", OmbrelListViewItem::GradientHeader, false, fh + 2},
        {"flat", OmbrelListViewItem::FlatHeader, false, fh + 2},
        {"caption", OmbrelListViewItem::Caption, false, fh + 30},
        {"caption bold", OmbrelListViewItem::Caption, true, boldHeight + 30},
        {"select on click", OmbrelListViewItem::SelectOnClick, false, fh},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *item = new OmbrelListViewItem(&view, texts({"row", "value"}));
        // The rendition picks the formula and the bold flag the font height that goes into it, so
        // a bold caption comes to the bold height + 30.
        item->setRendition(c.style);
        item->setBold(c.bold);
        item->ensureHeight();
        EXPECT_EQ(item->height(), c.expected);
        // The view's layout has to agree with the item's own figure, or rows would overlap or
        // leave gaps.
        EXPECT_EQ(view.visualItemRect(item).height(), c.expected);
    }
    // With a 13-pixel font the documented figures: banner 32, heading 15.
    if (fh == 13) {
        // An item on the stack works because it is destroyed before the view and takes itself out
        // of the tree.
        OmbrelListViewItem banner(&view);
        banner.setRendition(OmbrelListViewItem::Banner);
        EXPECT_EQ(banner.height(), 32);
    }
}

TEST(ListViewItem, WordWrapHeightCountsTheLinesOfTheFirstColumn)
{
    OmbrelListView view;
    view.setColumnCount(2);
    view.header()->setStretchLastSection(false);
    view.setColumnWidth(0, 200);
    const QFontMetrics fm(view.font());
    // Build the text so that the lines are known: words of a measured width.
    const QString word = QStringLiteral("wordy");
    const int w = fm.horizontalAdvance(word + QLatin1Char(' '));
    // The room for text comes to 186 pixels; the painting starts 4 pixels in, which is the indent
    // the loop below adds.
    const int avail = 200 - 4 - 10; // indent: item margin 0 + 4
    // How many words fit on one line by the rule "line != 0 && indent + line + w >= avail".
    int perLine = 1;
    // With words 40 pixels wide, 4 + 40 + 40 = 84, then 124, then 164 stay below 186 and 204 does
    // not, so the loop ends with four words to a line.
    while (4 + perLine * w + w < avail)
        ++perLine;
    for (int lines : {1, 2, 3}) {
        SCOPED_TRACE(lines);
        QStringList words;
        // Full lines only: perLine x lines words leave no partly filled last line, so the number
        // of lines is known beforehand.
        for (int i = 0; i < perLine * lines; ++i)
            words << word;
        auto *item = new OmbrelListViewItem(&view, {words.join(QLatin1Char(' '))});
        item->setWordWrapping(true);
        // No ensureHeight call here: height() alone has to give the wrapped figure once wrapping
        // is switched on.
        EXPECT_EQ(item->height(), fm.height() * lines);
        // The painted text ends on the last measured line and not below it.
        view.setAllColumnsShowFocus(true);
        // The image is as wide as the column, so painting breaks the lines where the measuring
        // did.
        const QImage image = paintCell(item, 0, 200);
        bool inkOnLastLine = false;
        // Looks for dark pixels from the top of the last line down. Painting that broke the text
        // into fewer lines than were measured would leave this strip empty.
        for (int y = fm.height() * (lines - 1); y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inkOnLastLine |= qGray(image.pixel(x, y)) < 128;
        EXPECT_TRUE(inkOnLastLine);
    }
}

TEST(ListViewItem, CompareTakesTheOrderBeforeTheText)
{
    OmbrelListView view;
    view.setColumnCount(1);
    auto *z = new OmbrelListViewItem(&view, texts({"a"}));
    auto *y = new OmbrelListViewItem(&view, texts({"b"}));
    struct Case { int orderZ, orderY; int expected; };
    // Orders decide when they differ, so 2 against 1 gives 1 although "a" sorts before "b". Equal
    // orders fall back to the text and give -1.
    const Case cases[] = {{2, 1, 1}, {1, 2, -1}, {0, 0, -1}, {5, 5, -1}, {-1, 0, -1}};
    for (const Case &c : cases) {
        z->setOrder(c.orderZ);
        y->setOrder(c.orderY);
        EXPECT_EQ(z->compare(y, 0, true), c.expected) << c.orderZ << " " << c.orderY;
        // Swapping the two items turns the sign, and passing false must not turn it back: the
        // result does not depend on the last argument.
        EXPECT_EQ(y->compare(z, 0, false), -c.expected);
    }
    // Sorting puts lower orders first, whatever the text.
    view.clear();
    const char *names[] = {"delta", "alpha", "charlie", "bravo"};
    const int orders[] = {0, 1, 0, -1};
    // The order is set after the item is already in the sorted view, so setOrder has to bring the
    // item to its new place.
    for (int i = 0; i < 4; ++i)
        (new OmbrelListViewItem(&view, {QString::fromLatin1(names[i])}))->setOrder(orders[i]);
    // Order -1 comes first, then the two items of order 0 by their text, then order 1.
    EXPECT_EQ(topTexts(view), texts({"bravo", "charlie", "delta", "alpha"}));
    // Sorting downwards reverses both keys: the order, and the text among equal orders.
    view.setSorting(0, false);
    EXPECT_EQ(topTexts(view), texts({"alpha", "delta", "charlie", "bravo"}));
}

TEST(ListViewItem, RenditionsResolveByDepthAndStayUnselectable)
{
    OmbrelListView view;
    auto *top = new OmbrelListViewItem(&view, texts({"top"}));
    auto *child = new OmbrelListViewItem(top, texts({"child"}));
    auto *grandchild = new OmbrelListViewItem(child, texts({"grandchild"}));
    struct Case { OmbrelListViewItem *item; OmbrelListViewItem::RenderStyle expected; bool selectable; };
    const Case cases[] = {
        {top, OmbrelListViewItem::Banner, false},
        {child, OmbrelListViewItem::GradientHeader, false},
        {grandchild, OmbrelListViewItem::Plain, true},
    };
    for (const Case &c : cases) {
        // rendition() gives back the style that was worked out, not ByDepth: a banner at the top
        // level, a gradient heading one level down and a plain row at the third.
        c.item->setRendition(OmbrelListViewItem::ByDepth);
        EXPECT_EQ(c.item->rendition(), c.expected) << c.item->text(0).toStdString();
        EXPECT_EQ(c.item->isSelectable(), c.selectable);
    }
    auto *group = new OmbrelListViewItem(&view, texts({"group"}));
    group->setRendition(OmbrelListViewItem::GroupHeader);
    // Going back to Plain does not make a former heading selectable again.
    group->setRendition(OmbrelListViewItem::Plain);
    EXPECT_FALSE(group->isSelectable());
    auto *click = new OmbrelListViewItem(&view, texts({"click"}));
    click->setRendition(OmbrelListViewItem::SelectOnClick);
    EXPECT_TRUE(click->isSelectable());
}

TEST(ListViewItem, FontsAndWidthsOfBoldAndMonospaceItems)
{
    OmbrelListView view;
    view.setColumnCount(2);
    auto *item = new OmbrelListViewItem(&view, texts({"name", "value text"}));
    const QFontMetrics fm(view.font());
    const int plainWidth1 = item->width(fm, &view, 1);
    item->setBold(true);
    // The metrics passed in are the same plain ones, so the 10 pixels are a fixed addition and not
    // the width of bolder letters.
    EXPECT_EQ(item->width(fm, &view, 1), plainWidth1 + 10);
    struct Case { int column; bool bold, underline, mono; bool expectBold, expectUnderline, expectMono; };
    // Column 0 takes both bold and underline. Column 1 drops them in ordinary text but keeps bold
    // in monospaced text, and column 2 keeps its underline.
    const Case cases[] = {
        {0, true, true, false, true, true, false},
        {1, true, true, false, false, false, false},
        {1, true, false, true, true, false, true},
        {2, false, true, true, false, true, true},
    };
    for (const Case &c : cases) {
        const QFont f = view.itemFont(c.column, c.bold, c.underline, c.mono);
        EXPECT_EQ(f.bold(), c.expectBold) << c.column;
        EXPECT_EQ(f.underline(), c.expectUnderline) << c.column;
        // QFontInfo describes the font really found, not the one asked for. The "&& c.mono" keeps
        // a default font that happens to be monospaced from failing the other cases.
        EXPECT_EQ(QFontInfo(f).fixedPitch() && c.mono, c.expectMono) << c.column;
    }
}

TEST(ListView, BatchUpdatesSuspendSortingUntilTheOutermostEnd)
{
    OmbrelListView view;
    view.setColumnCount(1);
    view.beginUpdate();
    // Two begins need two ends: after the first end the depth is still 1, and the rows stay in the
    // order they were added.
    view.beginUpdate();
    for (const char *t : {"c", "a", "b"})
        new OmbrelListViewItem(&view, {QString::fromLatin1(t)});
    EXPECT_EQ(topTexts(view), texts({"c", "a", "b"}));
    view.endUpdate();
    EXPECT_EQ(topTexts(view), texts({"c", "a", "b"}));
    EXPECT_FALSE(view.isSortingEnabled());
    view.endUpdate();
    // The outermost end sorts what the batch added, without a separate call to setSorting.
    EXPECT_EQ(topTexts(view), texts({"a", "b", "c"}));
    EXPECT_TRUE(view.isSortingEnabled());
    // setSorting during a batch remembers the pair and sorts at once.
    view.beginUpdate();
    // The rows present are sorted at once, but automatic sorting stays off, so "d" added next
    // lands at the end.
    view.setSorting(0, false);
    EXPECT_EQ(topTexts(view), texts({"c", "b", "a"}));
    new OmbrelListViewItem(&view, texts({"d"}));
    EXPECT_EQ(view.topLevelItem(3)->text(0), QStringLiteral("d"));
    view.endUpdate();
    // The last end applies the remembered downward order, which moves "d" to the front.
    EXPECT_EQ(topTexts(view), texts({"d", "c", "b", "a"}));
    // An unmatched end drives the depth below 0: sorting comes back only from exactly 1 to 0.
    view.setSorting(-1);
    view.endUpdate();
    EXPECT_EQ(view.updateDepth(), -1);
    EXPECT_FALSE(view.isSortingEnabled());
}

TEST(ListView, ExpandAllOpensEverythingAndCollapseAllOnlyTheCurrentSubtree)
{
    OmbrelListView view;
    // Without sorting, the items stay where the constructors put them, so "first" remains the
    // first top-level item.
    view.setSorting(-1);
    auto *first = new OmbrelListViewItem(&view, texts({"first"}));
    // With the view as first argument, the item that follows is the sibling to insert after; an
    // item as first argument is the parent.
    auto *second = new OmbrelListViewItem(&view, first, texts({"second"}));
    auto *a = new OmbrelListViewItem(first, texts({"a"}));
    auto *a1 = new OmbrelListViewItem(a, texts({"a1"}));
    new OmbrelListViewItem(a1, texts({"a1x"}));
    auto *b = new OmbrelListViewItem(second, texts({"b"}));
    new OmbrelListViewItem(b, texts({"b1"}));
    view.expandAll();
    // The five items that have children are checked; the leaves a1x and b1 have nothing to open.
    for (QTreeWidgetItem *i : {static_cast<QTreeWidgetItem *>(first), static_cast<QTreeWidgetItem *>(second),
                               static_cast<QTreeWidgetItem *>(a), static_cast<QTreeWidgetItem *>(a1),
                               static_cast<QTreeWidgetItem *>(b)})
        EXPECT_TRUE(i->isExpanded()) << i->text(0).toStdString();
    // Without a current item there is no subtree to collapse, and the call leaves the tree as it
    // is.
    view.setCurrentItem(nullptr);
    view.collapseAll();
    EXPECT_TRUE(first->isExpanded());
    // With "first" current, a and a1 below it close while "second", outside that subtree, stays
    // open.
    view.setCurrentItem(first);
    view.collapseAll();
    EXPECT_TRUE(first->isExpanded()); // the first top-level item stays open
    EXPECT_FALSE(a->isExpanded());
    EXPECT_FALSE(a1->isExpanded());
    EXPECT_TRUE(second->isExpanded());
    view.setCurrentItem(second);
    view.collapseAll();
    // Not being the first top-level item, "second" closes along with its child.
    EXPECT_FALSE(second->isExpanded());
    EXPECT_FALSE(b->isExpanded());
}

TEST(ListView, SizeHintsAndTheFlagWord)
{
    QMenu menu;
    OmbrelListView inMenu(&menu);
    // Inside a menu the view asks for a height of just 10.
    EXPECT_EQ(inMenu.sizeHint().height(), 10);
    OmbrelListView view;
    EXPECT_EQ(view.minimumSizeHint(), QSize(40, 40));
    view.setHeaderHidden(true);
    // Without the header the smallest height drops from 40 to 15; the width stays.
    EXPECT_EQ(view.minimumSizeHint(), QSize(40, 15));
    EXPECT_EQ(view.branchStyle(), 1);
    // The word is kept as it was given, including bits beside the named flag.
    view.setBranchStyle(0x100 | OmbrelListView::AlternatingRows | 0x20000);
    EXPECT_EQ(view.branchStyle(), 0x100 | OmbrelListView::AlternatingRows | 0x20000);
    EXPECT_EQ(OmbrelListView::ruleColor(), QColor(204, 204, 204));
}

TEST(ListView, EmptyMessageIsRenderedOnceAndDrawnOnlyWhileEmpty)
{
    OmbrelListView view;
    view.resize(300, 200);
    view.setEmptyMessage(QStringLiteral("No breakpoints"));
    // The cache key changes when a pixmap is made anew or drawn on, so an equal key means that the
    // message was not rendered again.
    const qint64 first = view.emptyPixmap().cacheKey();
    view.setEmptyMessage(QStringLiteral("No breakpoints"));
    EXPECT_EQ(view.emptyPixmap().cacheKey(), first);
    // The same text with another gradient has to be rendered anew, so both take part in the
    // comparison.
    view.setEmptyMessage(QStringLiteral("No breakpoints"), OmbrelLinearGradient(0xF21));
    EXPECT_NE(view.emptyPixmap().cacheKey(), first);

    const QImage badge = view.emptyPixmap().toImage();
    // The probe is taken from the badge itself, in its second pixel row, so the test needs no
    // figure for the gradient's colour there.
    const QColor middle = badge.pixelColor(badge.width() / 2, 1);
    // The badge sits in the middle of the viewport.
    QImage empty = paintWidget(&view);
    // paintWidget shows the whole view, while the badge is centred in the viewport, so the point
    // is mapped from one to the other.
    const QPoint origin = view.viewport()->mapTo(&view, QPoint((view.viewport()->width() - badge.width()) / 2,
                                                               (view.viewport()->height() - badge.height()) / 2));
    EXPECT_EQ(at(empty, origin.x() + badge.width() / 2, origin.y() + 1), rgb(middle));
    new OmbrelListViewItem(&view, texts({"one"}));
    QImage filled = paintWidget(&view);
    // The same pixel must differ once there is a row; this also shows that the probe can tell the
    // badge from the background.
    EXPECT_NE(at(filled, origin.x() + badge.width() / 2, origin.y() + 1), rgb(middle));
    view.clear();
    empty = paintWidget(&view);
    EXPECT_EQ(at(empty, origin.x() + badge.width() / 2, origin.y() + 1), rgb(middle));
}

TEST(ListViewPaint, AlternatingRowsAlternateFromTheTop)
{
    OmbrelListView view;
    view.setSorting(-1);
    view.setColumnCount(1);
    view.setHeaderHidden(true);
    view.setBranchStyle(OmbrelListView::AlternatingRows);
    view.setAllColumnsShowFocus(true); // row mode
    view.setRootIsDecorated(false);
    view.resize(200, 200);
    QList<OmbrelListViewItem *> rows;
    OmbrelListViewItem *after = nullptr;
    // Each new row goes in after the one before it, the first with no predecessor, so index i is
    // also the position from the top.
    for (int i = 0; i < 5; ++i)
        rows << (after = new OmbrelListViewItem(&view, after, {QStringLiteral("r%1").arg(i)}));
    const QImage image = paintWidget(&view);
    for (int i = 0; i < 5; ++i) {
        const QRect r = view.visualItemRect(rows[i]);
        // Close to the right edge, the probe stays clear of the short text.
        const QPoint p = view.viewport()->mapTo(&view, QPoint(r.right() - 2, r.center().y()));
        // Counting starts at 0: rows 0, 2 and 4 are white, rows 1 and 3 grey.
        EXPECT_EQ(at(image, p.x(), p.y()), rgb(i % 2 ? QColor(240, 240, 240) : QColor(255, 255, 255))) << i;
    }
}

TEST(ListViewPaint, HeadingRenditions)
{
    OmbrelListView view;
    view.setColumnCount(2);
    QPalette pal = view.palette();
    // Distinct colours for the three palette roles, so that each probe shows which role was
    // painted.
    pal.setColor(QPalette::Midlight, QColor(10, 200, 30));
    pal.setColor(QPalette::Dark, QColor(90, 10, 10));
    pal.setColor(QPalette::Base, QColor(250, 250, 200));
    view.setPalette(pal);
    // Empty texts keep letters out of the probed pixels.
    auto *group = new OmbrelListViewItem(&view, texts({"", ""}));
    group->setRendition(OmbrelListViewItem::GroupHeader);
    QImage image = paintCell(group, 1, 80);
    const int h = image.height();
    EXPECT_EQ(at(image, 40, 2), rgb(QColor(10, 200, 30)));
    // The dark line is two pixels thick: the last row of the cell and the one above it.
    EXPECT_EQ(at(image, 40, h - 1), rgb(QColor(90, 10, 10)));
    EXPECT_EQ(at(image, 40, h - 2), rgb(QColor(90, 10, 10)));

    auto *flat = new OmbrelListViewItem(&view, texts({"", ""}));
    flat->setRendition(OmbrelListViewItem::FlatHeader);
    image = paintCell(flat, 1, 80);
    EXPECT_EQ(at(image, 40, 4), rgb(QColor(235, 242, 247)));
    EXPECT_EQ(at(image, 40, image.height() - 1), rgb(QColor(207, 216, 235)));
    // The flat fill does not begin at the very top: row 1 still shows the base colour, row 4 the
    // fill.
    EXPECT_EQ(at(image, 40, 1), rgb(QColor(250, 250, 200)));

    auto *gradient = new OmbrelListViewItem(&view, texts({"", ""}));
    gradient->setRendition(OmbrelListViewItem::GradientHeader);
    image = paintCell(gradient, 1, 80);
    // The gradient starts white in the first row and the cell closes with a steel line in the
    // last.
    EXPECT_EQ(at(image, 40, 0), rgb(Qt::white));
    EXPECT_EQ(at(image, 40, image.height() - 1), rgb(QColor(158, 182, 206)));
    // The current heading gets the amber highlight.
    view.setCurrentItem(gradient);
    image = paintCell(gradient, 1, 80);
    EXPECT_EQ(at(image, 40, image.height() - 1), rgb(QColor(242, 149, 54)));

    auto *banner = new OmbrelListViewItem(&view, texts({"", ""}));
    banner->setRendition(OmbrelListViewItem::Banner);
    image = paintCell(banner, 1, 80);
    // A banner has no fill of its own, only the grey line in its last row.
    EXPECT_EQ(at(image, 40, 3), rgb(QColor(250, 250, 200)));
    EXPECT_EQ(at(image, 40, image.height() - 1), rgb(QColor(204, 204, 204)));
}

TEST(ListViewPaint, RowModeBackgroundsSelectionRangeAndBadges)
{
    OmbrelListView view;
    view.setColumnCount(3);
    view.setAllColumnsShowFocus(true);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    const QColor unfocusedSelection(227, 237, 255);

    // Selected with a background gradient in column 2: selection in 0 and 1, gradient in 2.
    auto *item = new OmbrelListViewItem(&view, texts({"", "", ""}));
    const int fill = OmbrelLinearGradient::FillBadge;
    // The style belongs to column 2 alone, so the other two cells of the row can show the
    // selection.
    item->setBackgroundStyle(2, fill);
    item->setSelected(true);
    QImage expected(80, item->height(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        // The painter sits in its own block so that it has finished before the image is read.
        QPainter p(&expected);
        OmbrelLinearGradient(fill).drawGradientDown(&p, expected.rect());
    }
    EXPECT_EQ(at(paintCell(item, 0, 80), 40, 3), rgb(unfocusedSelection));
    EXPECT_EQ(at(paintCell(item, 1, 80), 40, 3), rgb(unfocusedSelection));
    EXPECT_EQ(at(paintCell(item, 2, 80), 40, 3), at(expected, 40, 3));
    // Makes sure that the two colours differ, since otherwise the check on column 2 could pass
    // with the selection painted there.
    EXPECT_NE(at(expected, 40, 3), rgb(unfocusedSelection));

    // Hover: the ice band; not hovering: the base colour.
    auto *hover = new OmbrelListViewItem(&view, texts({"", ""}));
    QImage ice(80, hover->height(), QImage::Format_ARGB32);
    {
        // The image is not filled beforehand: comparing whole images below relies on the gradient
        // covering every pixel.
        QPainter p(&ice);
        OmbrelLinearGradient(int(OmbrelLinearGradient::FillIce) | OmbrelLinearGradient::BorderTop
                             | OmbrelLinearGradient::BorderBottom)
            .drawGradientDown(&p, ice.rect());
    }
    // The slot is called by name through the meta-object, so a changed name or argument type shows
    // up at run time and not when compiling.
    QMetaObject::invokeMethod(&view, "hyperlinkOnItem", Q_ARG(QTreeWidgetItem *, hover));
    EXPECT_TRUE(hover->isHovering());
    // Compares the whole cell, so the band's borders count as much as its fill; the empty text
    // leaves nothing else to draw.
    EXPECT_EQ(paintCell(hover, 1, 80), ice);
    // Moving off the rows has to end the hover, and the cell goes back to the base colour.
    QMetaObject::invokeMethod(&view, "hyperlinkOnViewport");
    EXPECT_EQ(at(paintCell(hover, 1, 80), 40, 3), rgb(view.palette().color(QPalette::Active, QPalette::Base)));

    // The selection range draws "cde" of "abcdefg" in its colour between "ab" and "fg".
    auto *hit = new OmbrelListViewItem(&view, texts({"abcdefg"}));
    const QColor red(255, 0, 0);
    // Start 2 and length 3 cover the characters at 2, 3 and 4.
    hit->setTextSelection(2, 3, red);
    const QImage text = paintCell(hit, 0, 200);
    const QFontMetrics fm(view.font());
    const int x0 = 0 + 4; // item margin 0, no pixmap: x grows by 4
    const int ab = fm.horizontalAdvance(QStringLiteral("ab"));
    const int cde = fm.horizontalAdvance(QStringLiteral("cde"));
    EXPECT_EQ(countColour(text, red, QRect(0, 0, x0 + ab, text.height())), 0);
    EXPECT_GT(countColour(text, red, QRect(x0 + ab, 0, cde, text.height())), 0);
    // Starts one pixel later, since the last selected letter may reach slightly past its measured
    // width.
    EXPECT_EQ(countColour(text, red, QRect(x0 + ab + cde + 1, 0, 200, text.height())), 0);

    // Badges right after the text, 8 pixels apart.
    struct Badged : OmbrelListViewItem {
        using OmbrelListViewItem::OmbrelListViewItem;
        // Supplies badges for column 1 at index 0 and 1; a null pixmap stands for no badge.
        QPixmap badge(int column, int index) const override
        {
            if (column != 1 || index > 1)
                return {};
            QPixmap p(6, 6);
            p.fill(index == 0 ? QColor(0, 0, 250) : QColor(0, 250, 0));
            return p;
        }
    };
    auto *badged = new Badged(&view, texts({"x", "val"}));
    const QImage cell = paintCell(badged, 1, 200);
    // Column 1 without a pixmap: x = margin + 4 = 4; the first badge at x + tw + 8.
    const int first = 4 + fm.horizontalAdvance(QStringLiteral("val")) + 8;
    const int y = (cell.height() - 6) / 2;
    EXPECT_EQ(at(cell, first, y), rgb(QColor(0, 0, 250)));
    // The pixel just left of the badge must differ, which fixes the left edge exactly and not
    // merely somewhere inside the badge.
    EXPECT_NE(at(cell, first - 1, y), rgb(QColor(0, 0, 250)));
    // The second badge starts after the first one's 6 pixels and a gap of 8.
    EXPECT_EQ(at(cell, first + 6 + 8, y), rgb(QColor(0, 250, 0)));
    EXPECT_NE(at(cell, first + 6 + 7, y), rgb(QColor(0, 250, 0)));
}

TEST(ListViewPaint, RulesAndCheckBox)
{
    OmbrelListView view;
    view.setColumnCount(2);
    view.setAllColumnsShowFocus(true);
    view.setBranchStyle(OmbrelListView::HorizontalRules | OmbrelListView::VerticalRules);
    auto *item = new OmbrelListViewItem(&view, texts({"", ""}));
    QImage image = paintCell(item, 1, 60);
    // A vertical rule is drawn at the left edge of its cell, and column 0 has none there, as the
    // last probe shows.
    EXPECT_EQ(at(image, 0, 3), rgb(QColor(204, 204, 204)));
    // The horizontal rule takes the last pixel row of the cell.
    EXPECT_EQ(at(image, 30, image.height() - 1), rgb(QColor(204, 204, 204)));
    image = paintCell(item, 0, 60);
    EXPECT_NE(at(image, 0, 3), rgb(QColor(204, 204, 204)));

    // A checked box draws its mark; unchecked the inside stays the background.
    item->setCheckable(true);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 200));
    view.setPalette(pal);
    const QImage off = paintCell(item, 0, 60);
    item->setOn(true);
    const QImage on = paintCell(item, 0, 60);
    // Outline and mark share the text colour, so the mark shows up as more pixels of it.
    EXPECT_GT(countColour(on, QColor(0, 0, 200)), countColour(off, QColor(0, 0, 200)));
    // An unchecked box still has its outline.
    EXPECT_GT(countColour(off, QColor(0, 0, 200)), 0);
}

// In row mode too a long name ends in an ellipsis within its column (it used to be cut off at
// the column's edge); a monospaced text is not shortened.
TEST(ListViewPaint, RowModeShortensTextUnlessMonospace)
{
    OmbrelListView view;
    view.setColumnCount(2);
    // Both columns get the same long name, so the first and a later column go through the same
    // check.
    const QString name = QStringLiteral("a_rather_long_symbol_name_that_will_not_fit_in_its_column");
    auto *item = new OmbrelListViewItem(&view, QStringList{name, name});
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        const QImage painted = paintCell(item, column, 90);
        // The same row with the text an ellipsis shortens it to, at the room the row leaves.
        QImage best;
        // The room left for text is not known here, so widths from 60 to 90 are tried until one
        // gives exactly the painted picture.
        for (int room = 60; room <= 90 && best.isNull(); ++room) {
            const QString elided = qEllipsifyText(name, view.fontMetrics(), room);
            // The comparison row lives in the same view and so has the same font and settings; it
            // is deleted after each try.
            auto *shortened = new OmbrelListViewItem(&view, QStringList{elided, elided});
            if (paintCell(shortened, column, 90) == painted)
                best = painted;
            delete shortened;
        }
        // No match at any width would mean that the text was cut at the edge or placed
        // differently.
        EXPECT_FALSE(best.isNull()) << "the cell shows the name shortened with an ellipsis";
    }
    item->setMonospace(true);
    QFont mono = view.itemFont(0, false, false, true);
    const QImage clipped = paintCell(item, 0, 90);
    // Shortened to 60 pixels in the font that monospaced items use, this text would look the same
    // as the clipped one only if the item had been shortened too.
    auto *plain = new OmbrelListViewItem(&view, QStringList{qEllipsifyText(name, QFontMetrics(mono), 60), QString()});
    plain->setMonospace(true);
    EXPECT_NE(paintCell(plain, 0, 90), clipped) << "monospaced text runs on";
}

TEST(ListViewPaint, CellModeShortensTextUnlessMonospace)
{
    OmbrelListView view;
    view.setColumnCount(2);
    auto *item = new OmbrelListViewItem(&view, texts({"a rather long first column text that will not fit", ""}));
    QPalette pal = view.palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 0));
    pal.setColor(QPalette::Base, QColor(255, 255, 255));
    view.setPalette(pal);
    const QImage shortened = paintCell(item, 0, 60);
    // The last ink pixel stays within the text width (60 - 4) from x = 4.
    auto lastInk = [](const QImage &img) {
        // Columns are visited from left to right, so the value left at the end is the rightmost
        // dark column; -1 means that there is no ink.
        int last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 100)
                    last = x;
        return last;
    };
    EXPECT_LE(lastInk(shortened), 59);
    // Ink beyond x 30 shows that the text was shortened and not dropped.
    EXPECT_GT(lastInk(shortened), 30);
    item->setMonospace(true);
    const QImage clipped = paintCell(item, 0, 60);
    EXPECT_GE(lastInk(clipped), 56); // the text runs to the cell's end, no ellipsis gap
}

TEST(AdornedItem, AdornmentsMoveToTheCurrentRowAndSizeFromTheRow)
{
    struct Editable : AdornedListViewItem {
        using AdornedListViewItem::AdornedListViewItem;
        // The widgets are made first and placed last, since positioning can only act on those that
        // exist.
        void showAdornments() override
        {
            createInlineEdit();
            createComboDropdown();
            positionAdornments();
        }
    };
    QWidget window;
    OmbrelListView view(&window);
    view.setColumnCount(2);
    view.setSorting(-1);
    view.resize(300, 200);
    view.header()->setStretchLastSection(false);
    view.header()->resizeSection(0, 100);
    view.header()->resizeSection(1, 120);
    // The test makes this connection itself: without it, a change of the current row would not
    // reach updateAdornments.
    QObject::connect(&view, &QTreeWidget::currentItemChanged, &view, [&view](QTreeWidgetItem *current) {
        QMetaObject::invokeMethod(&view, "updateAdornments", Q_ARG(QTreeWidgetItem *, current));
    });
    auto *first = new Editable(&view, nullptr, texts({"first", "1"}));
    auto *plain = new OmbrelListViewItem(&view, first, texts({"plain", "2"}));
    // A fixed row height makes the sizes below plain numbers.
    first->setHeight(18);
    window.show();
    // Lets the window lay itself out, so that the row has its place before the widgets are put on
    // it.
    QApplication::processEvents();
    view.setCurrentItem(first);
    // Both pointers are used below, so the test stops here if either widget is missing.
    ASSERT_TRUE(first->button());
    ASSERT_TRUE(first->lineEdit());
    // Row height 18 gives a square button of 15 and an editor 17 high; the 120-pixel column gives
    // an editor 119 wide.
    EXPECT_EQ(first->button()->size(), QSize(15, 15));
    EXPECT_EQ(first->lineEdit()->height(), 17);
    EXPECT_EQ(first->lineEdit()->width(), 119);
    const QRect row = view.visualItemRect(first);
    // Column 1 begins at x 100, and the editor stands one pixel in from there.
    EXPECT_EQ(first->lineEdit()->pos(), QPoint(101, row.top()));
    // The column covers x 100 to 219, so the button ends at 218, one pixel before the column's
    // last.
    EXPECT_EQ(first->button()->geometry().right(), 100 + 120 - 2);
    // A QPointer turns null when its object is destroyed, so it can show that the widget itself is
    // gone.
    QPointer<QToolButton> button = first->button();
    view.setCurrentItem(plain);
    // The item lets go of its widgets at once; their deletion comes later.
    EXPECT_FALSE(first->button());
    EXPECT_FALSE(first->lineEdit());
    // Widgets given to deleteLater wait for this event, so it is sent here by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
}

// A two-column property list whose current row shows the adornments it is made with: the
// inline editor, the drop-down button, or both.
struct PropertyList
{
    struct Row : AdornedListViewItem {
        // No sibling is given to insert after; the list has this one row.
        Row(QTreeWidget *view, const QStringList &texts, bool edit, bool dropDown)
            : AdornedListViewItem(view, nullptr, texts), edit(edit), dropDown(dropDown)
        {
        }
        // Makes what the row was built with and then places it, so that a test can look at the
        // editor or the button without the other in the way.
        void showAdornments() override
        {
            if (edit)
                createInlineEdit();
            if (dropDown)
                createComboDropdown();
            positionAdornments();
        }
        bool edit, dropDown;
    };
    // Sets up the view, shows the window and makes the row current, so a test finds the adornments
    // in place. A point size of 0 keeps the default font.
    PropertyList(const QStringList &texts, bool edit, bool dropDown, qreal points = 0) : view(&window)
    {
        if (points > 0) {
            QFont font = view.font();
            font.setPointSizeF(points);
            view.setFont(font);
        }
        view.setColumnCount(2);
        view.resize(320, 200);
        view.header()->resizeSection(0, 100);
        // Connected before the row becomes current, since that change is what brings the
        // adornments up. The lambda holds on to this object, which therefore has to stay where it
        // is.
        QObject::connect(&view, &QTreeWidget::currentItemChanged, &view, [this](QTreeWidgetItem *current) {
            QMetaObject::invokeMethod(&view, "updateAdornments", Q_ARG(QTreeWidgetItem *, current));
        });
        row = new Row(&view, texts, edit, dropDown);
        window.show();
        QApplication::processEvents();
        view.setCurrentItem(row);
        QApplication::processEvents();
    }
    // The window is declared before the view, its child. Members go in reverse order, so the view
    // has left the window before the window is destroyed.
    QWidget window;
    OmbrelListView view;
    // The view owns the row; this pointer is for the tests.
    Row *row = nullptr;
};

// The drop-down button of a row of the usual height shows its whole arrow: rows of 6, 4 and 2
// dark pixels, not the dash the arrow fitted into the button's contents would be.
TEST(AdornedItem, DropDownButtonShowsTheWholeArrow)
{
    PropertyList list(texts({"name", "value"}), false, true);
    auto *item = list.row;
    ASSERT_TRUE(item->button());
    EXPECT_LE(item->button()->width(), 16) << "a small button, as the row is";
    const QImage image = item->button()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A grab has more pixels than the widget on a scaled screen, so the counts are divided by this
    // ratio.
    const qreal scale = image.devicePixelRatio();
    QList<int> runs;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 60;
        // Rows without dark pixels are skipped, so the arrow's place in the button does not
        // matter, only its shape.
        if (dark > 0)
            runs.append(qRound(dark / scale));
    }
    // At a ratio of 2 each row of the arrow appears twice: 6, 6, 4, 4, 2, 2.
    QList<int> expected;
    for (int width : {6, 4, 2})
        for (int i = 0; i < qRound(scale); ++i)
            expected.append(width);
    EXPECT_EQ(runs, expected);
}

// The inline editor hides the row's own value text wherever it stands, also with a font
// larger than the usual one (QT_FONT_DPI=144 makes 10-point text 20 pixels high): no ink of
// the value drawn under the empty editor shows in the value cell.
TEST(AdornedItem, InlineEditCoversTheRowsText)
{
    for (const qreal points : {9.0, 15.0}) {
        SCOPED_TRACE(points);
        // The letters reach far up and down, so an editor that is too low or too short would leave
        // ink showing.
        PropertyList list(texts({"name", "Wyjgq Wyjgq Wyjgq"}), true, false, points);
        auto *item = list.row;
        OmbrelListView &view = list.view;
        ASSERT_TRUE(item->lineEdit());
        // An empty editor draws no text, so dark pixels in the cell would have to come from the
        // row beneath it.
        ASSERT_TRUE(item->lineEdit()->text().isEmpty());
        const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = image.devicePixelRatio();
        const QRect row = view.visualItemRect(item);
        // Header and item rectangles are both in viewport coordinates, as is the grabbed picture.
        const QRect cell(view.header()->sectionViewportPosition(1), row.top(), view.header()->sectionSize(1), row.height());
        int ink = 0;
        // Rounding inwards keeps to pixels wholly inside the cell: at a ratio of 1.5 a top of 21
        // falls on 31.5, and the scan starts at 32.
        for (int y = qCeil(cell.top() * scale); y < qFloor((cell.bottom() + 1) * scale); ++y)
            for (int x = qCeil(cell.left() * scale); x < qFloor((cell.right() + 1) * scale); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_EQ(ink, 0) << "the row's value shows beside or through the editor " << item->lineEdit()->geometry().top()
                          << "+" << item->lineEdit()->height() << " in row " << row.top() << "+" << row.height();
    }
}

TEST(AdornedItem, ButtonImages)
{
    const QImage arrow = AdornedListViewItem::dropDownPixmap().toImage();
    // The sizes are asserted first, because the loops below read fixed positions.
    ASSERT_EQ(arrow.size(), QSize(10, 3));
    const int widths[] = {6, 4, 2};
    for (int y = 0; y < 3; ++y) {
        // Counts only fully opaque black pixels, so a blurred edge would show up as a narrower
        // row.
        int black = 0;
        for (int x = 0; x < 10; ++x)
            black += qAlpha(arrow.pixel(x, y)) == 255 && (arrow.pixel(x, y) & 0xFFFFFF) == 0;
        EXPECT_EQ(black, widths[y]) << y;
    }
    const QImage dots = AdornedListViewItem::ellipsisPixmap().toImage();
    ASSERT_EQ(dots.size(), QSize(10, 2));
    // Three dots, each two pixels wide with a gap of two: columns 0, 1, 4, 5, 8 and 9 are opaque.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(qAlpha(dots.pixel(x, 0)) == 255, x % 4 < 2) << x;
}

} // namespace

namespace {

TEST(ListViewPaint, VerticalRulesRunOnBelowTheLastRow)
{
    // The run without rules shows that the colour at these places comes from the rules and from
    // nothing else.
    for (bool rules : {true, false}) {
        SCOPED_TRACE(rules);
        OmbrelListView view;
        view.setColumnCount(3);
        // Stretching the last section off, the first two widths put the column edges at 80 and 80
        // + 60 = 140.
        view.header()->setStretchLastSection(false);
        view.header()->resizeSection(0, 80);
        view.header()->resizeSection(1, 60);
        view.resize(300, 200);
        view.setBranchStyle(rules ? OmbrelListView::VerticalRules : 0);
        // A single row leaves the lower part of the viewport empty, and that is where the probes
        // go.
        new OmbrelListViewItem(&view, texts({"a", "b", "c"}));
        const QImage image = paintWidget(&view);
        const QColor rule(204, 204, 204);
        for (int x : {80, 140}) {
            const QPoint p = view.viewport()->mapTo(&view, QPoint(x, view.viewport()->height() - 10));
            EXPECT_EQ(at(image, p.x(), p.y()) == rgb(rule), rules) << x;
            // Three pixels to the side there must be background, so the rule is a thin line and
            // not a filled strip.
            const QPoint beside = view.viewport()->mapTo(&view, QPoint(x + 3, view.viewport()->height() - 10));
            EXPECT_NE(at(image, beside.x(), beside.y()), rgb(rule));
        }
    }
}

} // namespace
