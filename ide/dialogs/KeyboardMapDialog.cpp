/*
 * Shows the commands of a registry with their keys and descriptions, and copies an XML-like
 * description of them to the clipboard on request. The list is filled once in the constructor,
 * while the report is built from the registry at each click; both go through listedCommands(), so
 * they cover commands by the same rule.
 */
#include "ide/dialogs/KeyboardMapDialog.h"

#include "foundation/TextUtils.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

KeyboardMapDialog::KeyboardMapDialog(QWidget *parent, QObject *registry)
    : OmbrelDialog(parent, "Keyboard Map Dialog", true, "Keyboard Map Dialog", QSize(700, 450)),
      m_registry(registry ? registry : ::actions)
{
    setWindowTitle(QStringLiteral("Keyboard Map"));
    setMinimumSize(700, 450);
    auto *layout = new QHBoxLayout(mainPart());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    m_list = new OmbrelListView(mainPart(), "keyboard-map-listview:flat");
    m_list->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setLineWidth(1);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Keys"), QStringLiteral("Description")});
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setRootIsDecorated(false);
    layout->addWidget(m_list);

    auto *buttons = new QHBoxLayout(buttonPart());
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(5);
    buttons->addStretch(1);
    auto *reportButton = new QPushButton(QStringLiteral("Report"), buttonPart());
    auto *close = new QPushButton(QStringLiteral("Close"), buttonPart());
    close->setDefault(true);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    buttons->addWidget(reportButton);
    buttons->addWidget(close);
    connect(reportButton, &QPushButton::clicked, this, &KeyboardMapDialog::generateReport);
    connect(close, &QPushButton::clicked, this, &KeyboardMapDialog::accept);

    // A command with a secondary shortcut gets two rows that differ only in the Keys column. One
    // with no shortcut at all still gets a row, with that column empty.
    for (OmbrelAction *a : listedCommands(m_registry)) {
        const QString name = QStringLiteral("  ") + a->objectName();
        if (!a->secondaryAccel().isEmpty())
            new OmbrelListViewItem(m_list, {name, a->secondaryAccel().toString(QKeySequence::NativeText), a->statusTip()});
        new OmbrelListViewItem(m_list, {name, a->accel().toString(QKeySequence::NativeText), a->statusTip()});
    }
    // Sorting is switched on only after the rows are in; enabled earlier, the list would be
    // re-sorted as rows were inserted.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
}

// Accepts either a command table or any other object whose direct children are actions. A null
// registry gives an empty list, and so an empty dialog and an empty report.
QList<OmbrelAction *> KeyboardMapDialog::listedCommands(const QObject *registry)
{
    QList<OmbrelAction *> list;
    if (!registry)
        return list;
    // The command table's commands are children of the window that made it, not of the table:
    // the table lists them itself, in the order it made them.
    QList<QObject *> children;
    if (const auto *table = qobject_cast<const Actions *>(registry))
        for (OmbrelAction *a : table->commands())
            children << a;
    else
        children = registry->children();
    for (QObject *child : std::as_const(children)) {
        auto *a = qobject_cast<OmbrelAction *>(child);
        // Children that are not actions fail the cast and are dropped. An action called "unnamed"
        // is left out only if it also has no status tip; with a tip, or with any other name, it is
        // listed.
        if (a && (a->objectName() != QLatin1String("unnamed") || !a->statusTip().isEmpty()))
            list.append(a);
    }
    return list;
}

// Each command appears once, however many shortcuts it has, and the shortcuts themselves are not
// written. Being independent of the list widget, it follows the registry's order and not the
// sorted order on screen.
QString KeyboardMapDialog::report(const QObject *registry)
{
    QString text;
    for (OmbrelAction *a : listedCommands(registry)) {
        text += QStringLiteral("<item name=\"%1\">\n").arg(a->objectName());
        text += QStringLiteral("  <menu>") + xmlEscapeEntities(a->menuTemplate()) + QStringLiteral("</menu>\n");
        text += QStringLiteral("  <text>") + xmlEscapeEntities(a->actionText()) + QStringLiteral("</text>\n");
        text += QStringLiteral("  <tip>") + xmlEscapeEntities(a->statusTip()) + QStringLiteral("</tip>\n");
        text += QStringLiteral("</item>\n");
    }
    return text;
}

void KeyboardMapDialog::generateReport()
{
    // This replaces whatever the clipboard held, even when the report is empty.
    QApplication::clipboard()->setText(report(m_registry));
}
