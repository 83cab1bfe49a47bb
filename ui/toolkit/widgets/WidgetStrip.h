// Borderless panels that line up small widgets in left-aligned rows with tool-bar separators,
// spaces and stretches; and the palette strip of colour buttons.
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QStringList>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

class WidgetStrip : public OmbrelFrame
{
    Q_OBJECT

public:
    explicit WidgetStrip(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    // Starts a new row below the others; later adds go there.
    void newStrip();
    // Adds to the current row with the stretch factor and Qt alignment flags (0: fill).
    void addWidget(QWidget *widget, int stretch = 0, int alignment = 0);
    // A separator as wide as the style's tool-bar separator (none under the Mac look).
    void addSeparator();
    void addSpacing(int size);
    void addStretch(int stretch = 0);
    // The empty border round the rows; the frame's own margin stays.
    virtual void setMargin(int margin);
    // Called when the strip is filled; changes nothing.
    void done() {}

    QVBoxLayout *rows() const { return m_rows; }
    QHBoxLayout *currentRow() const { return m_current; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QVBoxLayout *m_rows = nullptr;
    QHBoxLayout *m_current = nullptr;
};

class WidgetStripSeparator : public QWidget
{
public:
    WidgetStripSeparator(QWidget *parent, const char *name = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class PaletteStrip : public WidgetStrip
{
    Q_OBJECT

public:
    // A fixed underlying type: any stored number is a value (other numbers mean the user set).
    enum Colors : int { UserColors = 0, BookmarkColors = 1 };

    PaletteStrip(QWidget *parent, const char *name, Colors colors, bool withClear);

    // How many colour buttons a row holds for the set.
    static int buttonsPerRow(Colors colors) { return colors == BookmarkColors ? 10 : 5; }
    static QStringList gradientNames(Colors colors);

signals:
    void selected(OmbrelLinearGradient::Fill fill);
    void selected(const QString &name);

private slots:
    void clicked();
};
