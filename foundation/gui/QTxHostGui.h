// The host services of QTx that need the widget layer.
#pragma once

class QWidget;

namespace QTx {

// The number of lines one mouse-wheel step scrolls, as the application reports it.
int wheelScrollLines();

// True when `ancestor` is `widget` itself or one of its parents.
bool isAncestor(const QWidget *widget, const QWidget *ancestor);

} // namespace QTx
