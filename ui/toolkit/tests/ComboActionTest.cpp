// The combo-box action: a hidden master that holds items, current item, status, description
// and tip before anything is placed; every placed box kept in step by the action's operations
// and copied from the master when made; boxes that die leave the action's list. And the combo
// box itself as far as the action uses it: catalogue description, status text and badge.
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QBoxLayout>
#include <QPointer>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace dravo::test;

namespace {

QIcon squareIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The stretch factor the widget has in the box layout that holds it, -1 when none does.
int stretchOf(QWidget *container, QWidget *widget)
{
    for (QBoxLayout *box : container->findChildren<QBoxLayout *>()) {
        const int index = box->indexOf(widget);
        if (index >= 0)
            return box->stretch(index);
    }
    return -1;
}

const QByteArray catalogue = R"(<ombrel><messagescheme>
  <item name="Frames"><text>Frames</text><tip>Call frames</tip><status>Choose a frame</status>
    <description>Frame</description></item>
</messagescheme></ombrel>)";

TEST(OmbrelComboAction, ItemsFilledBeforePlacingAppearInTheFirstBox)
{
    CatalogueScope scope(catalogue);
    QWidget window;
    auto *strip = new WidgetStrip(&window);
    OmbrelComboAction action(&window, "Frames");
    EXPECT_EQ(action.actionText(), QStringLiteral("Frames"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Call frames"));
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("Frames")), &action);
    ASSERT_NE(action.master(), nullptr);
    EXPECT_FALSE(action.master()->isVisible());
    EXPECT_EQ(action.master()->parent(), nullptr);

    for (const char *frame : {"main", "loop", "isr"})
        action.insertItem(QString::fromUtf8(frame));
    action.setCurrentItem(1);
    EXPECT_EQ(action.count(), 3);
    ASSERT_TRUE(action.addTo(strip));

    const QList<OmbrelComboBox *> boxes = action.comboBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], action.master());
    OmbrelComboBox *placed = boxes[1];
    EXPECT_EQ(placed->parent(), strip);
    EXPECT_EQ(placed->objectName(), QStringLiteral("Frames:flat"));
    EXPECT_EQ(itemTexts(placed), (QStringList{"main", "loop", "isr"}));
    EXPECT_EQ(placed->currentIndex(), 1);
    // An action without an icon gives its items none.
    EXPECT_TRUE(placed->itemIcon(0).isNull());
    EXPECT_TRUE(placed->isVisibleTo(strip));
    EXPECT_EQ(placed->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(placed->focusPolicy(), Qt::NoFocus);
    EXPECT_GE(placed->minimumWidth(), 220);
    EXPECT_EQ(stretchOf(strip, placed), 100);
    EXPECT_EQ(placed->toolTip(), QStringLiteral("Call frames"));
    // The drop-down is the toolkit's list in popup mode, and the items live in it.
    auto *list = qobject_cast<OmbrelListBox *>(placed->view());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isPopup());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("isr"));
    // The catalogue's description is not what a placed box shows: it copies the master's.
    EXPECT_TRUE(placed->description().isEmpty());

    // Nothing but strips and tool bars takes a box.
    QMenu menu;
    QWidget plain;
    EXPECT_FALSE(action.addTo(&menu));
    EXPECT_FALSE(action.addTo(&plain));
    EXPECT_FALSE(action.addTo(nullptr));
    EXPECT_TRUE(menu.findChildren<OmbrelComboBox *>().isEmpty());
    EXPECT_TRUE(plain.findChildren<OmbrelComboBox *>().isEmpty());
    EXPECT_EQ(action.comboBoxes().size(), 2);

    // A tool bar lays its box out after what it already holds.
    QToolBar bar;
    bar.addAction(QStringLiteral("First"));
    ASSERT_TRUE(action.addTo(&bar));
    auto *boxAction = qobject_cast<QWidgetAction *>(bar.actions().value(1));
    ASSERT_NE(boxAction, nullptr);
    EXPECT_EQ(boxAction->defaultWidget(), action.comboBoxes().value(2));
    EXPECT_EQ(action.comboBoxes().value(2)->parent(), &bar);
    bar.show();
    bar.resize(bar.sizeHint());
    QWidget *firstButton = bar.widgetForAction(bar.actions().value(0));
    OmbrelComboBox *inBar = action.comboBoxes().value(2);
    EXPECT_TRUE(inBar->isVisible());
    EXPECT_GE(inBar->geometry().left(), firstButton->geometry().right());
    EXPECT_GE(inBar->width(), 220);
    renderToFile(&bar, QStringLiteral("combo-action-toolbar.png"));
}

