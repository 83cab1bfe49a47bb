// The IDE's combo box: a description from the catalogue (the name's part before the first ':'
// with ".description"), and a status that an empty box shows in its middle, as plain text or as
// a gradient badge. An editable box edits in an OmbrelLineEdit and passes description and status
// on to it.
// It tracks the mouse over its drop-down arrow for the styles and inserts decorated items.
//
// ConfigurationComboBox picks a build configuration of a project element: "Active: <name>"
// first, then the public and the private configurations under two titles.
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QComboBox>
#include <QList>

class OmbrelLineEdit;
class ProjectElement;
struct DecoratedEnumerate;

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

    bool mouseOverArrow() const { return m_mouseOverArrow; }
    // Append only: how a decorated item is inserted; other values insert nothing.
    enum Decoration { PixmapOnly = 0, TextOnly = 1, PixmapAndText = 2 };
    void insertDecoratedItem(const DecoratedEnumerate &item, Decoration decoration);
    void insertDecoratedItems(const QList<DecoratedEnumerate> &items, Decoration decoration);
    // A heading row of the drop-down list that cannot be chosen.
    void insertTitle(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_mouseOverArrow = false;
    OmbrelLineEdit *m_lineEdit = nullptr;
    QString m_description;
    QString m_status;
    OmbrelLinearGradient m_gradient;
};

class ConfigurationComboBox : public OmbrelComboBox
{
    Q_OBJECT

public:
    explicit ConfigurationComboBox(QWidget *parent = nullptr, const char *name = nullptr);

    // Lists the configurations of the element's solution and selects "selected", else what
    // was chosen before (the active entry stays chosen when it was).
    void setElement(ProjectElement *element, const QString &selected = QString());
    ProjectElement *element() const { return m_element; }
    // The chosen configuration; for the "Active: %1" entry the active one at the time of the
    // call.
    QString configuration() const;

private:
    ProjectElement *m_element = nullptr;
};
