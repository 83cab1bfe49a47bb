#include "ide/packages/startpage/DashboardWidgets.h"

#include "foundation/gui/TextUtilsGui.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

DashboardPane::DashboardPane(const QPixmap &icon, const QString &title, QWidget *parent)
    : DisclosurePanel(title, parent, nullptr, 1.4)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFrameColor(QColor(196, 196, 196));
    setBackgroundRole(QPalette::Base);
    panelLayout()->setContentsMargins(7, 7, 7, 7);
    titleWidget()->setStateIconSets(QIcon(icon), QIcon(icon));
    titleWidget()->setShowAlways(true);
    titleWidget()->titleLabel()->setIndent(10);
    content = new QFrame(panel());
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    panelLayout()->addWidget(content, 100);
    // Not in any layout and never shown.
    m_retired = new QWidget(this);
    m_retired->hide();
    makeLayout();
    reveal();
}

DashboardPane::~DashboardPane()
{
    qDeleteAll(widgets);
}

void DashboardPane::makeLayout()
{
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(5, 5, 5, 5);
}

void DashboardPane::clearContents()
{
    // The link or button whose click rebuilds the pane (a project opened from the page becomes
    // the newest of the history the page lists) is still in its own mouse event: each widget
    // leaves the pane at once and is deleted once the event loop is back.
    for (QWidget *w : std::as_const(widgets)) {
        w->hide();
        w->setParent(m_retired);
        w->deleteLater();
    }
    widgets.clear();
    delete layout;
    makeLayout();
}

void DashboardPane::add(QWidget *widget)
{
    layout->addWidget(widget, 0);
    widgets.append(widget);
}

void DashboardPane::addSpacing(int pixels)
{
    layout->addSpacing(pixels);
}

void DashboardPane::contentsChanged()
{
    layout->activate();
    content->updateGeometry();
    updateGeometry();
}

PackageUpdateButton::PackageUpdateButton(const QPixmap &icon, QWidget *parent, const QString &label, const QString &link)
    : QToolButton(parent), url(link), text(label), pixmap(icon)
{
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
    // The size hint is a minimum: the line takes the pane's width, and shortens its text only
    // when the pane is narrower.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PackageUpdateButton::makeNonLink()
{
    isLink = false;
    unsetCursor();
    update();
}

QSize PackageUpdateButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(qMin(metrics.horizontalAdvance(text), 50) + 31, qMax(metrics.lineSpacing() + 2, 18));
}

void PackageUpdateButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, h, palette().color(QPalette::Base));
    painter.drawPixmap(5, (h - pixmap.height()) / 2, pixmap);
    QFont font = this->font();
    if (isLink && underMouse()) {
        font.setUnderline(true);
        painter.setPen(QColor(0, 102, 204));
    } else {
        painter.setPen(QColor(0, 0, 128));
    }
    painter.setFont(font);
    const QString shown = qEllipsifyText(text, QFontMetrics(this->font()), w - 31);
    painter.drawText(QRect(QPoint(26, 0), QPoint(w - 6, h - 1)), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

TextBlock::TextBlock(QWidget *parent, const QString &richText, int indentation)
    : QWidget(parent), indent(indentation), m_text(richText), m_document(std::make_unique<QTextDocument>())
{
    m_document->setDefaultFont(font());
    m_document->setDocumentMargin(0);
    m_document->setHtml(richText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TextBlock::~TextBlock() = default;

int TextBlock::heightForWidth(int width) const
{
    m_document->setTextWidth(qMax(0, width - indent));
    return int(std::ceil(m_document->size().height()));
}

QSize TextBlock::sizeHint() const
{
    const int w = qMax(width(), 200);
    return QSize(w, heightForWidth(w));
}

void TextBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(indent, 0, 0, 0);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    m_document->setTextWidth(qMax(0, width() - indent));
    painter.translate(indent, 0);
    painter.setClipRect(QRect(0, 0, area.width(), area.height()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    m_document->documentLayout()->draw(&painter, context);
}

InstallButton::InstallButton(const QString &text, QWidget *parent, const QString &package)
    : OmbrelToolButton(OmbrelLinearGradient(33), OmbrelLinearGradient(14), text, parent), packageName(package)
{
}
