// The IDE's tool button: a drop-down menu whose accelerators are stripped before it opens, an
// optional context menu, a Shift/Control-click signal, right-press to switch a toggle on, and
// badge faces (a text on gradient tiles, one per state).
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <QMenu>

class OmbrelToolButton : public QToolButton
{
    Q_OBJECT

public:
    // Badge buttons, named "tool-no-background": normalOff = normal, the other three = active.
    OmbrelToolButton(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active,
                     const QString &text, QWidget *parent, const QFont &font);
    OmbrelToolButton(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active,
                     const QString &text, QWidget *parent);
    OmbrelToolButton(Qt::ArrowType arrow, QWidget *parent, const char *name = nullptr);
    // A tool-bar button: icon, text label (also the tip), status text, the receiver's slot
    // connected to clicked(), added to the tool bar.
    OmbrelToolButton(const QIcon &icon, const QString &textLabel, const QString &groupText, QObject *receiver,
                     const char *slot, QToolBar *parent, const char *name = nullptr);
    explicit OmbrelToolButton(QWidget *parent = nullptr, const char *name = nullptr);
    ~OmbrelToolButton() override;

    // A badge's new faces and text; its tip is cleared unless keepTip (an owner that sets its
    // own tip over the badge keeps it, so that a badge set again as it was sends no tip change).
    void setGradient(const OmbrelLinearGradient &normalOff, const OmbrelLinearGradient &normalOn,
                     const OmbrelLinearGradient &activeOff, const OmbrelLinearGradient &activeOn,
                     const QString &text, bool keepTip = false);
    void setGradient(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active, const QString &text);
    void setGradient(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active);
    void setNormalOffGradient(const OmbrelLinearGradient &g) { setOne(m_normalOff, g); }
    void setActiveOffGradient(const OmbrelLinearGradient &g) { setOne(m_activeOff, g); }
    void setNormalOnGradient(const OmbrelLinearGradient &g) { setOne(m_normalOn, g); }
    void setActiveOnGradient(const OmbrelLinearGradient &g) { setOne(m_activeOn, g); }

    // The text label; a badge button (numbered active gradient) rebuilds its faces when the
    // text changes.
    virtual void setTextLabel(const QString &text, bool tipToo = false);
    QString textLabel() const { return text(); }

    void setShiftClickEnabled(bool enabled) { m_shiftClickEnabled = enabled; }
    bool shiftClickEnabled() const { return m_shiftClickEnabled; }
    // Not owned; a menu destroyed while set is noticed and the default handling returns.
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }
    QMenu *contextMenu() const { return m_contextMenu; }
    // How many times the badge faces have been built (for checks of needless rebuilds).
    int pixmapBuilds() const { return m_pixmapBuilds; }

public slots:
    void openPopup();
    void dropdownMenu() { openPopup(); }

signals:
    void shiftClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void initBadge(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active,
                   const QString &text, const QFont *font);
    void setOne(OmbrelLinearGradient &member, const OmbrelLinearGradient &g);
    void createPixmaps();

    bool m_shiftClickEnabled = false;
    bool m_shiftPressPending = false;
    bool m_pixmapsDirty = false;
    int m_pixmapBuilds = 0;
    QPointer<QMenu> m_contextMenu;
    OmbrelLinearGradient m_normalOff;
    OmbrelLinearGradient m_activeOff;
    OmbrelLinearGradient m_normalOn;
    OmbrelLinearGradient m_activeOn;
};
