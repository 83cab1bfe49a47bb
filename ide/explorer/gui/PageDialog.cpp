/*
 * Two maps tie a page to its toggle button: m_buttons leads from the name to the button, and
 * m_pages from the button to the page. A click and a call from outside both end in
 * setCurrentPage(), which moves the pressed state, builds a WidgetInitializer page on its first
 * showing and raises the page in the stack.
 */
#include "ide/explorer/gui/PageDialog.h"

#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QToolButton>

namespace {

void whiteBackground(QWidget *widget)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::Button, Qt::white);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace

PageDialog::PageDialog(QWidget *parent, const char *name, Qt::Orientation orientation, bool modal, bool withHeader,
                       const char *geometryName, QSize defaultSize, Qt::WindowFlags flags)
    : OmbrelDialog(parent, name, modal, geometryName, defaultSize, flags), m_orientation(orientation)
{
    if (withHeader)
        headerPart();
    QWidget *main = mainPart();
    // Bar and stack lie along the orientation and the buttons across it: Horizontal puts the bar
    // at the left with its buttons one below the other, Vertical puts it on top with the buttons
    // in a row.
    auto *layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, main);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(5);
    m_buttonFrame = new OmbrelFrame(main, "environment-options-button-frame");
    whiteBackground(m_buttonFrame);
    m_buttonLayout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                                    m_buttonFrame);
    m_buttonLayout->setContentsMargins(2, 2, 2, 2);
    m_buttonLayout->setSpacing(0);
    m_buttonLayout->addStretch(1);
    layout->addWidget(m_buttonFrame, 0);
    m_stack = new QStackedWidget(main);
    layout->addWidget(m_stack, 100);
    createButtonBar(OmbrelDialog::Ok | OmbrelDialog::Default, 0, 0, 200);
}

void PageDialog::addPage(const QString &name, QWidget *page)
{
    auto *button = new QToolButton(m_buttonFrame);
    button->setCheckable(true);
    button->setAutoRaise(true);
    whiteBackground(button);
    // The spaces are only padding, but buttonClicked() passes this text on, so setCurrentPage()
    // has to simplify it: "  Fonts  " becomes "Fonts". The map key is the name as given, which
    // must therefore already be in simplified form to be found.
    button->setText(QStringLiteral("  ") + name + QStringLiteral("  "));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_orientation == Qt::Vertical)
        button->setMinimumHeight(50);
    else
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Before the closing stretch.
    m_buttonLayout->insertWidget(m_buttonLayout->count() - 1, button);
    m_buttons.insert(name, button);
    m_pages.insert(button, page);
    m_order << name;
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
    connect(button, &QToolButton::clicked, this, [this, button] { buttonClicked(button); });
}

QWidget *PageDialog::page(const QString &name) const
{
    return m_pages.value(m_buttons.value(name));
}

void PageDialog::setCurrentPage(const QString &name)
{
    if (m_currentButton)
        m_currentButton->setChecked(false);
    const QString simplified = name.simplified();
    QToolButton *button = m_buttons.value(simplified);
    if (!button)
        return;
    // A click on the button of the page already shown has just toggled it off; releasing it above
    // and pressing it here leaves it pressed.
    button->setChecked(true);
    QWidget *page = m_pages.value(button);
    if (auto *init = dynamic_cast<WidgetInitializer *>(page); init && !init->initialized) {
        // Set before the call, so that a page whose initializeWidget() leads back to this method
        // is not built twice.
        init->initialized = true;
        init->initializeWidget();
    }
    m_stack->setCurrentWidget(page);
    m_currentButton = button;
    m_currentName = simplified;
}

void PageDialog::buttonClicked(QToolButton *button)
{
    setCurrentPage(button->text());
}
