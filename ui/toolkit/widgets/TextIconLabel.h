// A one-line label of up to 20 numbered slots, each an optional icon and an optional (maybe
// bold) text, laid out left to right over OmbrelLabel's frame and background.
#pragma once

#include "ui/toolkit/widgets/OmbrelLabel.h"

#include <QPixmap>

class TextIconLabel : public OmbrelLabel
{
public:
    static constexpr int slotCount = 20;

    explicit TextIconLabel(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    // Slot numbers outside 0..19 are ignored (readers get null).
    virtual void setIconSet(int slot, const QPixmap &pixmap);
    QPixmap iconSet(int slot) const;
    virtual void setText(int slot, const QString &text);
    QString text(int slot) const;
    virtual void setBold(int slot, bool bold);
    void clearAll();
    void setSpacing(int spacing);
    // Qt::AlignLeft: icons before their texts; Qt::AlignRight: at the right edge; else none.
    void setIconAlignment(int alignment);
    void setLeftIndent(int indent);
    void setVerticalMargin(int margin);
    // The label paints the top-level window's background under itself and is opaque to the
    // toolkit: a change repaints the label alone, not the bar and window behind it (for a field
    // that changes at every key, over a parent that paints nothing of its own under it).
    void setPaintsWindowBackground(bool on);
    bool paintsWindowBackground() const { return m_paintsWindowBackground; }
    // How many geometry updates the slots have asked for (for checks): a change of the slots
    // asks for one when it changes the size hint.
    int geometryUpdates() const { return m_geometryUpdates; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static bool valid(int slot) { return slot >= 0 && slot < slotCount; }
    void changed();

    QString m_texts[slotCount];
    QPixmap m_icons[slotCount];
    bool m_bold[slotCount] = {};
    int m_spacing = 0;
    int m_iconAlignment = Qt::AlignLeft;
    int m_leftIndent = 2;
    int m_verticalMargin = 0;
    QFont m_boldFont;
    int m_geometryUpdates = 0;
    bool m_paintsWindowBackground = false;
    // The size hint as last measured (invalid once the slots, spacing or font change): the
    // layouts ask for it many times per change.
    mutable QSize m_sizeHint;
};
