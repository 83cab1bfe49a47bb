#include "ui/toolkit/widgets/FileSelectorComboBox.h"

#include "foundation/Seams.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

FileSelectorComboBox::BrowseDialog &browseDialog()
{
    static FileSelectorComboBox::BrowseDialog dialog;
    return dialog;
}

} // namespace

QList<MatchData> FileMatcher::matches(const QString &filter)
{
    QString directory;
    QString pattern;
    if (filter.endsWith(QLatin1Char('/')) || filter.endsWith(QLatin1Char('\\'))) {
        directory = QFileInfo(filter).filePath();
        pattern = QStringLiteral("*");
    } else {
        const QFileInfo info(filter);
        directory = info.path();
        pattern = info.fileName().section(QLatin1Char('.'), 0, 0) + QLatin1Char('*');
    }
    QList<MatchData> result;
    QDir dir(directory);
    if (!dir.exists())
        return result;
    QString base = dir.canonicalPath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Without QDir::CaseSensitive the name filter ignores letter case, so only the comparison
    // is case-blind: the directory part is used as typed.
    const QDir::Filters kinds = m_mode == FileSelectorComboBox::SelectDirectory ? QDir::Dirs : QDir::Dirs | QDir::Files;
    const QStringList names = dir.entryList({pattern}, kinds | QDir::NoDotAndDotDot);
    result.reserve(names.size());
    for (const QString &name : names) {
        MatchData match;
        match.text = base + name;
        result.append(match);
    }
    return result;
}

FileSelectorComboBox::FileSelectorComboBox(SelectionMode mode, QWidget *parent, const char *name,
                                           Qt::WindowFlags flags)
    : OmbrelFrame(parent, name, flags)
    , m_mode(mode)
{
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_searchBox = new SearchBox(this, nullptr, SearchBox::NoButton);
    m_searchBox->setStatus(QStringLiteral("Browse"), OmbrelLinearGradient(int(OmbrelLinearGradient::FillBadge)),
                           OmbrelLinearGradient(int(OmbrelLinearGradient::FillActiveBlue)));
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchBox);
    m_listBox = makeCompletionList(nullptr);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &FileSelectorComboBox::textChanged);
    connect(m_listBox, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current) { itemHighlighted(current); });
    connect(m_listBox, &QListWidget::itemClicked, this, &FileSelectorComboBox::itemClicked);
    connect(m_searchBox, &SearchBox::badgeClicked, this, &FileSelectorComboBox::browse);
    setFocusProxy(m_lineEdit);
    m_matcher = new FileMatcher(mode);
}

FileSelectorComboBox::~FileSelectorComboBox()
{
    delete m_matcher;
    delete m_listBox;
}

void FileSelectorComboBox::setBrowseDialog(BrowseDialog dialog)
{
    browseDialog() = std::move(dialog);
}

bool FileSelectorComboBox::hasBrowseDialog()
{
    return bool(browseDialog());
}

QString FileSelectorComboBox::currentText() const
{
    return m_lineEdit->text();
}

void FileSelectorComboBox::setCurrentText(const QString &text)
{
    const bool blocked = m_lineEdit->blockSignals(true);
    m_lineEdit->setText(text);
    m_lineEdit->blockSignals(blocked);
    m_listBox->hide();
}

void FileSelectorComboBox::textChanged()
{
    refreshMatches();
}

void FileSelectorComboBox::refreshMatches()
{
    // Only white space is tidied: letter case matters to the directory part on Linux.
    const QString filter = m_lineEdit->text().simplified();
    const QList<MatchData> found = m_matcher->matches(filter);
    m_listBox->clear();
    const bool blocked = m_listBox->blockSignals(true);
    m_listBox->setUpdatesEnabled(false);
    for (const MatchData &match : found)
        m_listBox->addItem(new MatchListBoxItem(match));
    m_listBox->setUpdatesEnabled(true);
    const int rows = m_listBox->count();
    const int height = rows == 0 ? 0
                                 : 2 * m_listBox->frameWidth()
                                       + int(std::min(rows, 20)) * m_listBox->sizeHintForRow(0);
    m_listBox->setFixedHeight(height);
    m_listBox->setMinimumWidth(width());
    if (m_listBox->currentItem())
        m_listBox->scrollToItem(m_listBox->currentItem());
    if (rows > 0) {
        m_listBox->move(mapToGlobal(QPoint(0, this->height() - 1)));
        m_listBox->show();
        m_lineEdit->setFocus();
    } else {
        m_listBox->hide();
    }
    m_listBox->blockSignals(blocked);
}

void FileSelectorComboBox::takeRow(QListWidgetItem *item)
{
    if (!item || item->type() != MatchListBoxItem::Type)
        return;
    const bool blocked = m_lineEdit->blockSignals(true);
    m_lineEdit->setText(static_cast<MatchListBoxItem *>(item)->match().text);
    m_lineEdit->blockSignals(blocked);
}

void FileSelectorComboBox::itemHighlighted(QListWidgetItem *item)
{
    takeRow(item);
}

void FileSelectorComboBox::itemClicked(QListWidgetItem *item)
{
    takeRow(item);
    m_listBox->hide();
}

void FileSelectorComboBox::matchActivated(int index)
{
    takeRow(m_listBox->item(index));
    m_listBox->hide();
}

bool FileSelectorComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lineEdit)
        return OmbrelFrame::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && m_listBox->isVisible()) {
        m_listBox->hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        m_listBox->hide();
        return false;
    }
    // Tab and Backtab walk the open list; with the list closed they move the focus as usual.
    if (!m_listBox->isVisible() || m_listBox->count() == 0 || (key != Qt::Key_Tab && key != Qt::Key_Backtab))
        return false;
    moveInCompletionList(m_listBox, key, true);
    return true;
}

void FileSelectorComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Home || key == Qt::Key_End) && m_lineEdit->hasFocus()) {
        event->ignore();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (QListWidgetItem *item = m_listBox->currentItem(); item && item->type() == MatchListBoxItem::Type) {
            takeRow(item);
            m_listBox->hide();
        }
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || !moveInCompletionList(m_listBox, key, false))
        event->ignore();
}

void FileSelectorComboBox::hideEvent(QHideEvent *event)
{
    m_listBox->hide();
    OmbrelFrame::hideEvent(event);
}

void FileSelectorComboBox::browse()
{
    const QString start = m_lineEdit->displayText();
    QString chosen;
    if (browseDialog())
        chosen = browseDialog()(this, m_mode, start);
    else if (m_mode == SelectFile)
        chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Browse"), start);
    else
        chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Browse"), start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    setCurrentText(chosen);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("FileSelectorComboBox::setBrowseDialog", "window providers",
           "Browse opens a plain dialog without the IDE's filters",
           [] { return FileSelectorComboBox::hasBrowseDialog(); });
