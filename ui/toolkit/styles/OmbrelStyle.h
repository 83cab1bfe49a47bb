// The base look: Qt's Windows style with flat blue-grey tool buttons and menus, flat combo
// boxes in tool bars, plain dock separators and splitters, and square expand boxes in trees.
#pragma once

#include <QProxyStyle>

class QMenu;
class QPainter;
class QPalette;

class OmbrelStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Passed with a tool button's bevel: keep only the frame, no fill. Qt never sets bit 31.
    static constexpr int FrameOnlyBit = int(0x80000000u);
    static QStyle::State frameOnly() { return QStyle::State(QFlag(FrameOnlyBit)); }

    // The four colours of the flat look.
    static QColor hoverColor() { return QColor(QStringLiteral("#b6bdd2")); }
    static QColor pressedColor() { return QColor(QStringLiteral("#8592B5")); }
    static QColor checkedColor() { return QColor(QStringLiteral("#d4d5d8")); }
    static QColor frameColor() { return QColor(QStringLiteral("#0a246a")); }

    OmbrelStyle();
    ~OmbrelStyle() override;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl sub, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option = nullptr,
                           const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap,
                                const QStyleOption *option) const override;
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    // Menus are polished through polish(QWidget*), which hands them here.
    virtual void polishPopupMenu(QMenu *menu);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    // The highlight of an active menu item (disabled: the normal background).
    virtual void paintMenuItemBackground(QPainter *painter, const QPalette &colours, bool active,
                                         bool disabled, int x, int y, int w, int h) const;
    // The box behind a checked menu item's mark, square and centred vertically.
    virtual void paintMenuCheck(QPainter *painter, int x, int y, int w, int h, bool active,
                                bool disabled) const;

    // Width of a flat combo box's arrow button.
    int ArrowWidth(const QWidget *widget) const;
    // No parent, a tool-bar parent or a name beginning with "<".
    static bool isFlatComboBox(const QWidget *widget);
    // Where a flat combo box's drop-down list goes, in the box's own coordinates: under the box
    // (QComboBox moves it onto the screen), as wide as the box and at least as wide as its
    // widest row with the list's frame and, when not every row fits, its scroll bar.
    static QRect comboBoxPopupRect(const QWidget *widget);

    // The check-column width the menu items use in checkable menus at least.
    static constexpr int checkColumn = 22;
    // The width of a menu's icon and check column for an item.
    static int checkColumnWidth(const class QStyleOptionMenuItem *item);
    // Qt marks every resting tool button raised; an auto-raise button counts as raised only
    // under the mouse, as the looks expect.
    static QStyle::State toolButtonState(QStyle::State state);

protected:
    // Paints the parent's background behind a widget: its tiled background pixmap from the
    // widget's position, else Base for a widget on Base, else the parent's window colour.
    static void paintParentBackground(QPainter *painter, const QWidget *widget, const QRect &rect,
                                      const QPalette &colours);
    void drawMenuItem(const class QStyleOptionMenuItem *item, QPainter *painter,
                      const QWidget *widget) const;
    void drawFlatComboBox(const class QStyleOptionComboBox *combo, QPainter *painter,
                          const QWidget *widget) const;
    void drawMenuArrow(QPainter *painter, const QRect &menuRect, bool enabled, bool down,
                       const QPalette &colours) const;
};

// Qt 3's drawRect(x, y, w, h): the outline inside the rectangle, in the pen's colour.
void ombrelOutline(QPainter *painter, const QRect &rect, const QColor &colour);
