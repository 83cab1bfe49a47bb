// The main window's status bar: ordinary messages as Qt shows them, and found items, warnings
// and errors on a coloured band in bold that ordinary messages cannot push away until the
// setting "Environment/Error Display Timeout" (seconds) has passed.
#pragma once

#include <QDateTime>
#include <QStatusBar>

#include <functional>

class OmbrelStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // Message kinds; 0 draws no band.
    enum Kind { Ordinary = 0, Found = 1, Warning = 3, Error = 4 };

    explicit OmbrelStatusBar(QWidget *parent = nullptr, const char *name = nullptr);

    QString shownText() const { return m_shownText; }
    // The last message the program posted, which the menus' status tips do not replace (they
    // show over it while a menu item is under the pointer); empty once the program cleared it.
    QString message() const { return m_message; }
    int shownKind() const { return m_shownKind; }
    // The left edge of the left-most visible item widget (the message area's right limit).
    int messageLimit() const;

    // The clock the band's timeout is measured by (the system clock when unset), and the
    // timeout in seconds (the environment setting, 3 without one); tests install their own.
    static void setClock(std::function<QDateTime()> clock);
    static void setTimeoutSource(std::function<int()> timeout);
    // Forgets the last marked time, as at the start of the run.
    static void resetMarkedTime();

    // A note about the status bar itself (for a few seconds), which message() does not take as
    // the program's message.
    void showNote(const QString &text, int milliseconds);

public slots:
    void removeMessage();
    void error(const QString &text);
    void warning(const QString &text);
    void note(const QString &text);
    void find(const QString &text);

signals:
    void contextMenuRequested(const QPoint &globalPos);
    // Each found item, warning and error posted, also one that repeats the message shown.
    void posted(int kind, const QString &text);
    // Each message the program shows (posted, a note, or shown by Qt's own call), also a post
    // that repeats the message shown; never a menu's or tool button's status tip.
    void said(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void newText(const QString &text);

private:
    void post(int kind, const QString &text);

    QString m_shownText;
    QString m_message;
    int m_shownKind = 0;
    bool m_inContextMenu = false;
    bool m_inStatusTip = false;
    bool m_inNote = false;
};
