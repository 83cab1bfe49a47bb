#include "ui/toolkit/widgets/AddressComboBox.h"

#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QDir>
#include <QKeyEvent>
#include <QSet>

AddressComboBox::AddressComboBox(QWidget *parent, const char *name)
    : SearchBox(parent, name, AlwaysClearButton)
{
    lineEdit()->installEventFilter(this);
    setFrameStyle(QFrame::NoFrame);
    m_listBox = makeCompletionList(this);
    lineEdit()->setShowStatusWithFocus(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, &AddressComboBox::refreshMatches);
    connect(lineEdit(), &QLineEdit::returnPressed, this, &AddressComboBox::returnPressed);
    connect(m_listBox, &QListWidget::itemClicked, this, &AddressComboBox::itemClicked);
}

void AddressComboBox::setText(const QString &text)
{
    m_text = text;
    const bool blocked = lineEdit()->blockSignals(true);
    lineEdit()->setText(text);
    lineEdit()->blockSignals(blocked);
}

void AddressComboBox::selectAll()
{
    lineEdit()->selectAll();
}

QString AddressComboBox::text() const
{
    return lineEdit()->text();
}

void AddressComboBox::clear()
{
    lineEdit()->clear();
}

void AddressComboBox::loadSolutionFiles(const QString &filter)
{
    if (!toolkitProjectServices)
        return;
    const QString wanted = filter.toLower();
    toolkitProjectServices->forEachSolutionFile([&](const QString &path, const QString &name) {
        if (!name.toLower().contains(wanted))
            return;
        MatchData match;
        match.start = 0;
        match.start2 = 0;
        match.text = QDir::toNativeSeparators(path);
        match.thirdText = name;
        m_listBox->addItem(new MatchListBoxItem(match));
    });
}

void AddressComboBox::refreshMatches()
{
    // Only white space is tidied; names are compared without letter case, but the directory
    // part is used as typed, for Linux tells "Src" from "src".
    const QString filter = lineEdit()->text().simplified();
    m_listBox->setUpdatesEnabled(false);
    m_listBox->clear();
    if (filter.contains(QLatin1Char('/')) || filter.contains(QLatin1Char('\\'))) {
        const QStringList extensionList = toolkitProjectServices ? toolkitProjectServices->allExtensions() : QStringList();
        const QSet<QString> extensions(extensionList.cbegin(), extensionList.cend());
        const QFileInfo typed(filter);
        QDir dir;
        QString part;
        if (typed.isDir()) {
            dir = QDir(filter);
        } else {
            dir = QDir(typed.path());
            part = typed.fileName().toLower();
        }
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink())
                continue;
            if (!part.isEmpty() && !entry.fileName().toLower().contains(part))
                continue;
            if (!entry.isDir()) {
                const QString name = entry.fileName();
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                if (dot < 0 || !extensions.contains(name.mid(dot + 1)))
                    continue;
            }
            MatchData match;
            match.start = 0;
            match.start2 = 0;
            match.text = QDir::toNativeSeparators(entry.absoluteFilePath());
            match.thirdText = entry.fileName();
            if (addressFieldServices)
                match.pixmap = addressFieldServices->filePresentationPixmap(entry);
            m_listBox->addItem(new MatchListBoxItem(match));
        }
    } else if (toolkitProjectServices && toolkitProjectServices->haveSolution()) {
        loadSolutionFiles(filter);
    }
    m_listBox->setUpdatesEnabled(true);
    const int rows = m_listBox->count();
    if (rows > 0)
        m_listBox->setCurrentRow(0);
    const int height = rows == 0 ? 0 : 2 + std::min(rows, 20) * m_listBox->sizeHintForRow(0);
    m_listBox->setFixedSize(width(), height);
    if (m_listBox->currentItem())
        m_listBox->scrollToItem(m_listBox->currentItem());
    m_listBox->move(mapToGlobal(QPoint(0, this->height() - 1)));
    if (rows > 0) {
        m_listBox->show();
        setStatus(QStringLiteral("%1 of %2").arg(m_listBox->currentRow() + 1).arg(rows));
    } else {
        m_listBox->hide();
        setStatus(QStringLiteral("No matches"));
    }
    lineEdit()->setFocus();
}

void AddressComboBox::updateLineEdit()
{
    QListWidgetItem *item = m_listBox->currentItem();
    if (!item || item->type() != MatchListBoxItem::Type)
        return;
    const bool blocked = lineEdit()->blockSignals(true);
    lineEdit()->setText(static_cast<MatchListBoxItem *>(item)->match().text);
    lineEdit()->blockSignals(blocked);
    setStatus(QStringLiteral("%1 of %2").arg(m_listBox->currentRow() + 1).arg(m_listBox->count()));
}

void AddressComboBox::closeList()
{
    m_listBox->hide();
}

bool AddressComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != lineEdit())
        return SearchBox::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && m_listBox->isVisible()) {
        closeList();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_listBox->isVisible() || m_listBox->count() == 0)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return false;
    moveInCompletionList(m_listBox, key, true);
    updateLineEdit();
    return true;
}

void AddressComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Alt) {
        closeList();
        setText(m_text);
        event->ignore();
        return;
    }
    if (!m_listBox->isVisible())
        return;
    if ((key == Qt::Key_Home || key == Qt::Key_End) && lineEdit()->hasFocus()) {
        event->ignore();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (QListWidgetItem *item = m_listBox->currentItem(); item && item->type() == MatchListBoxItem::Type) {
            closeList();
            return;
        }
    } else if (!moveInCompletionList(m_listBox, key, false)) {
        event->ignore();
        return;
    }
    updateLineEdit();
}

void AddressComboBox::itemClicked(QListWidgetItem *item)
{
    if (item && item->type() == MatchListBoxItem::Type)
        closeList();
}

void AddressComboBox::matchActivated(int index)
{
    QListWidgetItem *item = m_listBox->item(index);
    if (item && item->type() == MatchListBoxItem::Type)
        closeList();
}

void AddressComboBox::returnPressed()
{
    // Latin-1, as the Forth system reads 8-bit lines; the result of the line is not shown.
    if (addressFieldServices)
        addressFieldServices->runForthLine(lineEdit()->text().toLatin1());
}
