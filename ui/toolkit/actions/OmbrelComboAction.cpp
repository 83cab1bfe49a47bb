#include "ui/toolkit/actions/OmbrelComboAction.h"

#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QStyle>
#include <QToolBar>

OmbrelComboAction::OmbrelComboAction(QObject *parent, const char *name)
    : OmbrelAction(parent, name, false)
{
    makeMaster();
}

OmbrelComboAction::OmbrelComboAction(const QIcon &iconSet, QObject *parent, const char *name)
    : OmbrelAction(iconSet, parent, name, false)
{
    makeMaster();
}

OmbrelComboAction::OmbrelComboAction(const QString &text, const QIcon &iconSet, const QString &menuText,
                                     QKeySequence accel, QObject *parent, const char *name)
    : OmbrelAction(text, iconSet, menuText, accel, parent, name, false)
{
    makeMaster();
}

OmbrelComboAction::~OmbrelComboAction()
{
    // The master has no parent to delete it.
    delete m_master.data();
}

void OmbrelComboAction::makeMaster()
{
    m_master = makeComboBox(nullptr, nullptr);
}

QPixmap OmbrelComboAction::itemPixmap() const
{
    if (icon().isNull())
        return QPixmap();
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return icon().pixmap(size, size);
}

OmbrelComboBox *OmbrelComboAction::makeComboBox(QWidget *parent, const char *name)
{
    auto *combo = new OmbrelComboBox(parent, name);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setMinimumWidth(220);
    combo->hide();
    // The drop-down is the toolkit's list in popup mode, which widens itself to its widest item.
    // The box works on the list's own model, the one the list's items and painting use.
    auto *list = new OmbrelListBox(true, combo);
    combo->setModel(list->model());
    combo->setView(list);
    combo->setToolTip(toolTip());
    if (m_master) {
        const QSignalBlocker blocker(combo);
        const QPixmap pixmap = itemPixmap();
        for (int i = 0; i < m_master->count(); ++i)
            combo->addItem(QIcon(pixmap), m_master->itemText(i));
        combo->setCurrentIndex(m_master->currentIndex());
        combo->setDescription(m_master->description());
        combo->setStatus(m_master->status(), m_master->gradient());
    }
    m_combos.append(Box{combo, combo});
    connect(combo, &QObject::destroyed, this, &OmbrelComboAction::comboDestroyed);
    return combo;
}

bool OmbrelComboAction::addTo(QWidget *container)
{
    if (!container || !(container->inherits("WidgetStrip") || container->inherits("QToolBar")))
        return false;
    const QByteArray name = objectName().toUtf8() + ":flat";
    OmbrelComboBox *combo = makeComboBox(container, name.constData());
    connect(combo, qOverload<int>(&QComboBox::activated), this, &OmbrelComboAction::activated);
    if (auto *strip = qobject_cast<WidgetStrip *>(container))
        strip->addWidget(combo, 100, 0);
    else if (auto *toolBar = qobject_cast<QToolBar *>(container))
        // A Qt tool bar lays out only the widgets given to it, after the others; it would hide
        // the action of a box that is hidden when given.
        toolBar->addWidget(combo)->setVisible(true);
    combo->show();
    return true;
}

template<typename Change> void OmbrelComboAction::forEachBox(Change change)
{
    m_combos.removeIf([](const Box &box) { return box.combo.isNull(); });
    const QList<Box> boxes = m_combos;
    for (const Box &box : boxes)
        if (box.combo)
            change(box.combo.data());
}

void OmbrelComboAction::insertItem(const QString &text)
{
    const QIcon pixmap(itemPixmap());
    forEachBox([&](OmbrelComboBox *combo) { combo->addItem(pixmap, text); });
}

void OmbrelComboAction::clear()
{
    forEachBox([](OmbrelComboBox *combo) {
        const QSignalBlocker blocker(combo);
        combo->clear();
    });
}

void OmbrelComboAction::setCurrentItem(int index)
{
    forEachBox([index](OmbrelComboBox *combo) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    });
}

int OmbrelComboAction::count() const
{
    return m_master ? m_master->count() : 0;
}

int OmbrelComboAction::currentItem() const
{
    return m_master ? m_master->currentIndex() : -1;
}

void OmbrelComboAction::setStatus(const QString &status)
{
    forEachBox([&](OmbrelComboBox *combo) { combo->setStatus(status); });
}

void OmbrelComboAction::setStatus(const QString &status, const OmbrelLinearGradient &gradient)
{
    forEachBox([&](OmbrelComboBox *combo) { combo->setStatus(status, gradient); });
}

void OmbrelComboAction::setDescription(const QString &description)
{
    forEachBox([&](OmbrelComboBox *combo) { combo->setDescription(description); });
}

void OmbrelComboAction::setToolTip(const QString &tip)
{
    OmbrelAction::setToolTip(tip);
    forEachBox([&](OmbrelComboBox *combo) { combo->setToolTip(tip); });
}

QList<OmbrelComboBox *> OmbrelComboAction::comboBoxes() const
{
    QList<OmbrelComboBox *> live;
    for (const Box &box : m_combos)
        if (box.combo)
            live.append(box.combo.data());
    return live;
}

void OmbrelComboAction::comboDestroyed()
{
    // The sender is half destroyed here: it is compared by address, never used.
    QObject *gone = sender();
    if (!gone)
        return;
    m_combos.removeIf([gone](const Box &box) { return box.identity == gone; });
}
