/*
 * Wires a line edit and its side button together and draws the thin frame round both. Each change
 * of the text runs textChanged, which decides from the action and the text whether the button
 * shows. A click either emits closeClicked for the owner to act on or runs clearAndFocus, whose
 * clearing comes back through textChanged.
 */
#include "ui/toolkit/widgets/SearchBox.h"

#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"

#include <QHBoxLayout>
#include <QPainter>

SearchBox::SearchBox(QWidget *parent, const char *name, ButtonAction action)
    : QFrame(parent)
    , m_buttonAction(action)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setLineWidth(1);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    m_lineEdit = new OmbrelLineEdit(this);
    m_lineEdit->setFrame(false);
    m_layout->addWidget(m_lineEdit, 100);
    if (action != NoButton)
        m_layout->addSpacing(2);
    m_button = new OmbrelToolButton(this, "clear-toolbutton-no-background");
    m_button->setAutoRaise(true);
    m_button->setFixedSize(16, 16);
    m_layout->addWidget(m_button, 0);
    QIcon icon;
    icon.addPixmap(*getSearchClearPixmap(), QIcon::Normal, QIcon::Off);
    icon.addPixmap(*getSearchClearHotPixmap(), QIcon::Active, QIcon::Off);
    m_button->setIcon(icon);
    m_button->hide();
    if (action != NoButton)
        m_layout->addSpacing(2);

    if (action == CloseButton)
        connect(m_button, &QToolButton::clicked, this, &SearchBox::closeClicked);
    else
        connect(m_button, &QToolButton::clicked, this, &SearchBox::clearAndFocus);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &SearchBox::textChanged);
    connect(m_lineEdit, &OmbrelLineEdit::badgeClicked, this, &SearchBox::badgeClicked);
    // Focus given to the box lands in the field, so an owner can call setFocus on the box itself.
    setFocusProxy(m_lineEdit);
    if (name && guiBuilder)
        m_lineEdit->setDescription(guiBuilder->message(GUIBuilder::baseName(objectName()) + QStringLiteral(".description")));
    // No edit has happened yet, so the first state is set by hand: with empty text the button
    // stays hidden for ClearButton and shows for CloseButton and AlwaysClearButton.
    textChanged(QString());
}

void SearchBox::clearAndFocus()
{
    m_lineEdit->clear();
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void SearchBox::textChanged(const QString &text)
{
    const bool hidden = m_buttonAction == NoButton || (m_buttonAction == ClearButton && text.isEmpty());
    m_button->setVisible(!hidden);
}

void SearchBox::paintEvent(QPaintEvent *event)
{
    if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the size passed to drawRect, hence the
        // extra -1: a frame 100 pixels wide is drawn with width 99. Each further pass moves one
        // pixel inwards.
        for (int i = 0; i < lineWidth(); ++i)
            p.drawRect(frameRect().adjusted(i, i, -1 - i, -1 - i));
        return;
    }
    QFrame::paintEvent(event);
}
