// Collapsible sections and self-drawn headings: the title label, the disclosure bar that
// conceals or reveals the widgets it controls, the panel with such a bar over a body (the
// dialog frame's extension area) and the gradient strip beside it.
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>

class QHBoxLayout;
class QShortcut;
class QToolButton;
class QVBoxLayout;

// A heading drawn by itself: an optional pixmap, the title, an optional secondary (aux) text in
// dark blue, an optional rule line and an optional gradient background. QLabel's own text stays
// empty.
class TitleLabel : public QLabel
{
    Q_OBJECT

public:
    TitleLabel(const QPixmap &pixmap, const QString &text, QWidget *parent, double fontScale = 1.0);
    TitleLabel(const QString &text, QWidget *parent, double fontScale = 1.0);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString auxText() const { return m_auxText; }
    void setAuxText(const QString &text);
    bool showAuxText() const { return m_showAuxText; }
    // Repaints only on a change.
    void setShowAuxText(bool show);
    // Shows at the next repaint.
    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }
    // Invalid: the palette's foreground colour.
    void setTextColor(const QColor &color);
    // Invalid: no rule line.
    virtual void setLineColor(const QColor &color);
    QColor lineColor() const { return m_lineColor; }
    // Qt::AlignLeft (pixmap before the text) or Qt::AlignRight (pixmap at the right edge).
    void setIconAlignment(int alignment);
    // Copies the gradient and paints the background with it from now on.
    void setBackgroundFill(const OmbrelLinearGradient &gradient);
    bool backgroundFill() const { return m_backgroundFill; }

    // The aux text's colour.
    static QColor auxTextColor() { return QColor(0, 0, 128); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawContents(QPainter *painter);

private:
    void applyFontScale(double scale);

    QPixmap m_pixmap;
    QString m_text;
    QString m_auxText;
    QColor m_textColor;
    int m_iconAlignment = Qt::AlignLeft;
    bool m_showAuxText = true;
    OmbrelLinearGradient m_gradient;
    bool m_backgroundFill = false;
    QColor m_lineColor;
};

// A title bar (a TitleLabel and a small disclose button) that conceals or reveals its controlled
// widgets when clicked, when its button is clicked or by the mnemonic of its text. It starts
// concealed; its title shows the aux text only while concealed.
class DisclosureWidget : public QWidget
{
    Q_OBJECT

public:
    enum ButtonPosition { ButtonLeft = 0, ButtonRight = 1 };

    DisclosureWidget(ButtonPosition position, const QString &text, QWidget *parent, const char *name = nullptr,
                     double fontScale = 1.0);
    DisclosureWidget(ButtonPosition position, QWidget *parent, const char *name = nullptr, double fontScale = 1.0);
    DisclosureWidget(const QString &text, QWidget *parent, const char *name = nullptr, double fontScale = 1.0);
    explicit DisclosureWidget(QWidget *parent, const char *name = nullptr, double fontScale = 1.0);

    bool isConcealed() const { return m_concealed; }
    TitleLabel *titleLabel() const { return m_label; }
    QToolButton *discloseButton() const { return m_button; }
    QString text() const;
    bool showAlways() const { return m_showAlways; }
    // The controlled widgets still alive, in the order they were added.
    QList<QWidget *> controlledWidgets() const;
    // The key the mnemonic of the text gives; empty when it has none.
    QKeySequence shortcutKey() const;

    // Ignores null and widgets already controlled; hides or shows the new one for the state.
    void addControlledWidget(QWidget *widget);
    // The revealed and the concealed icon, the one for the state put on the button.
    void setStateIconSets(const QIcon &revealed, const QIcon &concealed);
    // Small arrows; the button shows only while the pointer is over the bar.
    void setOfficePanelStyle();
    // Large arrows with hot and disabled pictures; the button always shows.
    void setVistaPanelStyle();
    void setShowAlways(bool on);

public slots:
    virtual void setConcealed(bool state);
    // Neither checks the state: each redoes its work and emits its signal again.
    virtual void reveal();
    virtual void conceal();
    virtual void setText(const QString &text);
    virtual void setConcealTooltip(const QString &text);
    virtual void setRevealTooltip(const QString &text);

signals:
    void revealed();
    void concealed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void toggle();

private:
    void build(double fontScale);
    // Puts the tool tip for the state on the button.
    void setToolTip();
    bool pointerOver() const;
    void fitButton();
    void updateButtonVisibility();

    TitleLabel *m_label = nullptr;
    QToolButton *m_button = nullptr;
    // Not owned: a controlled widget deleted by its owner simply drops out.
    QList<QPointer<QWidget>> m_controlled;
    QString m_concealTooltip;
    QString m_revealTooltip;
    QShortcut *m_accelerator = nullptr;
    bool m_concealed = true;
    bool m_showAlways = false;
    ButtonPosition m_position;
    QIcon m_revealedIcon;
    QIcon m_concealedIcon;
};

// A plain widget painted with one gradient from top to bottom.
class GradientWidget : public QWidget
{
public:
    explicit GradientWidget(QWidget *parent);
    void setGradient(const OmbrelLinearGradient &gradient);
    const OmbrelLinearGradient &gradient() const { return m_gradient; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OmbrelLinearGradient m_gradient;
};

// A panel with a DisclosureWidget as its title over a body frame that the title conceals and
// reveals, and a 25-pixel gradient strip at its left (shown for a gradient with a number).
class DisclosurePanel : public OmbrelFrame
{
    Q_OBJECT

public:
    static constexpr int stripWidth = 25;

    DisclosurePanel(const QString &title, QWidget *parent, const char *name = nullptr, double fontScale = 1.0);
    DisclosurePanel(DisclosureWidget::ButtonPosition position, const QString &title, QWidget *parent,
                    const char *name = nullptr, double fontScale = 1.0);

    DisclosureWidget *titleWidget() const { return m_title; }
    // The body frame and its layout: callers put their widgets there.
    QFrame *panel() const { return m_body; }
    QVBoxLayout *panelLayout() const { return m_bodyLayout; }
    // A plain widget inside the body for callers that lay it out themselves (made on first use).
    QWidget *body();
    GradientWidget *gradientStrip() const { return m_strip; }

    void setBackgroundRole(QPalette::ColorRole role);
    // A plain one-pixel box also gets one pixel of margin inside.
    void setFrameStyle(int style);
    void setGradient(const OmbrelLinearGradient &gradient);

public slots:
    void reveal();
    void conceal();

private:
    void build(DisclosureWidget::ButtonPosition position, const QString &title, double fontScale);

    DisclosureWidget *m_title = nullptr;
    QFrame *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    GradientWidget *m_strip = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QWidget *m_inner = nullptr;
};
