#include "ui/docking/docking/WindowSelector.h"

#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

WindowSelectorServices *windowSelectorServices = nullptr;

namespace {

void baseBackground(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    widget->setPalette(palette);
}

} // namespace

WindowSelector::WindowSelector(QWidget *parent, const char *name, int step)
    : OmbrelFrame(parent, name, Qt::Popup | Qt::FramelessWindowHint | Qt::CustomizeWindowHint)
{
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(400, 200);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_titleLabel = new MessageBoxTitleLabel(QString(), this, true);
    m_titleLabel->setFixedHeight(50);
    m_titleLabel->setText(QStringLiteral("No documents"));
    m_titleLabel->setStripGradient(OmbrelLinearGradient(40));

    auto *info = new OmbrelFrame(this, "window-selector-info-frame");
    info->setFrameStyle(0);
    baseBackground(info);
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(6, 6, 6, 6);
    infoLayout->setSpacing(4);
    m_kindLabel = new QLabel(info);
    m_folderLabel = new QLabel(info);
    for (QLabel *label : {m_kindLabel, m_folderLabel}) {
        baseBackground(label);
        infoLayout->addWidget(label);
    }
    auto *line = new QFrame(this);
    line->setFrameStyle(QFrame::Plain);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, linePalette.color(QPalette::Mid));
    line->setPalette(linePalette);

    const QList<QWidget *> windows =
        windowSelectorServices ? windowSelectorServices->editWindowOrder() : QList<QWidget *>();
    const int n = int(windows.size());
    // Filled column by column: 15 rows for many windows, else 3 or 4.
    const int rows = n > 11 ? 15 : (n % 3 == 0 ? 3 : 4);
    auto *grid = new QGridLayout;
    for (int k = 0; k < n; ++k) {
        QWidget *window = windows[k];
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setText(window->windowTitle());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(window->windowIcon().isNull() ? QIcon(*getGenericTextDocumentPixmap()) : window->windowIcon());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, k] {
            select(unsigned(k));
            switchFocus();
        });
        grid->addWidget(button, k % rows, k / rows);
        m_buttons.push_back(button);
        m_windows.insert(button, window);
    }

    layout->addWidget(m_titleLabel, 0);
    layout->addSpacing(3);
    auto *outer = new QHBoxLayout;
    outer->setContentsMargins(10, 10, 10, 10);
    auto *column = new QVBoxLayout;
    column->addLayout(grid);
    column->addStretch(100);
    outer->addLayout(column);
    layout->addLayout(outer);
    layout->addSpacing(10);
    layout->addStretch(1);
    layout->addWidget(line);
    layout->addWidget(info);
    layout->addStretch(100);

    if (!m_buttons.empty()) {
        const unsigned count = unsigned(m_buttons.size());
        m_current = (0u + count + unsigned(step)) % count;
        m_buttons[m_current]->setChecked(true);
    }
    updateInfoFrame();
}

QString WindowSelector::kindText() const
{
    return m_kindLabel->text();
}

QString WindowSelector::folderText() const
{
    return m_folderLabel->text();
}

QString WindowSelector::titleText() const
{
    return m_titleLabel->text();
}

QString WindowSelector::kindDescription(const QStringList &filters, const QString &extension)
{
    QString best;
    qsizetype fewest = -1;
    for (const QString &filter : filters) {
        const qsizetype bar = filter.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        const QStringList extensions = filter.mid(bar + 1).split(QLatin1Char(';'));
        if (!extensions.contains(extension))
            continue;
        if (fewest < 0 || extensions.size() < fewest) {
            fewest = extensions.size();
            best = filter.left(bar);
        }
    }
    if (fewest < 0)
        return QStringLiteral(".%1 File").arg(extension);
    return best.replace(QLatin1String(" Files"), QLatin1String(" File"));
}

void WindowSelector::updateInfoFrame()
{
    if (m_buttons.empty())
        return;
    QWidget *window = m_windows.value(m_buttons[m_current]);
    if (!window)
        return;
    m_titleLabel->setText(window->windowTitle());
    if (docking::isEditor(window)) {
        const QFileInfo file(docking::editorFileName(window));
        const QString folder = QDir::toNativeSeparators(file.absolutePath());
        m_folderLabel->setText(abbreviateFileName(folder, AbbrevFormat(0), 40));
        const QStringList filters = windowSelectorServices ? windowSelectorServices->fileKindFilters() : QStringList();
        m_kindLabel->setText(kindDescription(filters, file.suffix()));
    } else {
        m_folderLabel->setText(QString());
        m_kindLabel->setText(QString());
    }
}

void WindowSelector::select(unsigned index)
{
    m_buttons[m_current]->setChecked(false);
    m_current = index;
    m_buttons[m_current]->setChecked(true);
    updateInfoFrame();
}

void WindowSelector::switchFocus()
{
    if (m_buttons.empty())
        return;
    if (QWidget *window = m_windows.value(m_buttons[m_current])) {
        hide();
        if (windowSelectorServices)
            windowSelectorServices->focusWindow(window);
    }
}

void WindowSelector::exec()
{
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    show();
    QEventLoop loop;
    m_loop = &loop;
    m_inLoop = true;
    loop.exec();
    m_loop = nullptr;
    if (deleteOnClose)
        deleteLater();
}

void WindowSelector::hide()
{
    if (m_inLoop && m_loop) {
        m_inLoop = false;
        m_loop->exit();
    }
    OmbrelFrame::hide();
}

void WindowSelector::showEvent(QShowEvent *event)
{
    // Centred over the parent: its centre less half the popup's size, divisions truncating.
    if (QWidget *p = parentWidget()) {
        const QRect r = p->geometry();
        const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
        move(centre - QPoint(width() / 2, height() / 2));
    }
    OmbrelFrame::showEvent(event);
}

void WindowSelector::keyPressEvent(QKeyEvent *event)
{
    if (m_buttons.empty())
        return;
    event->accept();
    const unsigned n = unsigned(m_buttons.size());
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier))
        select((m_current + 1) % n);
    else if (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Tab)
        select((m_current + n - 1) % n);
    else
        updateInfoFrame();
}

void WindowSelector::keyReleaseEvent(QKeyEvent *event)
{
    // The modifiers still held after this release.
    Qt::KeyboardModifiers held = event->modifiers();
    if (event->key() == Qt::Key_Control)
        held &= ~Qt::ControlModifier;
    else if (event->key() == Qt::Key_Alt)
        held &= ~Qt::AltModifier;
    else if (event->key() == Qt::Key_Meta)
        held &= ~Qt::MetaModifier;
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    if (m_buttons.empty())
        hide();
    else
        switchFocus();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("windowSelectorServices", "window providers", "the window selector lists nothing",
           [] { return windowSelectorServices != nullptr; });
