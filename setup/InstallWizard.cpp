/*
 * Keeps a set of pages under integer ids, shows one at a time in a framed window and turns button
 * presses into signals. Showing by id looks the page up, announces it through aboutToShow, makes
 * it current and then has updateDialog copy its texts and flags into the frame. The buttons change
 * no page themselves: the signal carries the visible page, and the receiver decides what follows.
 * The base class leaves the stack null; ClassicInstallWizard's constructor creates it, and pages
 * can be added only after that.
 */
#include "setup/InstallWizard.h"

#include "setup/InstallImages.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

InstallPushButton::InstallPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // The width is fixed so that the row keeps its shape when a page brings longer or shorter
    // button texts.
    setFixedWidth(88);
}

InstallSeparator::InstallSeparator(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(4);
    auto *line = new QFrame(this);
    line->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    line->setLineWidth(1);
    row->addWidget(line);
    row->addSpacing(4);
    setFixedHeight(2);
}

// The policies are given twice: the inner item applies them inside this widget, while the layout
// that holds the widget looks at the widget's own policy.
InstallSpacer::InstallSpacer(QWidget *parent, int width, int height, QSizePolicy::Policy horizontal,
                             QSizePolicy::Policy vertical)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacerItem(new QSpacerItem(width, height, horizontal, vertical));
    setSizePolicy(horizontal, vertical);
}

// The layout is installed on the page itself, so widgets added through layout() become children of
// the page.
InstallWizardDialog::InstallWizardDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                                         const QString &description, int flags, const QString &nextText,
                                         const QString &backText, const QString &helpText, const QString &cancelText)
    : QWidget(wizard), m_layout(new QVBoxLayout(this)), m_title(title), m_description(description), m_helpText(helpText),
      m_backText(backText), m_nextText(nextText), m_cancelText(cancelText), m_flags(flags), m_application(application)
{
    m_layout->setContentsMargins(14, 14, 14, 14);
}

void InstallWizardDialog::setFlags(int flags)
{
    m_flags = flags;
    emit stateChanged(this);
}

// Emits no signal, so a page already on screen keeps its old header until something refreshes the
// frame; a following setFlags call does so, even with unchanged flags.
void InstallWizardDialog::setTitleAndDescription(const QString &title, const QString &description)
{
    m_title = title;
    m_description = description;
}

InstallWizard::InstallWizard(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("install-wizard"));
}

// The stack takes over as the page's parent. Use each id once: a second insert under the same id
// replaces the map entry, and the earlier page can no longer be found by id. The connection
// refreshes the frame from whichever page is visible, so a change to a hidden page does not bring
// that page's texts up.
int InstallWizard::addDialog(InstallWizardDialog *page, int id)
{
    if (!m_stack)
        return -1;
    m_stack->addWidget(page);
    m_pages.insert(id, page);
    connect(page, &InstallWizardDialog::stateChanged, this, [this] { updateDialog(); });
    return id;
}

// Searches the map by value; a page that was never added gives -1.
int InstallWizard::id(InstallWizardDialog *page) const
{
    return m_pages.key(page, -1);
}

InstallWizardDialog *InstallWizard::visibleDialog() const
{
    return m_stack ? qobject_cast<InstallWizardDialog *>(m_stack->currentWidget()) : nullptr;
}

InstallWizardDialog *InstallWizard::dialog(int id) const
{
    return m_pages.value(id, nullptr);
}

void InstallWizard::showDialog(InstallWizardDialog *page)
{
    if (!page)
        throw InstallException(QStringLiteral("Attempted to show dialog NULL dialog"));
    // Emitted while the previous page is still current, so a receiver can adjust the new page's
    // flags and texts before updateDialog reads them. A null page has thrown by now, leaving the
    // display as it was.
    emit aboutToShow(page);
    m_stack->setCurrentWidget(page);
    updateDialog();
    show();
}

void InstallWizard::showDialog(int id)
{
    if (!m_stack)
        return;
    // An unknown id becomes a null page here and throws in the overload. The call is virtual, so
    // the classic frame also picks its default button.
    showDialog(dialog(id));
}

void InstallWizard::onCancelClicked()
{
    emit cancelClicked(visibleDialog());
}

void InstallWizard::onBackClicked()
{
    emit backClicked(visibleDialog());
}

