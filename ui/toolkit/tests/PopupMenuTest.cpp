// The popup menu: catalogue captions, accelerator stripping, item tips and the frame pixels.
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <QMenuBar>
#include <QSignalSpy>

using namespace dravo::test;

namespace {

// The two entries let the cases below tell an entry whose caption is empty from a name with no
// entry at all; both have to give an empty title.
const QByteArray definition = R"(<ombrel><messagescheme>
  <item name="EditorContextMenu"><caption>Editor</caption></item>
  <item name="Silent"><caption></caption></item>
</messagescheme></ombrel>)";

TEST(PopupMenu, CaptionFromTheCatalogue)
{
    CatalogueScope catalogue(definition);
    struct Case {
        const char *name;
        const char *caption;
    };
    // A suffix after a colon is left out of the lookup, so "EditorContextMenu:flat" still finds
    // "Editor", while a suffix after a dot makes the name unknown. A null name has to be accepted
    // and gives an empty title.
    const Case cases[] = {
        {"EditorContextMenu", "Editor"},
        {"EditorContextMenu:flat", "Editor"},
        {"EditorContextMenu.caption", ""},
        {"Silent", ""},
        {"Unknown", ""},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(no name)");
        OmbrelPopupMenu menu(nullptr, c.name);
        EXPECT_EQ(menu.title(), QLatin1String(c.caption));
        EXPECT_EQ(menu.windowTitle(), QLatin1String(c.caption));
    }
}

