// A framed row of an OmbrelLineEdit and a small borderless button that clears the field or asks
// the owner to close it. The name before its first ':' is the catalogue stem of the description.
#pragma once

#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QFrame>

class OmbrelToolButton;
class QHBoxLayout;

class SearchBox : public QFrame
{
    Q_OBJECT

public:
    enum ButtonAction { NoButton = 0, CloseButton = 1, ClearButton = 2, AlwaysClearButton = 3 };

    explicit SearchBox(QWidget *parent = nullptr, const char *name = nullptr, ButtonAction action = ClearButton);

    OmbrelLineEdit *lineEdit() const { return m_lineEdit; }
    OmbrelToolButton *button() const { return m_button; }
    ButtonAction buttonAction() const { return m_buttonAction; }
    void setDescription(const QString &text) { m_lineEdit->setDescription(text); }
    void setStatus(const QString &text) { m_lineEdit->setStatus(text); }
    void setStatus(const QString &text, const OmbrelLinearGradient &g) { m_lineEdit->setStatus(text, g); }
    void setStatus(const QString &text, const OmbrelLinearGradient &g, const OmbrelLinearGradient &hover)
    {
        m_lineEdit->setStatus(text, g, hover);
    }

public slots:
    void clearAndFocus();

signals:
    void closeClicked();
    void badgeClicked();

protected slots:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OmbrelLineEdit *m_lineEdit;
    OmbrelToolButton *m_button;
    QHBoxLayout *m_layout;
    ButtonAction m_buttonAction;
};
