// The ribbon band: captioned, framed panels side by side, each laying out its buttons in
// vertical stacks and horizontal strips.
#pragma once

#include "ui/toolkit/widgets/OmbrelToolButton.h"

#include <QFrame>
#include <QLabel>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class FluentPanel;

class FluentRibbon : public QWidget
{
    Q_OBJECT

public:
    explicit FluentRibbon(QWidget *parent = nullptr, const char *name = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    void addPanel(FluentPanel *panel);
    // Ends the row with a stretch, so the panels keep their widths and line up at the left.
    void done();
    QHBoxLayout *rowLayout() const { return m_layout; }

private:
    QHBoxLayout *m_layout;
};

// The ribbon of the main window, null until it makes one.
extern FluentRibbon *ribbon;

class FluentPanelLabel : public QLabel
{
    Q_OBJECT

public:
    FluentPanelLabel(const QString &text, QWidget *parent, const char *name = nullptr);
    explicit FluentPanelLabel(QWidget *parent, const char *name = nullptr);
};

class FluentPanel : public QFrame
{
    Q_OBJECT

public:
    // A child of the ribbon, which lines it up with the others (or of any widget).
    explicit FluentPanel(const QString &title, QWidget *ribbon = nullptr);
    QString title() const;

    // A new column in the content row; it also ends the current strip, so later widgets go
    // into the new column.
    void startTopAlignedStack();
    // A new row in the current stack (a stack is started first when there is none).
    void startStrip();
    void addWidget(QWidget *widget);
    // An invalid colour means the colour group's mid colour.
    void setFrameColor(const QColor &colour);
    QColor frameColor() const { return m_frameColor; }

    FluentPanelLabel *caption() const { return m_caption; }
    QHBoxLayout *rowLayout() const { return m_row; }
    QVBoxLayout *currentStack() const { return m_stack; }
    QHBoxLayout *currentStrip() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawFrame(QPainter *painter);

private:
    FluentPanelLabel *m_caption;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_row;
    QVBoxLayout *m_stack = nullptr;
    QHBoxLayout *m_strip = nullptr;
    QColor m_frameColor;
};

// The ribbon's button; the Office 2007 look gives an instant menu the bottom 20 pixels.
class FluentToolButton : public OmbrelToolButton
{
    Q_OBJECT

public:
    explicit FluentToolButton(QWidget *parent = nullptr, const char *name = nullptr);
};
