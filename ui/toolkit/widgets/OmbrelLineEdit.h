// The single-line text field: a grey description while empty, a status at the right end as
// grey text or a gradient badge (clickable with a hover gradient), select-all on a focusing
// click, and a flat one-pixel box for names ending in ":flat".
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QLineEdit>

class OmbrelLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    OmbrelLineEdit(const QString &text, QWidget *parent, const char *name = nullptr);
    explicit OmbrelLineEdit(QWidget *parent = nullptr, const char *name = nullptr);

    void setDescription(const QString &description);
    QString description() const { return m_description; }
    // Plain status text (both gradients reset).
    void setStatus(const QString &status);
    // A badge; not clickable (the hover gradient is reset).
    void setStatus(const QString &status, const OmbrelLinearGradient &gradient);
    // A clickable badge with its hover look.
    void setStatus(const QString &status, const OmbrelLinearGradient &gradient, const OmbrelLinearGradient &hover);
    QString status() const { return m_status; }
    virtual void setShowDescriptionWithFocus(bool show);
    virtual void setShowStatusWithFocus(bool show);
    bool showDescriptionWithFocus() const { return m_showDescriptionWithFocus; }
    bool showStatusWithFocus() const { return m_showStatusWithFocus; }
    bool isFlat() const { return m_flat; }
    bool overBadge() const { return m_overBadge; }

    // Where the status badge sits; the null rectangle when no badge is shown.
    QRect badgeRect() const;
    // The badge image of a gradient for the current status (horizontal margin 5, vertical 0).
    QPixmap badgePixmap(const OmbrelLinearGradient &gradient) const;

signals:
    void badgeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void init(const char *name);
    static bool isSet(const OmbrelLinearGradient &g) { return (g.fill() & 0xFF) != 0; }
    static bool sameNumber(const OmbrelLinearGradient &a, const OmbrelLinearGradient &b)
    {
        return (a.fill() & 0xFF) == (b.fill() & 0xFF);
    }
    bool statusFits() const;

    QString m_description;
    QString m_status;
    bool m_showDescriptionWithFocus = false;
    bool m_showStatusWithFocus = true;
    bool m_ignoreClick = false;
    bool m_overBadge = false;
    bool m_flat = false;
    OmbrelLinearGradient m_statusGradient;
    OmbrelLinearGradient m_badgeGradient;
};
