#include "ui/docking/docking/DefaultLayout.h"

#include <QList>

namespace DefaultLayout {

const QList<Row> &rows()
{
    // windowClass, group, special perspective, its group, shown in, active in, only caption
    static const QList<Row> table = {
        {"ProjectWindow", "DockRightTop", nullptr, nullptr, "", "Standard", nullptr},
        {"MemoryUsageWindow", "DockRightTop", nullptr, nullptr, "Standard", "", nullptr},
        {"HelpContentsWindow", "DockRightTop", nullptr, nullptr, "Help|Standard", "", nullptr},
        {"CalcpadWindow", "DockRightTop", nullptr, nullptr, "", "", nullptr},
        {"SourceBrowserWindow", "DockRightMiddle", "Browse", "DockRightTop", "Browse", "", nullptr},
        {"SymbolsWindow", "DockRightMiddle", nullptr, nullptr, "Browse", "", nullptr},
        {"TargetWindow", "DockRightMiddle", nullptr, nullptr, "Standard", "", nullptr},
        {"AutosWindow", "DockRightMiddle", nullptr, nullptr, "Debug", "", nullptr},
        {"GlobalsWindow", "DockRightMiddle", nullptr, nullptr, "Debug", "", nullptr},
        {"WatchWindow", "DockRightMiddle", nullptr, nullptr, "Debug", "", "Watch 1"},
        {"ThreadsWindow", "DockRightMiddle", nullptr, nullptr, "", "", nullptr},
        {"WindowsWindow", "DockRightMiddle", nullptr, nullptr, "", "", nullptr},
        {"BookmarksWindow", "DockRightMiddle", nullptr, nullptr, "", "", nullptr},
        {"BreakpointWindow", "DockRightMiddle", nullptr, nullptr, "", "", nullptr},
        {"ClipboardRingWindow", "DockRightMiddle", nullptr, nullptr, "", "", nullptr},
        {"RSSWindow", "DockRightMiddle", nullptr, nullptr, "", "", nullptr},
        {"PropertiesWindow", "DockRightBottom", nullptr, nullptr, "Standard", "", nullptr},
        {"RegistersWindow", "DockRightBottom", nullptr, nullptr, "", "Debug", "Registers 1"},
        {"DownloadsWindow", "DockRightBottom", nullptr, nullptr, "", "", nullptr},
        {"OutlineWindow", "DockLeftMiddle", nullptr, nullptr, "", "", nullptr},
        {"FindWindow", "DockLeftMiddle", nullptr, nullptr, "", "", nullptr},
        {"HistoryWindow", "DockLeftMiddle", nullptr, nullptr, "", "", nullptr},
        {"DisassemblyWindow", "DockLeftTop", nullptr, nullptr, "Debug", "", nullptr},
        {"Dashboard", "DockEditLeft", nullptr, nullptr, "", "all", nullptr},
        {"HelpBrowser", "DockEditLeft", nullptr, nullptr, "", "", nullptr},
        {"TargetIOServerWindow", "DockBottom", nullptr, nullptr, "Debug", "", nullptr},
        {"MemoryWindow", "DockBottom", nullptr, nullptr, "Debug", "", "Memory 1"},
        {"OutputWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"ErrorsWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"ScriptWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"DebugImmediateWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"TerminalEmulatorWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"TraceWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"ExecutionCountWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"ETMWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"ICEWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"DiskExplorerWindow", "DockBottom", nullptr, nullptr, "", "", nullptr},
        {"CallsWindow", "DockBottomRight", nullptr, nullptr, "Debug", "", nullptr},
        {"LocalsWindow", "DockBottomRight", nullptr, nullptr, "Debug", "", nullptr},
    };
    return table;
}

const Row *row(const QString &windowClass)
{
    for (const Row &r : rows()) {
        if (windowClass == QLatin1String(r.windowClass))
            return &r;
    }
    return nullptr;
}

namespace {

bool listed(const char *perspectives, const QString &perspective)
{
    const QString list = QString::fromLatin1(perspectives);
    return list == QLatin1String("all") || list.split(u'|').contains(perspective);
}

} // namespace

QString dockSite(const QString &windowClass, const QString &caption, const QString &perspective)
{
    const Row *r = row(windowClass);
    if (!r)
        return QStringLiteral("DockRightMiddle");
    QString group = QString::fromLatin1(r->group);
    if (r->specialPerspective && perspective == QLatin1String(r->specialPerspective))
        group = QString::fromLatin1(r->specialGroup);
    const bool chosen = !r->onlyCaption || caption == QLatin1String(r->onlyCaption);
    if (chosen && listed(r->activeIn, perspective))
        return u'^' + group;
    if (chosen && listed(r->shownIn, perspective))
        return u'*' + group;
    return group;
}

} // namespace DefaultLayout
