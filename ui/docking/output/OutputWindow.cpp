#include "ui/docking/output/OutputWindow.h"

#include "ui/docking/docking/DockWindowRoster.h"
#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/output/BuildLogInterface.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

OutputWindow *outputWindow()
{
    return roster::made<OutputWindow>("OutputWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("outputWindow", "docking windows", "tool output and a build's messages have no Output window",
           [] { return outputWindow() != nullptr; });

OutputWindow::OutputWindow(const QString &title, const QPixmap &icon, const char *commandStem, QWidget *parent,
                           const char *helpAnchor, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, QString::fromLatin1(commandStem), parent, QString::fromLatin1(helpAnchor), flags)
{
    WidgetStrip *strip = toolbar();
    strip->addSpacing(4);
    strip->addWidget(new QLabel(QStringLiteral("Show:"), strip));
    strip->addSpacing(8);
    m_pageChooser = new OmbrelComboBox(strip, "build-log-combo::gradient");
    m_pageChooser->setMinimumWidth(150);
    m_pageChooser->setFocusPolicy(Qt::NoFocus);
    m_pageChooser->setView(new OmbrelListBox(true, nullptr, "build-log-combo-list"));
    connect(m_pageChooser, qOverload<int>(&QComboBox::activated), this, &OutputWindow::raiseWidget);
    strip->addWidget(m_pageChooser);
    strip->addSpacing(3);
    strip->addSeparator();
    if (::actions) {
        for (const char *name : {"EditLocatePrev", "EditLocateNext"})
            if (OmbrelAction *command = ::actions->command(QString::fromLatin1(name)))
                command->addTo(strip);
    }
    strip->addSeparator();
    strip->addSpacing(3);
    m_viewChooser = new OmbrelComboBox(strip, "output-view-combo-box:gradient");
    m_viewChooser->setFocusPolicy(Qt::NoFocus);
    m_viewChooser->addItem(QStringLiteral("Tasks"));
    m_viewChooser->addItem(QStringLiteral("Output"));
    connect(m_viewChooser, qOverload<int>(&QComboBox::activated), this, &OutputWindow::showView);
    strip->addWidget(m_viewChooser);
    strip->addStretch(100);
    m_optionsMenu = new OmbrelPopupMenu(this, "output-window-options");
    m_optionsMenu->setEnabled(false);
    m_optionsAction = new DropdownAction(QStringLiteral("Options"), QIcon(*getOptionDropdownPixmap()),
                                         QStringLiteral("Options"), QKeySequence(), nullptr, m_optionsMenu);
    m_optionsAction->setParent(this);
    m_optionsAction->addTo(strip);

    m_pages = new QStackedWidget(this);
    frameLayout()->addWidget(m_pages, 100);

    if (environment && environment->outputWindowView) {
        const int index = m_viewChooser->findText(environment->outputWindowView->toString());
        if (index >= 0)
            m_viewChooser->setCurrentIndex(index);
    }
    m_currentView = m_viewChooser->currentIndex();
    m_fullyConstructed = true;
}

OutputWindow::~OutputWindow()
{
}

QString OutputWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockBottom");
}

int OutputWindow::defaultLayoutHeight() const
{
    // Room for eight rows of the shown page's largest list or log beside everything else the
    // window holds (its title, tool row and the page's own header), as laid out now; nothing
    // before the window has been laid out.
    constexpr int rows = 8;
    const QWidget *page = currentPage();
    if (!page || !isVisible() || !page->isVisible())
        return 0;
    const QAbstractScrollArea *list = nullptr;
    for (auto *area : page->findChildren<QAbstractScrollArea *>())
        if (area->isVisible() && (!list || area->viewport()->height() > list->viewport()->height()))
            list = area;
    if (!list)
        return 0;
    int row = list->fontMetrics().height() + 2;
    if (auto *view = qobject_cast<const QAbstractItemView *>(list); view && view->model() && view->model()->rowCount() > 0)
        row = std::max(row, view->sizeHintForRow(0));
    return height() - list->viewport()->height() + rows * row;
}

