// The text log a build log shows as its "Output" view: 10-point fixed-pitch text.
#pragma once

#include "ui/docking/output/TextLogWidget.h"

class OutputLog : public TextLogWidget
{
    Q_OBJECT

public:
    explicit OutputLog(QWidget *parent = nullptr, const char *name = nullptr);

public slots:
    void append(const QString &text) override { TextLogWidget::append(text); }
    // The colour has no effect: display attributes come from escape sequences in the text.
    void append(const QString &text, QColor color) { Q_UNUSED(color) TextLogWidget::append(text); }
};