TEST(OmbrelComboAction, ChangesReachEveryLiveBox)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *first = new WidgetStrip(&window);
    auto *second = new WidgetStrip(&window);
    column->addWidget(first);
    column->addWidget(second);
    OmbrelComboAction action(QStringLiteral("Frames"), squareIcon(Qt::darkGreen), QStringLiteral("Frames"),
                             QKeySequence(), &window, "Frames");
    ASSERT_TRUE(action.addTo(first));
    ASSERT_TRUE(action.addTo(second));
    QSignalSpy chosen(&action, &OmbrelComboAction::activated);
    QSignalSpy plainActivated(&action, &OmbrelAction::activated);

    const OmbrelLinearGradient badge(OmbrelLinearGradient::FillDarkGray);
    struct Step {
        const char *what;
        std::function<void()> change;
        QStringList items;
        int current;
    };
    const Step steps[] = {
        {"insert", [&] { for (const char *t : {"a", "b", "c"}) action.insertItem(QString::fromUtf8(t)); },
         {"a", "b", "c"}, 0},
        {"current", [&] { action.setCurrentItem(2); }, {"a", "b", "c"}, 2},
        {"clear", [&] { action.clear(); }, {}, -1},
        {"refill", [&] { action.insertItem(QStringLiteral("d")); action.setCurrentItem(0); }, {"d"}, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QList<OmbrelComboBox *> boxes = action.comboBoxes();
        ASSERT_EQ(boxes.size(), 3);
        for (OmbrelComboBox *box : boxes) {
            EXPECT_EQ(itemTexts(box), step.items);
            EXPECT_EQ(box->currentIndex(), step.current);
        }
        EXPECT_EQ(action.count(), step.items.size());
    }
    // No change made through the action counts as a user's choice.
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(plainActivated.count(), 0);

    // Items carry the action's icon as it was when they were added.
    const QImage itemIcon = action.comboBoxes()[1]->itemIcon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(itemIcon.pixelColor(8, 8), QColor(Qt::darkGreen));

    // Status, description and tip; a new status text keeps the badge's gradient.
    action.setStatus(QStringLiteral("Running"), badge);
    action.setStatus(QStringLiteral("Stopped"));
    action.setDescription(QStringLiteral("Frame"));
    action.setToolTip(QStringLiteral("The active frame"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("The active frame"));
    for (OmbrelComboBox *box : action.comboBoxes()) {
        EXPECT_EQ(box->status(), QStringLiteral("Stopped"));
        EXPECT_EQ(box->gradient().fill() & 0xFF, int(OmbrelLinearGradient::FillDarkGray));
        EXPECT_EQ(box->description(), QStringLiteral("Frame"));
        EXPECT_EQ(box->toolTip(), QStringLiteral("The active frame"));
    }

    // A box placed now copies all of it from the master.
    auto *third = new WidgetStrip(&window);
    column->addWidget(third);
    ASSERT_TRUE(action.addTo(third));
    OmbrelComboBox *late = action.comboBoxes().value(3);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(itemTexts(late), QStringList{"d"});
    EXPECT_EQ(late->status(), QStringLiteral("Stopped"));
    EXPECT_EQ(late->gradient().fill() & 0xFF, int(OmbrelLinearGradient::FillDarkGray));
    EXPECT_EQ(late->description(), QStringLiteral("Frame"));
    EXPECT_EQ(late->toolTip(), QStringLiteral("The active frame"));

    // A closed strip takes its box out of the list; the others and the master go on.
    delete first;
    EXPECT_EQ(action.comboBoxes().size(), 3);
    action.insertItem(QStringLiteral("e"));
    for (OmbrelComboBox *box : action.comboBoxes())
        EXPECT_EQ(itemTexts(box), (QStringList{"d", "e"}));
    action.clear();
    EXPECT_EQ(action.count(), 0);

    // The action's enabled state and texts stay its own.
    action.setEnabled(false);
    for (OmbrelComboBox *box : action.comboBoxes())
        EXPECT_TRUE(box->isEnabled());
}

TEST(OmbrelComboAction, DeletingTheActionLeavesThePlacedBoxes)
{
    QWidget window;
    auto *strip = new WidgetStrip(&window);
    QPointer<OmbrelComboBox> master, placed;
    {
        OmbrelComboAction action(&window, "Gone");
        action.insertItem(QStringLiteral("x"));
        ASSERT_TRUE(action.addTo(strip));
        master = action.master();
        placed = action.comboBoxes().value(1);
    }
    EXPECT_TRUE(master.isNull());
    ASSERT_FALSE(placed.isNull());
    EXPECT_EQ(placed->parent(), strip);
    EXPECT_EQ(placed->count(), 1);
    // A box that outlives its action may still die without reaching the action.
    delete strip;
    EXPECT_TRUE(placed.isNull());
}

TEST(OmbrelComboBox, DescriptionFromTheCatalogueByTheNamesFirstPart)
{
    CatalogueScope scope(catalogue);
    struct Case {
        const char *name;
        QString description;
    };
    const Case cases[] = {
        {"Frames", "Frame"},
        {"Frames:flat", "Frame"},
        {"Frames:gradient:x", "Frame"},
        {"<Frames", ""},
        {"Other", ""},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        OmbrelComboBox box(nullptr, c.name);
        EXPECT_EQ(box.description(), c.description);
        OmbrelComboBox editable(true, nullptr, c.name);
        ASSERT_NE(editable.ombrelLineEdit(), nullptr);
        EXPECT_EQ(editable.ombrelLineEdit()->description(), c.description);
    }
    OmbrelComboBox editable(true, nullptr);
    editable.setDescription(QStringLiteral("Address"));
    editable.setStatus(QStringLiteral("busy"));
    EXPECT_EQ(editable.ombrelLineEdit()->description(), QStringLiteral("Address"));
    EXPECT_EQ(editable.ombrelLineEdit()->status(), QStringLiteral("busy"));
}

TEST(OmbrelComboBox, AnEmptyBoxShowsItsStatus)
{
    QWidget window;
    auto *strip = new WidgetStrip(&window);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(strip);
    OmbrelComboAction action(&window, "Frames");
    ASSERT_TRUE(action.addTo(strip));
    OmbrelComboBox *box = action.comboBoxes().value(1);
    ASSERT_NE(box, nullptr);
    box->resize(220, 24);
    const QImage bare = paintWidget(box);

    // Plain status text: dark pixels appear in the middle, none before.
    const QColor text = box->palette().color(QPalette::WindowText);
    const QRect middle = box->statusRect();
    box->setStatus(QStringLiteral("No frames"));
    const QImage plain = paintWidget(box);
    EXPECT_GT(countColour(plain, text, middle) - countColour(bare, text, middle), 0);
    EXPECT_NE(plain, bare);

    // A badge: the badge picture sits centred in the status area.
    const OmbrelLinearGradient badgeGradient(OmbrelLinearGradient::FillDarkGray);
    box->setStatus(QStringLiteral("No frames"), badgeGradient);
    const QImage badged = paintWidget(box);
    const QImage badge = badgeGradient.statusPixmap(QStringLiteral("No frames"), box->font(), 15, 0).toImage();
    const int x = middle.left() + middle.width() / 2 - badge.width() / 2;
    const int y = middle.top() + middle.height() / 2 - badge.height() / 2;
    // Probe the badge's own background, away from its text and its rounded corners.
    for (const QPoint probe : {QPoint(4, badge.height() / 2), QPoint(badge.width() - 5, badge.height() / 2)}) {
        SCOPED_TRACE(probe.x());
        EXPECT_EQ(badged.pixelColor(x + probe.x(), y + probe.y()).rgb(), badge.pixelColor(probe).rgb());
    }
    // The same text again with the same gradient number changes nothing.
    box->setStatus(QStringLiteral("No frames"), OmbrelLinearGradient(OmbrelLinearGradient::FillDarkGray));
    EXPECT_EQ(paintWidget(box), badged);

    // A box with an item shows the item, not the status.
    window.resize(300, 40);
    renderToFile(&window, QStringLiteral("combo-action-status.png"));
    action.insertItem(QStringLiteral("main"));
    EXPECT_EQ(box->status(), QStringLiteral("No frames"));
    const QImage withItem = paintWidget(box);
    EXPECT_NE(withItem.pixelColor(x + 4, y + badge.height() / 2).rgb(), badge.pixelColor(4, badge.height() / 2).rgb());
    renderToFile(&window, QStringLiteral("combo-action-item.png"));
}

} // namespace
