// Optional widgets of the installer framework: a window behind the wizard that shows a timed
// sequence of pages, and a small status window with its progress bars.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>

class QLabel;
class QTextBrowser;

class InstallMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    InstallMainWindow(QWidget *parent, const char *name);
    // Pages separated by "|" (empty parts dropped), shown every `seconds`; the search path is
    // macro-expanded.
    void setPages(const QString &searchPath, const QString &pages, int seconds, bool loop, const QBrush &brush);
    void setBackground(const QBrush &brush);
    QTextBrowser *browser() const { return m_browser; }
    QStringList pages() const { return m_pages; }
    int currentPage() const { return m_current; }
    QTimer &timer() { return m_timer; }

signals:
    void focus();
    void cancelClicked();

protected slots:
    void timeout();

protected:
    // The window manager's close is a Cancel.
    void closeEvent(QCloseEvent *event) override;

private:
    QStringList m_pages;
    bool m_loop = false;
    int m_current = 0;
    QTimer m_timer;
    QTextBrowser *m_browser;
};

class InstallProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    InstallProgressBar(QWidget *parent, const char *name = nullptr, Qt::WindowFlags flags = {});
};

class InstallStatus : public QDialog
{
    Q_OBJECT
public:
    InstallStatus(QWidget *parent, const char *name);
    QLabel *fileLabel() const { return m_file; }
    InstallProgressBar *currentPackage() const { return m_current; }
    InstallProgressBar *totalProgress() const { return m_total; }
    InstallProgressBar *diskFree() const { return m_disk; }

private:
    QLabel *m_file;
    InstallProgressBar *m_current, *m_total, *m_disk;
};
