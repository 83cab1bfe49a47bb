// A titled panel whose body can be concealed: the dialog frame's extension area.
#pragma once

#include <QToolButton>
#include <QWidget>

class QVBoxLayout;

// The title row: an arrow button with the title; a click conceals or reveals the body.
class DisclosureWidget : public QToolButton
{
    Q_OBJECT

public:
    DisclosureWidget(const QString &title, QWidget *parent);

    bool isConcealed() const { return m_concealed; }
    // Emits revealed() or concealed() when the state changes.
    void setConcealed(bool on);

signals:
    void revealed();
    void concealed();

private:
    bool m_concealed = true;
};

class DisclosurePanel : public QWidget
{
    Q_OBJECT

public:
    // The panel starts concealed; the title's font is the panel's scaled by fontScale.
    DisclosurePanel(const QString &title, QWidget *parent, const char *name = nullptr, double fontScale = 1.0);

    DisclosureWidget *titleWidget() const { return m_title; }
    // The body, shown only while the panel is revealed; callers fill it.
    QWidget *body() const { return m_body; }

private:
    DisclosureWidget *m_title;
    QWidget *m_body;
};
