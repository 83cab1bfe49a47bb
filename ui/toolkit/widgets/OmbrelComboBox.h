// The IDE's combo box: a description from the catalogue (the name's part before the first ':'
// with ".description"), and a status that an empty box shows in its middle, as plain text or as
// a gradient badge. An editable box edits in an OmbrelLineEdit and passes description and status
// on to it.
//
// So far the box holds what the combo-box actions need; tracking the mouse over the arrow for
// the styles and decorated items are still to come.
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QComboBox>

class OmbrelLineEdit;

class OmbrelComboBox : public QComboBox
{
    Q_OBJECT

public:
    OmbrelComboBox(bool editable, QWidget *parent, const char *name = nullptr);
    explicit OmbrelComboBox(QWidget *parent = nullptr, const char *name = nullptr);

    void setDescription(const QString &description);
    QString description() const { return m_description; }
    // A new text keeps the status gradient.
    void setStatus(const QString &status);
    void setStatus(const QString &status, const OmbrelLinearGradient &gradient);
    QString status() const { return m_status; }
    OmbrelLinearGradient gradient() const { return m_gradient; }
    virtual void setShowDescriptionWithFocus(bool show);
    bool showDescriptionWithFocus() const;
    OmbrelLineEdit *ombrelLineEdit() const { return m_lineEdit; }

    // Where an empty box draws its status: 4 pixels in from the left, clear of the arrow.
    QRect statusRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OmbrelLineEdit *m_lineEdit = nullptr;
    QString m_description;
    QString m_status;
    OmbrelLinearGradient m_gradient;
};
