/*
 * Reads the wheel setting from QApplication and settles ancestry by climbing parentWidget() links,
 * so a null widget gives false.
 */
#include "foundation/gui/QTxHostGui.h"

#include <QApplication>
#include <QWidget>

int QTx::wheelScrollLines()
{
    return QApplication::wheelScrollLines();
}

bool QTx::isAncestor(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}
