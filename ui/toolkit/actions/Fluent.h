// The panels of the ribbon, as far as actions place their buttons in them: a captioned frame
// that lines up the widgets given to it, and the labelled tool button made for a panel.
#pragma once

#include "ui/toolkit/widgets/OmbrelToolButton.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;

class FluentPanel : public QFrame
{
    Q_OBJECT

public:
    // A panel with its caption below the widgets, a child of the ribbon (or of any widget).
    explicit FluentPanel(const QString &title, QWidget *ribbon = nullptr);

    // Appends the widget to the panel's row.
    void addWidget(QWidget *widget);
    QString title() const;

private:
    QHBoxLayout *m_row;
    QLabel *m_caption;
};

// The panel's labelled button; painted as a plain tool button.
class FluentToolButton : public OmbrelToolButton
{
    Q_OBJECT

public:
    explicit FluentToolButton(QWidget *parent = nullptr, const char *name = nullptr)
        : OmbrelToolButton(parent, name)
    {
    }
};
