// The keyboard window switcher: a borderless popup centred over the main window with one button
// per document window in most-recently-used order, the selected window's caption, and its file
// kind and folder. Tab and Shift+Tab move the selection while the modifier is held; releasing
// the modifier (or clicking a button) brings the selected window to front.
#pragma once

#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QMap>
#include <QStringList>

#include <vector>

class MessageBoxTitleLabel;
class QEventLoop;
class QLabel;
class QToolButton;

// What the selector needs of the main window and the file-kind groups above this library; the
// main window installs it.
class WindowSelectorServices
{
public:
    virtual ~WindowSelectorServices() = default;
    // The document windows, the one in front first.
    virtual QList<QWidget *> editWindowOrder() = 0;
    // Brings the window to front with the focus.
    virtual void focusWindow(QWidget *window) = 0;
    // The file-dialog filter strings of the file-kind groups: "description|ext;ext;...".
    virtual QStringList fileKindFilters() = 0;
};

// Null until installed: no windows, nothing to focus, no file kinds.
extern WindowSelectorServices *windowSelectorServices;

class WindowSelector : public OmbrelFrame
{
    Q_OBJECT

public:
    WindowSelector(QWidget *parent, const char *name, int step);

    // Shows the popup and runs a local event loop until it hides.
    void exec();
    void hide();

    const std::vector<QToolButton *> &buttons() const { return m_buttons; }
    QWidget *windowOf(QToolButton *button) const { return m_windows.value(button); }
    unsigned current() const { return m_current; }
    QString kindText() const;
    QString folderText() const;
    QString titleText() const;

    // The file kind's description for an extension: the filter string that lists it with the
    // fewest extensions, " Files" made " File"; ".<ext> File" when none lists it.
    static QString kindDescription(const QStringList &filters, const QString &extension);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private slots:
    void updateInfoFrame();
    // Hides the popup and brings the selected window to front.
    void switchFocus();

private:
    void select(unsigned index);

    bool m_inLoop = false;
    QEventLoop *m_loop = nullptr;
    std::vector<QToolButton *> m_buttons;
    QMap<QToolButton *, QWidget *> m_windows;
    unsigned m_current = 0;
    QLabel *m_kindLabel = nullptr;
    QLabel *m_folderLabel = nullptr;
    MessageBoxTitleLabel *m_titleLabel = nullptr;
};
