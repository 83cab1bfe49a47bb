// A dialog of named pages: a bar of toggle buttons, one per page, beside or above a stack that
// shows one page at a time. Pages that are WidgetInitializers build their contents when first
// shown.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QMap>

class OmbrelFrame;
class QBoxLayout;
class QStackedWidget;
class QToolButton;

class WidgetInitializer
{
public:
    virtual ~WidgetInitializer() = default;
    virtual void initializeWidget() = 0;
    bool initialized = false;
};

class PageDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    PageDialog(QWidget *parent, const char *name, Qt::Orientation orientation, bool modal, bool withHeader,
               const char *geometryName, QSize defaultSize, Qt::WindowFlags flags = Qt::WindowFlags());

    // The page must have widgetStack() as its parent; buttons follow the order of addition.
    void addPage(const QString &name, QWidget *page);
    // The page of that name (white space simplified); an unknown name releases the button shown
    // and records nothing.
    void setCurrentPage(const QString &name);
    QString currentPage() const { return m_currentName; }
    bool hasPage(const QString &name) const { return m_buttons.contains(name); }
    QStackedWidget *widgetStack() const { return m_stack; }
    QToolButton *pageButton(const QString &name) const { return m_buttons.value(name); }
    QWidget *page(const QString &name) const;
    QStringList pageNames() const { return m_order; }

protected slots:
    void buttonClicked(QToolButton *button);

private:
    QStackedWidget *m_stack;
    QMap<QString, QToolButton *> m_buttons;
    QMap<QToolButton *, QWidget *> m_pages;
    QStringList m_order;
    OmbrelFrame *m_buttonFrame;
    QBoxLayout *m_buttonLayout;
    QToolButton *m_currentButton = nullptr;
    QString m_currentName;
    Qt::Orientation m_orientation;
};
