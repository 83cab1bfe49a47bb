#include "ide/dialogs/MatchComboBox.h"

#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace {
const QString noMatches = QStringLiteral("(No matches)");
}

MatchComboBox::MatchComboBox(MatchIterator *source, QWidget *parent, const char *name)
    : OmbrelComboBox(true, parent, name), m_source(source)
{
    setMaxVisibleItems(visibleRows);
    setDescription(QStringLiteral("Address"));
    setDuplicatesEnabled(false);
    setInsertPolicy(QComboBox::NoInsert);
    m_list = makeCompletionList(this);
    m_list->setObjectName(QStringLiteral("match-list"));
    m_list->setItemDelegate(new MatchListBoxItemDelegate(m_list));
    m_list->setFixedWidth(listWidth);
    m_list->addItem(noMatches);
    if (QLineEdit *edit = QComboBox::lineEdit())
        edit->installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, &MatchComboBox::refreshMatchesAndPopup);
    connect(this, qOverload<int>(&QComboBox::activated), this, qOverload<int>(&MatchComboBox::matchActivated));
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
}

OmbrelLineEdit *MatchComboBox::lineEdit() const
{
    return qobject_cast<OmbrelLineEdit *>(QComboBox::lineEdit());
}

void MatchComboBox::setDescription(const QString &text)
{
    if (OmbrelLineEdit *edit = lineEdit())
        edit->setDescription(text);
}

void MatchComboBox::refreshMatches()
{
    const QString filter = currentText().toLower().simplified();
    m_list->clear();
    int current = -1;
    if (m_source) {
        const QList<MatchData> matches = m_source->matches(filter);
        for (const MatchData &match : matches) {
            m_list->addItem(new MatchListBoxItem(match));
            // Letter case aside: the filter is lowered, so a candidate typed in capitals still
            // takes the preselection.
            if (current < 0 && match.text.toLower().startsWith(filter))
                current = m_list->count() - 1;
        }
    }
    if (current < 0 && m_list->count() > 0)
        current = 0;
    if (current >= 0)
        setCurrentItem(current);
    if (QListWidgetItem *item = m_list->currentItem())
        m_list->scrollToItem(item);
}

void MatchComboBox::showPopup()
{
    refreshMatches();
    if (m_list->count() == 0) {
        m_list->hide();
        return;
    }
    const int rows = qMin(m_list->count(), visibleRows);
    int height = 2 * m_list->frameWidth();
    for (int i = 0; i < rows; ++i)
        height += m_list->sizeHintForRow(i);
    m_list->resize(listWidth, height);
    m_list->move(mapToGlobal(QPoint(0, this->height())));
    m_list->show();
}

void MatchComboBox::hidePopup()
{
    m_list->hide();
}

void MatchComboBox::setCurrentItem(int row)
{
    const QString text = currentText();
    {
        const QSignalBlocker blockBox(this);
        const QSignalBlocker blockList(m_list);
        m_list->setCurrentRow(row);
        if (QLineEdit *edit = QComboBox::lineEdit())
            if (edit->text() != text)
                edit->setText(text);
    }
}

int MatchComboBox::currentItem() const
{
    return m_list->currentRow();
}

void MatchComboBox::refreshMatchesAndPopup()
{
    hidePopup();
    showPopup();
    if (QLineEdit *edit = QComboBox::lineEdit())
        edit->setFocus();
}

void MatchComboBox::matchActivated(int row)
{
    auto *item = m_list->item(row);
    if (!item || item->type() != MatchListBoxItem::Type)
        return;
    const MatchData match = static_cast<MatchListBoxItem *>(item)->match();
    {
        const QSignalBlocker block(m_list);
        m_list->hide();
    }
    emit matchActivated(match);
}

void MatchComboBox::choose(int row)
{
    emit activated(row);
    reset();
}

void MatchComboBox::reset()
{
    m_list->hide();
    m_list->clear();
    m_list->addItem(noMatches);
    if (QLineEdit *edit = QComboBox::lineEdit()) {
        const QSignalBlocker block(this);
        const QSignalBlocker blockEdit(edit);
        edit->clear();
    }
}

void MatchComboBox::keyPressEvent(QKeyEvent *event)
{
    const int cur = m_list->currentRow();
    const int count = m_list->count();
    const int last = count - 1;
    const int top = m_list->topItem();
    const int n = m_list->numItemsVisible();
    const bool editHasFocus = QComboBox::lineEdit() && QComboBox::lineEdit()->hasFocus();
    switch (event->key()) {
    case Qt::Key_Up:
        if (cur > 0)
            setCurrentItem(cur - 1);
        break;
    case Qt::Key_Down:
        if (cur + 1 < count)
            setCurrentItem(cur + 1);
        break;
    case Qt::Key_Home:
        if (editHasFocus) {
            event->ignore();
            return;
        }
        setCurrentItem(0);
        break;
    case Qt::Key_End:
        if (editHasFocus) {
            event->ignore();
            return;
        }
        setCurrentItem(last);
        break;
    case Qt::Key_PageDown:
        setCurrentItem(qMin(cur + n, last));
        m_list->setTopItem(qMin(top + n, last));
        break;
    case Qt::Key_PageUp:
        setCurrentItem(qMax(cur - n, 0));
        m_list->setTopItem(qMax(top - n, 0));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(cur);
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

bool MatchComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == QComboBox::lineEdit()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        reset();
    return OmbrelComboBox::eventFilter(watched, event);
}
