// The default place of the system's dock windows in each perspective: the answers their
// dockSite gives, kept as one table that the windows (and the tests) read.
#pragma once

#include <QString>
#include <QStringList>

namespace DefaultLayout {

struct Row
{
    const char *windowClass;
    // The group outside the special perspective, and the group in it (null: the same).
    const char *group;
    const char *specialPerspective;
    const char *specialGroup;
    // Perspectives where the window is shown ("*") and where it is active ("^"), as
    // "Standard|Help"; empty: hidden everywhere; "all": every perspective.
    const char *shownIn;
    const char *activeIn;
    // Only the window of this caption is shown or active (the first of several instances).
    const char *onlyCaption;
};

// Every row, in the order of the layout table.
const QList<Row> &rows();
// The row of a class, or null.
const Row *row(const QString &windowClass);
// The dock site string of the window of that class and caption in a perspective ("^DockRightTop",
// "*DockBottom", "DockRightMiddle"); an unknown class gives "DockRightMiddle", hidden.
QString dockSite(const QString &windowClass, const QString &caption, const QString &perspective);

} // namespace DefaultLayout
