// Colour pickers over the 40 named colours: a swatch button, the palette grid, a push button
// with a drop-down palette and an "Automatic" entry, and a tool button with a split drop-down
// and "More Colors...".
#pragma once

#include <QColor>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QMenu;
class OmbrelPopupMenu;

// One square swatch (18 x 18); clicking it reports its colour and closes the menu it sits in.
// An invalid colour shows as a white swatch with black diagonal hatching.
class StaticColorToolButton : public QToolButton
{
    Q_OBJECT

public:
    StaticColorToolButton(QWidget *parent, const QColor &color);

    QColor color() const { return m_color; }
    QSize sizeHint() const override { return QSize(18, 18); }
    QSize minimumSizeHint() const override { return QSize(18, 18); }

public slots:
    // Stores the colour without repainting.
    void setColor(const QColor &color) { m_color = color; }

signals:
    void colorChanged(const QColor &color);

protected slots:
    void selected();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// The palette: the standard colours as swatches in 8 columns, each with its name as tool tip.
class ColorGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columns = 8;
    explicit ColorGrid(QWidget *parent = nullptr);

    // The swatch of the standard colour at that index (palette order), or null.
    StaticColorToolButton *swatch(int index) const;
    // The space around the swatches.
    void setFrameMargin(int margin);

public slots:
    // Closes the menu the grid sits in, marks exactly the swatches of that colour (same RGB and
    // validity) and emits colorChanged, matched or not.
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);
};

// Stands in for the standard colour dialog (tests): given the current colour and the parent,
// returns the chosen colour or an invalid one for a cancel. Empty restores the dialog.
using ColorChooser = std::function<QColor(const QColor &, QWidget *)>;
void setColorChooser(ColorChooser chooser);

// A push button (40 pixels wide, no focus) showing the colour as a swatch with a drop-down
// arrow; a click opens the palette and an "Automatic" entry (no colour).
class ColorPushButton : public QPushButton
{
    Q_OBJECT

public:
    ColorPushButton(const QColor &color, QWidget *parent);

    QColor color() const { return m_color; }
    ColorGrid *grid() const { return m_grid; }
    StaticColorToolButton *automaticEntry() const { return m_automatic; }
    OmbrelPopupMenu *popupMenu() const { return m_popup; }

    // Where the swatch, the separator and the arrow go for a button of that size.
    static QRect swatchRect(const QSize &size) { return QRect(4, 4, size.width() - 20, size.height() - 9); }

public slots:
    // Nothing for the current colour; otherwise stores it, marks the grid and the automatic
    // entry, repaints and emits colorChanged once.
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

protected slots:
    // The standard colour dialog on the current colour; a cancel changes nothing.
    virtual void chooseColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    ColorGrid *m_grid;
    StaticColorToolButton *m_automatic;
    OmbrelPopupMenu *m_popup;
};

// A tool button with a split drop-down part (the 9 pixels at the right while it has a popup):
// the button part opens the colour dialog, the drop-down part the palette and "More Colors...".
class ColorToolButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int dropdownWidth = 9;
    ColorToolButton(const QColor &color, QWidget *parent);

    QColor color() const { return m_color; }
    QMenu *popup() const { return m_popup; }
    // Replaces the popup (the old one is neither closed nor deleted).
    void setPopup(QMenu *popup) { m_popup = popup; }
    ColorGrid *grid() const { return m_grid; }
    bool popupRunning() const { return m_popupRunning; }

    QRect buttonRect() const;
    QRect dropdownRect() const;
    QSize sizeHint() const override;

    // Where the popup opens: beside the button in a vertical tool bar (to its left when it
    // would pass the desktop's right edge), else below it (above when it would pass the
    // bottom). button is the button's rectangle in global coordinates.
    static QPoint popupPosition(const QRect &button, const QSize &popup, const QRect &desktop, bool verticalToolBar);

public slots:
    // Nothing for the current colour; otherwise stores it, marks the grid, names the colour in
    // the tool tip inside a main window, repaints and emits colorChanged.
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

protected slots:
    virtual void chooseColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_popupRunning = false;
    QMenu *m_popup = nullptr;
    QColor m_color;
    ColorGrid *m_grid = nullptr;
};