QString OutputWindow::removeAmpersands(const QString &text)
{
    return QString(text).remove(QLatin1Char('&'));
}

void OutputWindow::addWidget(const QString &caption, QWidget *widget, PropertyAction *const *options)
{
    m_pages->insertWidget(m_pageCount, widget);
    m_pageChooser->insertItem(m_pageCount, removeAmpersands(caption));
    m_pagesByCaption.insert(caption, widget);
    if (options) {
        QList<PropertyAction *> list;
        for (PropertyAction *const *option = options; *option; ++option)
            list.append(*option);
        m_pageOptions.insert(removeAmpersands(caption), list);
    } else {
        m_pageOptions.remove(removeAmpersands(caption));
    }
    ++m_pageCount;
}

QWidget *OutputWindow::currentPage() const
{
    return m_pageCount ? m_pages->currentWidget() : nullptr;
}

BuildLogInterface *OutputWindow::shownBuildLog() const
{
    return dynamic_cast<BuildLogInterface *>(currentPage());
}

void OutputWindow::raiseWidget(int page)
{
    if (page < 0 || page >= m_pageCount)
        return;
    m_pageChooser->setCurrentIndex(page);
    m_pages->setCurrentIndex(page);
    if (BuildLogInterface *log = shownBuildLog())
        log->showView(m_currentView);
    m_optionsMenu->clear();
    m_optionsMenu->setEnabled(false);
    const auto options = m_pageOptions.constFind(m_pageChooser->currentText());
    if (options != m_pageOptions.constEnd()) {
        for (PropertyAction *option : *options)
            option->addTo(m_optionsMenu);
        m_optionsMenu->setEnabled(true);
    }
}

void OutputWindow::showTab(const QString &caption)
{
    const QString wanted = removeAmpersands(caption);
    for (int page = m_pageChooser->count() - 1; page >= 0; --page) {
        if (m_pageChooser->itemText(page) == wanted) {
            raiseWidget(page);
            return;
        }
    }
}

void OutputWindow::showView(int view)
{
    m_currentView = view;
    if (environment && environment->outputWindowView)
        environment->outputWindowView->setValue(m_viewChooser->currentText());
    if (BuildLogInterface *log = shownBuildLog())
        log->showView(view);
}

void OutputWindow::setVisibleWidgetView(int view)
{
    if (BuildLogInterface *log = shownBuildLog())
        log->showView(view);
}

void OutputWindow::clearAll()
{
    if (BuildLogInterface *log = shownBuildLog())
        log->clear();
}

void OutputWindow::locateNext()
{
    if (BuildLogInterface *log = shownBuildLog())
        log->locateNext();
}

void OutputWindow::locatePrevious()
{
    if (BuildLogInterface *log = shownBuildLog())
        log->locatePrevious();
}

QWidget *OutputWindow::find(const QString &caption) const
{
    if (QWidget *page = m_pagesByCaption.value(caption))
        return page;
    const QString wanted = removeAmpersands(caption);
    for (auto it = m_pagesByCaption.constBegin(); it != m_pagesByCaption.constEnd(); ++it)
        if (removeAmpersands(it.key()) == wanted)
            return it.value();
    return nullptr;
}

bool OutputWindow::isCurrentWidgetCaption(const QString &caption) const
{
    return m_pageChooser->count() > 0 && m_pageChooser->currentText() == removeAmpersands(caption);
}

QStringList OutputWindow::menuEntryCaptions() const
{
    // In the order of adding, which serves as the stable order the menu needs.
    QStringList list;
    for (int page = 0; page < m_pageCount; ++page)
        for (auto it = m_pagesByCaption.constBegin(); it != m_pagesByCaption.constEnd(); ++it)
            if (it.value() == m_pages->widget(page) && !list.contains(it.key()))
                list.append(it.key());
    return list;
}

QStringList OutputWindow::captions() const
{
    QStringList list = menuEntryCaptions();
    for (QString &caption : list)
        caption = removeAmpersands(caption);
    return list;
}
