// The clipboard ring: the texts of the latest cuts and copies of every editor as a column of
// preview buttons (newest on top) in a dock window. A button's menu pastes or deletes its text;
// the editor cycles through the ring and pastes all of it.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QList>
#include <QScrollArea>
#include <QToolButton>

class QButtonGroup;
class QVBoxLayout;

class ClipboardToolButton : public QToolButton
{
    Q_OBJECT
public:
    ClipboardToolButton(QWidget *parent, const QString &text);
    const QString &fragment() const { return m_text; }
    // The layout sizes the button.
    QSize sizeHint() const override { return QSize(1, 1); }
    // The first three non-empty lines of a text, split at line feeds.
    static QStringList previewLines(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

class ClipboardScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ClipboardScrollView(QWidget *parent) : QScrollArea(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ClipboardRingWindow : public OmbrelDockWindow
{
    Q_OBJECT
public:
    ClipboardRingWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                        const QString &objectName);
    ~ClipboardRingWindow() override;

    QString dockSite(const QString &) const override { return QStringLiteral("DockRightMiddle"); }

    QString firstText() const;
    QString currentText() const;
    QString allText() const;
    void nextItem();
    // The item buttons in the order they were made (oldest first).
    QList<ClipboardToolButton *> items() const;
    QScrollArea *scrollView() const { return m_scrollView; }

public slots:
    void addClipboardItem(const QString &text);
    void clearRing();

signals:
    void pasteText(const QString &text);

private slots:
    void fragmentClicked();
    void fragmentDelete();
    void fragmentPaste();

private:
    QButtonGroup *m_group = nullptr;
    QWidget *m_groupBox = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<ClipboardToolButton *> m_buttons;
    ClipboardScrollView *m_scrollView = nullptr;
};

// The window the roster made (its row "ClipboardRingWindow"), null before it is made and once it
// is gone.
ClipboardRingWindow *clipboardRingWindow();
