#include "ui/docking/dialogs/OmbrelWizard.h"

#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

class OmbrelWizardPrivate
{
public:
    struct Page
    {
        QWidget *widget;
        QString title;
        bool backEnabled;
        bool nextEnabled;
        bool finishEnabled;
        bool appropriate;
    };

    Page *find(QWidget *widget) const
    {
        if (!widget)
            return nullptr;
        for (const auto &page : pages)
            if (page->widget == widget)
                return page.get();
        return nullptr;
    }
    int position(const Page *page) const
    {
        for (int i = 0; i < int(pages.size()); ++i)
            if (pages[i].get() == page)
                return i;
        return -1;
    }

    Page *current = nullptr;
    QStackedWidget *stack = nullptr;
    std::vector<std::unique_ptr<Page>> pages;
    QLabel *titleLabel = nullptr;
    QToolButton *backButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *finishButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QShortcut *backKey = nullptr;
    QShortcut *nextKey = nullptr;
};

OmbrelWizard::OmbrelWizard(QWidget *parent, const char *name, bool modal, const char *settingsName,
                           QSize defaultSize, Qt::WindowFlags flags)
    : OmbrelDialog(parent, name, modal, settingsName, defaultSize, flags),
      d(std::make_unique<OmbrelWizardPrivate>())
{
    d->titleLabel = new QLabel(headerPart());
    d->titleLabel->setObjectName(QStringLiteral("wizard-title-label"));
    d->titleLabel->setMinimumHeight(34);
    QFont font = d->titleLabel->font();
    if (font.pointSize() > 0)
        font.setPointSize(int(font.pointSize() * 1.5));
    d->titleLabel->setFont(font);

    d->backButton = new QToolButton(headerPart());
    d->backButton->setObjectName(QStringLiteral("wizard-back-no-background"));
    d->backButton->setAutoRaise(true);
    QIcon arrow;
    arrow.addPixmap(*getVistaArrowLeftPixmap(), QIcon::Normal);
    arrow.addPixmap(*getVistaArrowLeftHotPixmap(), QIcon::Active);
    arrow.addPixmap(*getVistaArrowLeftDisabledPixmap(), QIcon::Disabled);
    d->backButton->setIcon(arrow);
    d->backButton->setIconSize(QSize(24, 24));
    auto *header = new QHBoxLayout(headerPart());
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(d->backButton, 0);
    header->addSpacing(6);
    header->addWidget(d->titleLabel, 100);

    d->stack = new QStackedWidget(mainPart());
    d->stack->setObjectName(QStringLiteral("wizard-widget-stack"));
    auto *main = new QVBoxLayout(mainPart());
    main->addWidget(d->stack, 10);
    d->stack->installEventFilter(this);

    OmbrelFrame *buttons = buttonPart(true);
    d->nextButton = new QPushButton(tr("Next"), buttons);
    d->nextButton->setObjectName(QStringLiteral("wizard-next"));
    d->nextButton->setDefault(true);
    d->finishButton = new QPushButton(tr("Finish"), buttons);
    d->finishButton->setObjectName(QStringLiteral("wizard-finish"));
    d->cancelButton = new QPushButton(tr("Cancel"), buttons);
    d->cancelButton->setObjectName(QStringLiteral("wizard-cancel"));
    auto *row = new QHBoxLayout(buttons);
    row->setSpacing(12);
    row->setContentsMargins(10, 10, 10, 10);
    row->addStretch(100);
    row->addWidget(d->nextButton);
    row->addWidget(d->finishButton);
    row->addWidget(d->cancelButton);

    connect(d->backButton, &QToolButton::clicked, this, &OmbrelWizard::back);
    connect(d->nextButton, &QPushButton::clicked, this, &OmbrelWizard::next);
    connect(d->finishButton, &QPushButton::clicked, this, &OmbrelWizard::accept);
    connect(d->cancelButton, &QPushButton::clicked, this, &OmbrelWizard::reject);
    d->backKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    d->backKey->setObjectName(QStringLiteral("arrow-key accel"));
    d->nextKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    d->nextKey->setObjectName(QStringLiteral("arrow-key accel"));
    connect(d->backKey, &QShortcut::activated, this, &OmbrelWizard::back);
    connect(d->nextKey, &QShortcut::activated, this, &OmbrelWizard::next);
}

OmbrelWizard::~OmbrelWizard()
{
    // The stack goes with the dialog; its child-removed events must not reach the pages.
    d->stack->removeEventFilter(this);
}

