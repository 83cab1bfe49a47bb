#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QPainter>

namespace {

int gradientNumber(const OmbrelLinearGradient &gradient)
{
    return gradient.fill() & 0xFF;
}

} // namespace

OmbrelComboBox::OmbrelComboBox(bool editable, QWidget *parent, const char *name)
    : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (editable) {
        setEditable(true);
        m_lineEdit = new OmbrelLineEdit(this);
        setLineEdit(m_lineEdit);
    }
    setMouseTracking(true);
    if (name && *name && guiBuilder) {
        const QString base = QString::fromUtf8(name).section(QLatin1Char(':'), 0, 0);
        m_description = guiBuilder->message(base + QLatin1String(".description"));
        if (m_lineEdit)
            m_lineEdit->setDescription(m_description);
    }
}

OmbrelComboBox::OmbrelComboBox(QWidget *parent, const char *name)
    : OmbrelComboBox(false, parent, name)
{
}

void OmbrelComboBox::setDescription(const QString &description)
{
    m_description = description;
    if (m_lineEdit)
        m_lineEdit->setDescription(description);
}

void OmbrelComboBox::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (m_lineEdit)
        m_lineEdit->setStatus(status);
    update();
}

void OmbrelComboBox::setStatus(const QString &status, const OmbrelLinearGradient &gradient)
{
    if (status == m_status && gradientNumber(gradient) == gradientNumber(m_gradient))
        return;
    m_status = status;
    m_gradient = gradient;
    if (m_lineEdit)
        m_lineEdit->setStatus(status);
    update();
}

void OmbrelComboBox::setShowDescriptionWithFocus(bool show)
{
    if (m_lineEdit)
        m_lineEdit->setShowDescriptionWithFocus(show);
}

bool OmbrelComboBox::showDescriptionWithFocus() const
{
    return m_lineEdit && m_lineEdit->showDescriptionWithFocus();
}

QRect OmbrelComboBox::statusRect() const
{
    return QRect(QPoint(4, 2), QPoint(width() - 20, height() - 3));
}

void OmbrelComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    // A box with items shows the current one; an editable box's line edit shows the status.
    if (count() > 0 || m_status.isEmpty() || m_lineEdit)
        return;
    QPainter painter(this);
    const QRect area = statusRect();
    if (gradientNumber(m_gradient) == 0) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, m_status);
        return;
    }
    const QPixmap badge = m_gradient.statusPixmap(m_status, font(), 15, 0);
    const qreal ratio = badge.devicePixelRatio() > 0 ? badge.devicePixelRatio() : 1.0;
    const int w = int(badge.width() / ratio), h = int(badge.height() / ratio);
    painter.drawPixmap(area.left() + area.width() / 2 - w / 2, area.top() + area.height() / 2 - h / 2, badge);
}
