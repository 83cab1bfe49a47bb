// A borderless panel that lines small widgets up in left-aligned rows, the way actions and the
// GUI population place their buttons and combo boxes.
#pragma once

#include "ui/toolkit/widgets/OmbrelFrame.h"

class QBoxLayout;
class QVBoxLayout;

class WidgetStrip : public OmbrelFrame
{
    Q_OBJECT

public:
    // Frameless, with one empty row.
    explicit WidgetStrip(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    // Starts a new row below the others; later adds go there.
    void newStrip();
    // Adds the widget to the current row with the stretch factor and alignment (0: fill).
    void addWidget(QWidget *widget, int stretch = 0, int alignment = 0);
    void addSpacing(int pixels);
    void addStretch(int stretch = 0);
    // The empty border around the rows.
    void setMargin(int margin);
    // Called when the strip is filled; changes nothing.
    void done() {}

private:
    QVBoxLayout *m_rows = nullptr;
    QBoxLayout *m_row = nullptr;
};
