/*
 * Shows a sequence of pages in a text browser and steps through it with a timer. setPages() stores
 * the list, shows the first page through timeout() and starts the timer; each later tick shows the
 * page at m_current and moves the index on. Closing the window is refused and reported as a signal
 * instead. The progress bar and status classes only lay out widgets, which the owner fills in
 * through the accessors.
 */
#include "setup/InstallMainWindow.h"

#include "setup/core/InstallMacros.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTextBrowser>

// The browser has to be created before setBackground() runs, since that reads and writes the
// browser's palette.
InstallMainWindow::InstallMainWindow(QWidget *parent, const char *name)
    : QMainWindow(parent, Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("Setup"));
    m_browser = new QTextBrowser(this);
    m_browser->setFrameShape(QFrame::NoFrame);
    setBackground(QBrush(QColor(36, 39, 152)));
    setCentralWidget(m_browser);
    connect(&m_timer, &QTimer::timeout, this, &InstallMainWindow::timeout);
}

void InstallMainWindow::setBackground(const QBrush &brush)
{
    QPalette palette = m_browser->palette();
    palette.setBrush(QPalette::Base, brush);
    m_browser->setPalette(palette);
}

// The index is reset before the direct call to timeout(), which shows the first page at once
// instead of after the first interval. With "a|b", 5 seconds and no loop, a appears immediately
// and b after 5000 ms, and then the timer stops.
void InstallMainWindow::setPages(const QString &searchPath, const QString &pages, int seconds, bool loop, const QBrush &brush)
{
    m_browser->setSearchPaths({InstallMacros::expand(searchPath)});
    setBackground(brush);
    m_pages = pages.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    m_loop = loop;
    m_current = 0;
    timeout();
    m_timer.start(seconds * 1000);
}

void InstallMainWindow::timeout()
{
    // Guards the at() below against an empty page list and against a tick after the last page.
    if (m_current >= m_pages.size())
        return;
    m_browser->setSource(QUrl(m_pages.at(m_current)));
    // From here m_current is the index of the next page, not of the one on show. Three looping
    // pages leave it at 1, 2 and then 0.
    ++m_current;
    if (m_current >= m_pages.size()) {
        if (m_loop)
            m_current = 0;
        else
            m_timer.stop();
    }
}

// Ignoring the event keeps the window open; whoever is connected to cancelClicked() decides what
// happens next.
void InstallMainWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit cancelClicked();
}

InstallProgressBar::InstallProgressBar(QWidget *parent, const char *name, Qt::WindowFlags flags) : QProgressBar(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The extra flags are added to those the widget already has, so the default of none changes
    // nothing.
    setWindowFlags(windowFlags() | flags);
    setTextVisible(false);
    setMinimumWidth(202);
}

InstallStatus::InstallStatus(QWidget *parent, const char *name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(false);
    setWindowTitle(QStringLiteral("Status"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("Installing:"), this), 0, 0);
    m_file = new QLabel(QStringLiteral("file.c"), this);
    grid->addWidget(m_file, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Current package:"), this), 1, 0);
    m_current = new InstallProgressBar(this);
    grid->addWidget(m_current, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Total progress:"), this), 2, 0);
    m_total = new InstallProgressBar(this);
    // The ranges and values set here are starting figures until the owner sets real ones. The bar
    // for the current package keeps QProgressBar's own range of 0 to 100.
    m_total->setRange(0, 10);
    m_total->setValue(5);
    grid->addWidget(m_total, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Disk free:"), this), 3, 0);
    m_disk = new InstallProgressBar(this);
    m_disk->setRange(0, 10);
    m_disk->setValue(10);
    grid->addWidget(m_disk, 3, 1);
}