void OmbrelWizard::addPage(QWidget *widget, const QString &title)
{
    insertPage(widget, title, -2);
}

void OmbrelWizard::insertPage(QWidget *widget, const QString &title, int index)
{
    if (!widget)
        return;
    const bool appending = index == -2;
    if (d->find(widget)) {
        qWarning("OmbrelWizard::%s(): already added %s/%s to %s/%s", appending ? "addPage" : "insertPage",
                 widget->metaObject()->className(), qPrintable(widget->objectName()), metaObject()->className(),
                 qPrintable(objectName()));
        return;
    }
    const int count = int(d->pages.size());
    if (index < 0 || index > count)
        index = count;
    if (appending) {
        if (count > 0)
            d->pages.back()->nextEnabled = true;
    } else if (index > 0 && index == count) {
        d->pages[index - 1]->nextEnabled = true;
    }
    auto page = std::make_unique<OmbrelWizardPrivate::Page>(OmbrelWizardPrivate::Page{
        widget, title, index > 0, appending || index < count, false, true});
    d->stack->insertWidget(index, widget);
    d->pages.insert(d->pages.begin() + index, std::move(page));
}

void OmbrelWizard::removePage(QWidget *widget)
{
    if (!widget)
        return;
    int i = int(d->pages.size()) - 1;
    while (i >= 0 && d->pages[i]->widget != widget)
        --i;
    if (i < 0)
        return;
    const bool wasCurrent = d->current == d->pages[i].get();
    d->pages.erase(d->pages.begin() + i);
    if (wasCurrent)
        d->current = nullptr;
    d->stack->removeWidget(widget);
    if (wasCurrent && !d->pages.empty())
        showPage(d->pages[i > 0 ? i - 1 : 0]->widget);
}

void OmbrelWizard::showPage(QWidget *widget)
{
    OmbrelWizardPrivate::Page *page = d->find(widget);
    if (page) {
        bool earlier = false;
        for (int i = d->position(page) - 1; i >= 0 && !earlier; --i)
            earlier = appropriate(d->pages[i]->widget);
        setBackEnabled(earlier);
        d->nextButton->setEnabled(true);
        d->nextButton->show();
        d->nextKey->setEnabled(true);
        d->stack->setCurrentWidget(widget);
        d->current = page;
    }
    d->titleLabel->setText(d->current ? d->current->title : QString());
    layOutButtonRow();
    updateButtons();
    emit selected(page ? page->title : QString());
}

bool OmbrelWizard::appropriate(QWidget *widget) const
{
    const OmbrelWizardPrivate::Page *page = d->find(widget);
    return page ? page->appropriate : true;
}

void OmbrelWizard::setAppropriate(QWidget *widget, bool on)
{
    if (OmbrelWizardPrivate::Page *page = d->find(widget))
        page->appropriate = on;
    updateButtons();
}

void OmbrelWizard::setBackEnabled(QWidget *widget, bool on)
{
    if (OmbrelWizardPrivate::Page *page = d->find(widget)) {
        page->backEnabled = on;
        updateButtons();
    }
}

void OmbrelWizard::setNextEnabled(QWidget *widget, bool on)
{
    if (OmbrelWizardPrivate::Page *page = d->find(widget)) {
        page->nextEnabled = on;
        updateButtons();
    }
}

void OmbrelWizard::setFinishEnabled(QWidget *widget, bool on)
{
    if (OmbrelWizardPrivate::Page *page = d->find(widget)) {
        page->finishEnabled = on;
        updateButtons();
    }
}

void OmbrelWizard::setFinish(QWidget *, bool)
{
}

void OmbrelWizard::setNextEnabled(bool on)
{
    d->nextButton->setEnabled(on);
    d->nextButton->setVisible(on);
    d->nextKey->setEnabled(on);
}

void OmbrelWizard::setBackEnabled(bool on)
{
    d->backButton->setEnabled(on);
    d->backKey->setEnabled(on);
}

void OmbrelWizard::back()
{
    int i = d->position(d->current) - 1;
    while (i >= 0 && !appropriate(d->pages[i]->widget))
        --i;
    if (i >= 0)
        showPage(d->pages[i]->widget);
}

void OmbrelWizard::next()
{
    const int count = int(d->pages.size());
    int i = d->current ? d->position(d->current) : 0;
    ++i;
    while (i < count && !appropriate(d->pages[i]->widget))
        ++i;
    // Running off the end lands on the last page, appropriate or not.
    while (i > 0 && i >= count)
        --i;
    if (i < count)
        showPage(d->pages[i]->widget);
}