void InstallWizard::onNextClicked()
{
    emit nextClicked(visibleDialog());
}

void InstallWizard::onHelpClicked()
{
    emit helpClicked(visibleDialog());
}

void InstallWizard::onAboutToShow(QWidget *widget)
{
    emit aboutToShow(qobject_cast<InstallWizardDialog *>(widget));
}

void InstallWizard::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open; the receiver of the signal decides whether the
    // installer ends.
    event->ignore();
    emit cancelClicked(visibleDialog());
}

ClassicInstallWizard::ClassicInstallWizard(QWidget *parent, const QPixmap &picture)
    : InstallWizard(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint)
{
    setWindowTitle(InstallMacros::expand(QStringLiteral("$(Product) $(Version) Setup")));
    setFixedSize(496, 354);
    setFocusPolicy(Qt::NoFocus);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // Uses the size fixed above, so it must come after setFixedSize. On a 1920 by 1080 screen
        // at 0,0 the right edge is 1919, giving x = 959 - 248 = 711 and y = 539 - 177 = 362.
        move((g.left() + g.right()) / 2 - width() / 2, (g.top() + g.bottom()) / 2 - height() / 2);
    }
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    auto *header = new QFrame(this);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    header->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    header->setLineWidth(1);
    main->addWidget(header);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(2, 2, 2, 2);
    row->addSpacing(10);
    m_title = new QLabel(header);
    // updateDialog puts markup around the title and description, so characters such as < in those
    // texts are read as markup too.
    m_title->setTextFormat(Qt::RichText);
    m_title->setMinimumWidth(400);
    m_title->setWordWrap(true);
    row->addWidget(m_title);
    row->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    auto *pictureLabel = new QLabel(header);
    pictureLabel->setPixmap(picture.isNull() ? getSetupIconPixmap() : picture);
    row->addWidget(pictureLabel);
    m_stack = new QStackedWidget(this);
    main->addWidget(m_stack, 1);
    main->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
    main->addSpacing(5);
    main->addWidget(new InstallSeparator(this));
    main->addSpacing(5);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->setContentsMargins(3, 3, 3, 3);
    main->addLayout(buttons);
    buttons->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    m_back = new InstallPushButton(QStringLiteral("Back"), this);
    m_next = new InstallPushButton(QStringLiteral("Next"), this);
    m_cancel = new InstallPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(10);
    buttons->addWidget(m_cancel);
    connect(m_back, &QPushButton::clicked, this, &ClassicInstallWizard::onBackClicked);
    connect(m_next, &QPushButton::clicked, this, &ClassicInstallWizard::onNextClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ClassicInstallWizard::onCancelClicked);
    // The window takes no focus of its own; focus given to it goes to Next.
    setFocusProxy(m_next);
    main->addSpacing(5);
}

// The base call comes first because it sets the enabled states tested here. Next is preferred,
// then Back, then Cancel: flags 0x4 choose Back, and 0x6 choose Cancel. The choice is made only
// when a page is shown; a later setFlags refreshes the buttons but leaves the default where it is.
void ClassicInstallWizard::showDialog(InstallWizardDialog *page)
{
    InstallWizard::showDialog(page);
    InstallPushButton *button = m_next->isEnabled() ? m_next : m_back->isEnabled() ? m_back : m_cancel;
    for (InstallPushButton *b : {m_back, m_next, m_cancel})
        b->setDefault(b == button);
    button->setFocus();
}

void ClassicInstallWizard::updateDialog()
{
    InstallWizardDialog *page = visibleDialog();
    if (!page)
        return;
    m_title->setText(InstallMacros::expand(QStringLiteral("<b>") + page->title() + QStringLiteral("</b><p><ul>") +
                                           page->description()));
    m_back->setText(page->backButtonText());
    // A set bit disables its button. Flags 0x6 contain 0x2 and 0x4, so Back and Next are disabled,
    // while 0x6 & 0x8 is 0 and Cancel stays enabled.
    m_back->setEnabled(!(page->flags() & InstallWizardDialog::DisableBack));
    m_next->setText(page->nextButtonText());
    m_next->setEnabled(!(page->flags() & InstallWizardDialog::DisableNext));
    m_cancel->setText(page->cancelButtonText());
    m_cancel->setEnabled(!(page->flags() & InstallWizardDialog::DisableCancel));
}
