/*
 * Gathers text lines about declared connections of the running IDE that lead nowhere, and prints
 * them to stderr on request. Each check returns its own list, empty when it finds nothing, and
 * wiringReport() joins them in a fixed order. The checks read live state, such as the global
 * actions object and the existing widgets, so the result depends on when they are called.
 */
#include "ide/startup/WiringReport.h"

#include "ide/startup/DockWindowRoster.h"

#include "foundation/Seams.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/core/CommandConnections.h"
#include "ide/toolwindows/DiffDocument.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace startup {

QStringList unwiredSeams()
{
    QStringList lines;
    for (const seams::Declaration &seam : seams::all())
        if (!seam.leftEmpty && !seam.filled())
            lines << QStringLiteral("seam %1: %2 (filled by %3)")
                         .arg(QLatin1String(seam.name), QLatin1String(seam.meaning), QLatin1String(seam.part));
    return lines;
}

QStringList unservedCommands()
{
    QStringList lines;
    if (!actions)
        return lines;
    for (OmbrelAction *command : actions->commands()) {
        const QString name = command->objectName();
        // A command counts as served in either of two ways: a handler under its object name, or a
        // connection to its activation.
        if (actions->isHandled(name))
            continue;
        if (!command->activationConnected())
            lines << QStringLiteral("command %1").arg(name);
    }
    return lines;
}

QStringList unresolvedCommandLinks()
{
    QStringList lines;
    if (::actions)
        for (const QString &name : ::actions->unknownCommandLinks())
            lines << QStringLiteral("command link %1: no such command").arg(name);
    // The focus-routed commands reach a slot by its name: some class of the running IDE (or a
    // document it opens on demand) must declare it.
    QSet<const QMetaObject *> classes{&OmbrelCodeEdit::staticMetaObject, &DiffDocument::staticMetaObject};
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // findChildren() searches all depths but leaves out the widget itself, so its class is
        // added separately.
        classes.insert(top->metaObject());
        for (QObject *o : top->findChildren<QObject *>())
            classes.insert(o->metaObject());
    }
    for (const connections::ProxyRow &row : connections::proxyRows()) {
        // indexOfSlot() expects the normalized form: "find( const QString & )" must become
        // "find(QString)" to match. It also searches base classes, so inherited slots count.
        const QByteArray slot = QMetaObject::normalizedSignature(row.slot);
        const bool declared = std::any_of(classes.begin(), classes.end(), [&slot](const QMetaObject *m) {
            return m->indexOfSlot(slot.constData()) >= 0;
        });
        if (!declared)
            lines << QStringLiteral("command link %1: no class declares the slot %2")
                         .arg(QLatin1String(row.command), QLatin1String(row.slot));
    }
    return lines;
}

QStringList wiringReport()
{
    return unwiredSeams() + rosterGaps() + unservedCommands() + unresolvedCommandLinks();
}

void writeWiringReportIfAsked()
{
    // Unset, "0" and "true" all return here, before any check runs.
    if (qEnvironmentVariable(wiringReportVariable) != QLatin1String("1"))
        return;
    const QStringList lines = wiringReport();
    std::fputs("dravoombrel: wiring report:\n", stderr);
    for (const QString &line : lines)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    // This line tells an empty report from one that was never asked for.
    if (lines.isEmpty())
        std::fputs("dravoombrel: wiring report: complete\n", stderr);
    std::fflush(stderr);
}

} // namespace startup