QWidget *OmbrelWizard::currentPage() const
{
    return d->stack->currentWidget();
}

QWidget *OmbrelWizard::page(int index) const
{
    return index >= 0 && index < int(d->pages.size()) ? d->pages[index]->widget : nullptr;
}

int OmbrelWizard::indexOf(QWidget *widget) const
{
    return d->position(d->find(widget));
}

int OmbrelWizard::pageCount() const
{
    return int(d->pages.size());
}

QString OmbrelWizard::title(QWidget *widget) const
{
    const OmbrelWizardPrivate::Page *page = d->find(widget);
    return page ? page->title : QString();
}

void OmbrelWizard::setTitle(QWidget *widget, const QString &title)
{
    if (OmbrelWizardPrivate::Page *page = d->find(widget)) {
        page->title = title;
        if (widget == d->stack->currentWidget())
            d->titleLabel->setText(title);
    }
}

QFont OmbrelWizard::titleFont() const
{
    return d->titleLabel->font();
}

void OmbrelWizard::setTitleFont(const QFont &font)
{
    d->titleLabel->setFont(font);
}

QToolButton *OmbrelWizard::backButton() const
{
    return d->backButton;
}

QPushButton *OmbrelWizard::nextButton() const
{
    return d->nextButton;
}

QPushButton *OmbrelWizard::finishButton() const
{
    return d->finishButton;
}

QPushButton *OmbrelWizard::cancelButton() const
{
    return d->cancelButton;
}

bool OmbrelWizard::backKeyEnabled() const
{
    return d->backKey->isEnabled();
}

bool OmbrelWizard::nextKeyEnabled() const
{
    return d->nextKey->isEnabled();
}

void OmbrelWizard::layOut()
{
    d->titleLabel->setText(d->current ? d->current->title : QString());
    layOutButtonRow();
}

void OmbrelWizard::setVisible(bool visible)
{
    if (visible && !d->current) {
        if (d->pages.empty())
            showPage(nullptr);
        else
            showPage(d->pages.front()->widget);
    }
    OmbrelDialog::setVisible(visible);
}

void OmbrelWizard::setFont(const QFont &font)
{
    QApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    OmbrelDialog::setFont(font);
}

void OmbrelWizard::updateButtons()
{
    const OmbrelWizardPrivate::Page *page = d->current;
    if (!page)
        return;
    bool earlier = false;
    for (int i = d->position(page) - 1; i >= 0 && !earlier; --i)
        earlier = appropriate(d->pages[i]->widget);
    setBackEnabled(page->backEnabled && earlier);
    setNextEnabled(page->nextEnabled);
    d->finishButton->setEnabled(page->finishEnabled);
    d->finishButton->setVisible(page->finishEnabled);
    if ((page->finishEnabled && !d->finishButton->isVisible()) || (page->nextEnabled && !d->nextButton->isVisible())) {
        d->titleLabel->setText(page->title);
        layOutButtonRow();
    }
}

void OmbrelWizard::layOutButtonRow()
{
    const int count = int(d->pages.size());
    const OmbrelWizardPrivate::Page *page = d->current;
    const bool last = page && count > 0 && page == d->pages.back().get();
    bool earlyFinish = false;
    for (int i = 0; i + 1 < count; ++i)
        earlyFinish = earlyFinish || d->pages[i]->finishEnabled;
    const bool nextFlag = page && page->nextEnabled;

    if (!last && earlyFinish && page) {
        d->nextButton->setVisible(nextFlag);
        d->finishButton->show();
    } else if (count == 0 || !page || page->finishEnabled || last) {
        d->nextButton->hide();
        d->finishButton->show();
    } else {
        d->nextButton->setVisible(nextFlag);
        d->finishButton->hide();
    }
    if (count >= 2 && !d->pages.back()->appropriate && page == d->pages[count - 2].get()) {
        d->nextButton->hide();
        d->finishButton->show();
    }
    d->cancelButton->show();
}

bool OmbrelWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->stack && event->type() == QEvent::ChildRemoved) {
        // A page being destroyed is no widget any more by now: compare it as an object.
        const QObject *child = static_cast<QChildEvent *>(event)->child();
        for (const auto &page : d->pages) {
            if (static_cast<QObject *>(page->widget) == child) {
                removePage(page->widget);
                break;
            }
        }
    }
    return OmbrelDialog::eventFilter(watched, event);
}