TEST(PopupMenu, AcceleratorsStrippedWhenAboutToShow)
{
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        OmbrelPopupMenu menu;
        QAction *open = menu.insertItem(QStringLiteral("Open"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        QAction *save = menu.insertItem(QStringLiteral("Save"));
        save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        menu.addSeparator();
        menu.setShowAccelerators(show);
        // Emitting the signal by hand runs the slots connected to it without opening a popup
        // window, so the stripping is tested without a screen grab or an event loop.
        emit menu.aboutToShow();
        // The pass with show = false expects both keys gone after one signal; the pass with show =
        // true expects both still set. The item text must come through unchanged in either pass.
        EXPECT_EQ(open->shortcut().isEmpty(), !show);
        EXPECT_EQ(save->shortcut().isEmpty(), !show);
        EXPECT_EQ(open->text(), QStringLiteral("Open"));
        // Once removed they stay removed; removeAccelerators works whatever the flag.
        menu.setShowAccelerators(true);
        emit menu.aboutToShow();
        EXPECT_EQ(open->shortcut().isEmpty(), !show);
        // In the pass with show = true this call is what takes the keys away, although the flag
        // still asks for them. In the other pass they are already gone, so it also covers a second
        // removal.
        menu.removeAccelerators();
        EXPECT_TRUE(open->shortcut().isEmpty());
        EXPECT_TRUE(save->shortcut().isEmpty());
    }
}

TEST(PopupMenu, SharedCommandsKeepTheirKeys)
{
    // A window's command listed in a menu of a tool button: its key works everywhere, so the
    // menu's stripping leaves it alone.
    QObject window;
    // The command belongs to the window and outlives the menu of each pass, so an F7 lost in the
    // first pass would also show in the second.
    QAction build(&window);
    build.setShortcut(QKeySequence(QStringLiteral("F7")));
    for (bool viaShow : {false, true}) {
        SCOPED_TRACE(viaShow);
        OmbrelPopupMenu menu;
        menu.addAction(&build);
        QAction *own = menu.insertItem(QStringLiteral("Own"));
        own->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
        // Both routes to the stripping are tried: the signal with the flag off, and the direct
        // call.
        if (viaShow) {
            menu.setShowAccelerators(false);
            emit menu.aboutToShow();
        } else {
            menu.removeAccelerators();
        }
        EXPECT_EQ(build.shortcut(), QKeySequence(QStringLiteral("F7")));
        EXPECT_TRUE(own->shortcut().isEmpty());
    }
}

TEST(PopupMenu, ItemTipsByIdentifier)
{
    OmbrelPopupMenu menu;
    // The identifier 7 is given by the caller, and idOf and findItem have to agree on it in both
    // directions. The next item gets no identifier of its own, so it must not take 7 over.
    QAction *a = menu.insertItem(QStringLiteral("First"), 7);
    menu.insertItem(QStringLiteral("Second"));
    EXPECT_EQ(menu.idOf(a), 7);
    EXPECT_EQ(menu.findItem(7), a);
    EXPECT_FALSE(menu.hasItemToolTips());
    // An empty tip must not leave an entry behind, or hasItemToolTips would turn true for a menu
    // without tips.
    menu.setToolTip(7, QString()); // nothing to remove
    EXPECT_FALSE(menu.hasItemToolTips());
    menu.setToolTip(7, QStringLiteral("tip"));
    menu.setToolTip(7, QStringLiteral("tip"));
    // Tips are kept by identifier and not by item, so one may be set before its item is inserted.
    menu.setToolTip(99, QStringLiteral("for an item still to come"));
    EXPECT_EQ(menu.itemToolTip(7), QStringLiteral("tip"));
    // The paint below has to replace this hand-set rectangle: itemRect is compared afterwards with
    // the geometry that the menu's own layout gives the item.
    menu.setItemRect(a, QRect(0, 0, 10, 10));
    // Painting records every visible item while there are tips.
    menu.adjustSize();
    paintWidget(&menu);
    EXPECT_TRUE(menu.hasItemRect(menu.findItem(7)));
    EXPECT_EQ(menu.itemRect(a), menu.actionGeometry(a));
    menu.clear();
    EXPECT_FALSE(menu.hasItemToolTips());
    // Clearing a QMenu can delete the actions it owns, so from here on the pointer serves only as
    // a key to look up and must not be dereferenced.
    EXPECT_FALSE(menu.hasItemRect(a));
    // Taking 7 again proves that clear() dropped the tips along with the items; a tip left under
    // that identifier would turn up on the new item.
    QAction *reused = menu.insertItem(QStringLiteral("New"), 7);
    EXPECT_TRUE(menu.itemToolTip(menu.idOf(reused)).isEmpty());
}

TEST(PopupMenu, FramePixels)
{
    OmbrelPopupMenu menu;
    menu.insertItem(QStringLiteral("An item of some width"));
    menu.resize(120, 40);
    QPalette pal = menu.palette();
    // Each role gets a colour of its own, so a wrong pixel tells which role was painted in its
    // place.
    pal.setColor(QPalette::Base, QColor(250, 250, 250));
    pal.setColor(QPalette::Dark, QColor(10, 20, 30));
    pal.setColor(QPalette::Button, QColor(200, 100, 50));
    pal.setColor(QPalette::Midlight, QColor(0, 200, 0));
    pal.setColor(QPalette::Shadow, QColor(1, 1, 1));
    pal.setColor(QPalette::Light, QColor(240, 240, 0));
    menu.setPalette(pal);
    const QImage box = paintWidget(&menu);
    const QRgb dark = qRgb(10, 20, 30), base = qRgb(250, 250, 250), button = qRgb(200, 100, 50);
    // The mask sets the alpha byte to 255, as qRgb does, so only red, green and blue are compared
    // whatever alpha the painted image carries.
    EXPECT_EQ(box.pixel(0, 0) | 0xFF000000u, dark);
    EXPECT_EQ(box.pixel(119, 39) | 0xFF000000u, dark);
    EXPECT_EQ(box.pixel(60, 0) | 0xFF000000u, dark);
    EXPECT_EQ(box.pixel(60, 1) | 0xFF000000u, base);  // the second ring of the 2-pixel edge
    EXPECT_EQ(box.pixel(118, 20) | 0xFF000000u, base);
    EXPECT_EQ(box.pixel(1, 2) | 0xFF000000u, button); // the inner left line from y = 2 to h - 3
    EXPECT_EQ(box.pixel(1, 37) | 0xFF000000u, button);
    // The button line starts one row lower, so this pixel still belongs to the base ring; a line
    // begun at y = 1 would fail here.
    EXPECT_EQ(box.pixel(1, 1) | 0xFF000000u, base);

    // The bevel of other frame styles; 4 pixels only the outer lines, 1 pixel nothing.
    menu.setPlainBoxFrame(false);
    struct Case {
        int w, h;
        bool outer, inner;
    };
    for (const Case &c : {Case{120, 40, true, true}, Case{4, 4, true, false}, Case{1, 5, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        QImage canvas(c.w, c.h, QImage::Format_RGB32);
        // Magenta is none of the palette colours set above, so a pixel that still has it was not
        // painted.
        canvas.fill(Qt::magenta);
        // drawFrame is given only a painter and no size, so the menu has to be resized to match
        // the canvas first.
        menu.resize(c.w, c.h);
        QPainter p(&canvas);
        menu.drawFrame(&p);
        p.end();
        // Comparing two booleans checks both directions: where c.outer is false the pixel must not
        // have the button colour.
        EXPECT_EQ(canvas.pixel(0, 0) == button, c.outer);
        EXPECT_EQ(canvas.pixel(c.w - 1, c.h - 1) == qRgb(1, 1, 1), c.outer);
        // On the 1 x 5 canvas the point (1, 1) lies outside the image, so it may not be read
        // there.
        if (c.w > 2 && c.h > 2) {
            EXPECT_EQ(canvas.pixel(1, 1) == qRgb(240, 240, 0), c.inner);
        }
        if (!c.outer) {
            EXPECT_EQ(countColour(canvas, Qt::magenta), c.w * c.h);
        }
    }
}

TEST(PopupMenu, TitleWidthServesOneFrame)
{
    // The bar is the parent of both menus and must be declared before them: locals are destroyed
    // in reverse order, so the menus are gone before the bar deletes its remaining children.
    QMenuBar bar;
    OmbrelPopupMenu first(&bar), second(&bar);
    for (OmbrelPopupMenu *m : {&first, &second}) {
        QPalette pal = m->palette();
        pal.setColor(QPalette::Midlight, QColor(0, 200, 0));
        m->setPalette(pal);
        m->insertItem(QStringLiteral("Item"));
        m->resize(100, 30);
    }
    // This variable is shared by all menus. The first one painted uses the width and sets it back
    // to 0, so the second, under the same bar, finds none and draws no gap.
    menu_title_width = 40;
    const QImage a = paintWidget(&first);
    EXPECT_EQ(menu_title_width, 0);
    EXPECT_EQ(countColour(a, QColor(0, 200, 0), QRect(0, 0, 100, 1)), 38 - 1 + 1); // x = 1 .. 38
    const QImage b = paintWidget(&second);
    EXPECT_EQ(countColour(b, QColor(0, 200, 0), QRect(0, 0, 100, 1)), 0);
    // A menu not dropped from a menu bar draws no gap.
    OmbrelPopupMenu loose;
    loose.resize(100, 30);
    // A menu that has no use for the width must still reset it, or the next one painted under a
    // bar would draw a gap of 40 that is not its own.
    menu_title_width = 40;
    paintWidget(&loose);
    EXPECT_EQ(menu_title_width, 0);
}

} // namespace
