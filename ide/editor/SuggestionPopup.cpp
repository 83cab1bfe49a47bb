#include "ide/editor/SuggestionPopup.h"

#include "foundation/images/ImageGetters.h"
#include "ide/editor/CodeEdit.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/Separators.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int maximumDiagnostics = 3;

void baseBackground(QWidget *w)
{
    w->setBackgroundRole(QPalette::Base);
    w->setAutoFillBackground(true);
}

template <typename List>
List *setUpList(List *list)
{
    list->setFrameShape(QFrame::NoFrame);
    baseBackground(list);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->viewport()->setFocusPolicy(Qt::NoFocus);
    list->hide();
    return list;
}

OmbrelListBox *makeList(QWidget *parent)
{
    return setUpList(new OmbrelListBox(true, parent));
}

bool hasSelection(const OmbrelListBox *list)
{
    return !list->selectedItems().isEmpty();
}

bool hasSelection(const SuggestionListView *list)
{
    return list->hasSelection();
}

bool shown(const QWidget *w)
{
    return !w->isHidden();
}

} // namespace

void SuggestionListModel::setCandidates(std::shared_ptr<const CompletionCandidates> candidates, std::vector<int> rows,
                                        int prefixLength, PictureOf picture)
{
    beginResetModel();
    m_candidates = std::move(candidates);
    m_rows = m_candidates ? std::move(rows) : std::vector<int>();
    m_prefixLength = prefixLength;
    m_picture = std::move(picture);
    m_added.clear();
    endResetModel();
}

void SuggestionListModel::append(const CodeEditSuggestion &suggestion)
{
    if (m_candidates) {
        beginResetModel();
        m_candidates.reset();
        m_rows.clear();
        endResetModel();
    }
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_added << suggestion;
    endInsertRows();
}

int SuggestionListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_candidates ? int(m_rows.size()) : int(m_added.size());
}

QString SuggestionListModel::name(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return m_candidates ? m_candidates->suggestions.at(m_rows[size_t(row)]).name : m_added.at(row).name;
}

QVariant SuggestionListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= rowCount())
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString(QStringLiteral("  ") + name(row));
    if (role != Qt::DecorationRole)
        return QVariant();
    if (!m_candidates)
        return QIcon(m_added.at(row).image);
    const int kind = m_candidates->suggestions.at(m_rows[size_t(row)]).cursorKind;
    auto icon = m_icons.find(kind);
    if (icon == m_icons.end())
        icon = m_icons.insert(kind, m_picture ? QIcon(m_picture(kind)) : QIcon());
    return *icon;
}

CodeEditSuggestion SuggestionListModel::suggestion(int row) const
{
    if (row < 0 || row >= rowCount())
        return CodeEditSuggestion();
    if (!m_candidates)
        return m_added.at(row);
    const CollatedSuggestion &s = m_candidates->suggestions.at(m_rows[size_t(row)]);
    CodeEditTemplate t;
    t.key = s.name;
    t.name = s.name;
    t.expansion = s.expansion;
    return CodeEditSuggestion(m_picture ? m_picture(s.cursorKind) : QPixmap(), m_prefixLength, t);
}

std::vector<int> SuggestionListModel::longestRows(int n) const
{
    const int count = rowCount();
    std::vector<int> rows;
    if (count <= n) {
        rows.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            rows[size_t(i)] = i;
        return rows;
    }
    // Each name's length read once: the selection compares plain numbers.
    std::vector<std::pair<qsizetype, int>> byLength(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QString &name = m_candidates ? m_candidates->suggestions.at(m_rows[size_t(i)]).name : m_added.at(i).name;
        byLength[size_t(i)] = {name.size(), i};
    }
    std::nth_element(byLength.begin(), byLength.begin() + n, byLength.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(byLength[size_t(i)].second);
    return rows;
}

SuggestionListView::SuggestionListView(QWidget *parent) : QListView(parent), m_model(new SuggestionListModel(this))
{
    setModel(m_model);
    // One height for every row: the view lays out only what it shows.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
}

int SuggestionListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SuggestionListView::setCurrentRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString SuggestionListView::text(int row) const
{
    return m_model->data(m_model->index(row, 0), Qt::DisplayRole).toString();
}

bool SuggestionListView::hasSelection() const
{
    return selectionModel()->hasSelection();
}

int SuggestionListView::widestRow() const
{
    // The longest names are the widest but for the odd narrow or wide letter: measuring the
    // fifty longest finds the widest without measuring tens of thousands of names.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    int widest = 0;
    for (int row : m_model->longestRows(50))
        widest = std::max(widest, itemDelegate()->sizeHint(option, m_model->index(row, 0)).width());
    return widest;
}

QSize SuggestionListView::minimumSizeHint() const
{
    return QSize(1, 1);
}

void SuggestionListView::showEvent(QShowEvent *event)
{
    int extra = 20;
    if (verticalScrollBar()->isVisibleTo(this))
        extra += verticalScrollBar()->width();
    const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
    setMinimumWidth(std::max(widestRow() + extra, parentWidth));
    QListView::showEvent(event);
}

void SuggestionBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    if (o.state & QStyle::State_Selected) {
        painter->save();
        const QRect row(0, o.rect.top(), o.widget ? o.widget->width() : o.rect.width(), o.rect.height());
        OmbrelLinearGradient(selectionGradient).drawGradientDown(painter, row);
        painter->restore();
    }
    // Picture and text over it, without the style's own selection colour.
    o.state &= ~QStyle::State_Selected;
    o.state &= ~QStyle::State_HasFocus;
    o.backgroundBrush = Qt::NoBrush;
    const QWidget *w = o.widget;
    QStyle *style = w ? w->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
}

SuggestionPopup::SuggestionPopup(QWidget *parent, const char *name, Qt::WindowFlags flags, CodeEdit *editor)
    : OmbrelFrame(parent, name, flags), m_editor(editor)
{
    setObjectName(QStringLiteral("SuggestionPopup"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);

    m_diagnosticList = makeList(this);
    m_diagnosticList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_diagnosticList, &QListWidget::currentRowChanged, this, &SuggestionPopup::diagnosticSelected);

    m_diagnosticsSeparator = new WidgetSeparator(5, this, Qt::Horizontal);
    baseBackground(m_diagnosticsSeparator);
    m_diagnosticsSeparator->hide();

    m_signatureRow = new QWidget(this);
    baseBackground(m_signatureRow);
    m_signatureRow->hide();
    m_signatureLabel = new TextIconLabel(m_signatureRow);
    baseBackground(m_signatureLabel);
    m_signatureLabel->setIconSet(0, *getSourceBrowserPublicFunctionPixmap());
    m_previous = new OmbrelToolButton(m_signatureRow);
    m_previous->setIcon(QIcon(*getWindowHideToolbarPixmap()));
    m_previous->setAutoRaise(true);
    baseBackground(m_previous);
    m_previous->setToolTip(QStringLiteral("Previous Signature"));
    m_previous->setFocusPolicy(Qt::NoFocus);
    connect(m_previous, &QToolButton::clicked, this, &SuggestionPopup::prevPrototype);
    m_next = new OmbrelToolButton(m_signatureRow);
    m_next->setIcon(QIcon(*getWindowRevealToolbarPixmap()));
    m_next->setAutoRaise(true);
    baseBackground(m_next);
    m_next->setToolTip(QStringLiteral("Next Signature"));
    m_next->setFocusPolicy(Qt::NoFocus);
    connect(m_next, &QToolButton::clicked, this, &SuggestionPopup::nextPrototype);

    m_suggestionsSeparator = new WidgetSeparator(5, this, Qt::Horizontal);
    baseBackground(m_suggestionsSeparator);
    m_suggestionsSeparator->hide();

    m_suggestions = setUpList(new SuggestionListView(this));
    m_suggestions->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_suggestions->setItemDelegate(new SuggestionBoxDelegate(m_suggestions));

    auto *row = new QHBoxLayout(m_signatureRow);
    row->setContentsMargins(3, 3, 3, 3);
    row->addWidget(m_signatureLabel, 100);
    row->addSpacing(5);
    row->addWidget(m_next);
    row->addWidget(m_previous);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(m_signatureRow);
    column->addWidget(m_diagnosticsSeparator);
    column->addWidget(m_diagnosticList);
    column->addWidget(m_suggestionsSeparator);
    column->addWidget(m_suggestions);
}

void SuggestionPopup::addSuggestion(const CodeEditSuggestion &suggestion)
{
    m_suggestions->suggestions()->append(suggestion);
}

void SuggestionPopup::addSignature(const CodeEditSignature &signature)
{
    m_signatures << signature;
}

void SuggestionPopup::addDiagnostic(const CodeEditDiagnostic &diagnostic)
{
    m_diagnosticList->show();
    if (m_diagnostics.size() >= maximumDiagnostics)
        return;
    m_diagnostics << diagnostic;
    new QListWidgetItem(QIcon(diagnostic.bookmark.pixmap(19)), diagnostic.bookmark.title(), m_diagnosticList);
}

void SuggestionPopup::setCurrentSignature(const CodeEditSignature &signature)
{
    m_signatureLabel->clearAll();
    m_signatureLabel->setIconSet(0, *getSourceBrowserPublicFunctionPixmap());
    for (int i = 0; i < signature.parts.size() && i < TextIconLabel::slotCount; ++i) {
        m_signatureLabel->setText(i, signature.parts.at(i));
        m_signatureLabel->setBold(i, i == signature.current);
    }
}

void SuggestionPopup::prevPrototype()
{
    const int n = int(m_signatures.size());
    if (n == 0)
        return;
    m_currentSignature = (m_currentSignature + n - 1) % n;
    setCurrentSignature(m_signatures.at(m_currentSignature));
}

void SuggestionPopup::nextPrototype()
{
    const int n = int(m_signatures.size());
    if (n == 0)
        return;
    m_currentSignature = (m_currentSignature + 1) % n;
    setCurrentSignature(m_signatures.at(m_currentSignature));
}

void SuggestionPopup::diagnosticSelected(int diagnostic)
{
    if (m_editor && diagnostic >= 0 && diagnostic < m_diagnostics.size())
        m_editor->tieBraces(m_diagnostics.at(diagnostic).ranges);
}

bool SuggestionPopup::selecting() const
{
    return (shown(m_suggestions) && hasSelection(m_suggestions)) || (shown(m_diagnosticList) && hasSelection(m_diagnosticList));
}

void SuggestionPopup::hideSuggestions()
{
    m_suggestions->hide();
}

std::optional<CodeEditSuggestion> SuggestionPopup::selectedSuggestion() const
{
    const QModelIndexList selected = m_suggestions->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return m_suggestions->suggestions()->suggestion(selected.first().row());
}

// D is the diagnostic list above, S the suggestion list below; shown, the two behave as one
// list that wraps around. Neither shown: Up and Down step through the signatures.
void SuggestionPopup::cursorUp()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        if (!hasSelection(d) && !hasSelection(s)) {
            s->end();
        } else if (hasSelection(d)) {
            if (d->atHome()) {
                d->clearSelection();
                s->end();
            } else {
                d->cursorUp(false);
            }
        } else if (s->atHome()) {
            d->end();
            s->clearSelection();
        } else {
            s->cursorUp(false);
        }
    } else if (dShown) {
        d->cursorUp(true);
    } else if (sShown) {
        s->cursorUp(true);
    } else {
        prevPrototype();
    }
}

void SuggestionPopup::cursorDown()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        if (!hasSelection(d) && !hasSelection(s)) {
            d->cursorDown(true);
        } else if (hasSelection(d)) {
            if (d->atEnd()) {
                d->clearSelection();
                s->home();
            } else {
                d->cursorDown(false);
            }
        } else if (s->atEnd()) {
            s->home();
            s->clearSelection();
            d->home();
        } else {
            s->cursorDown(false);
        }
    } else if (dShown) {
        d->cursorDown(true);
    } else if (sShown) {
        s->cursorDown(true);
    } else {
        nextPrototype();
    }
}

void SuggestionPopup::pageUp()
{
    if (shown(m_suggestions))
        m_suggestions->pageUp();
    else
        cursorUp();
}

void SuggestionPopup::pageDown()
{
    if (shown(m_suggestions))
        m_suggestions->pageDown();
    else
        cursorDown();
}

void SuggestionPopup::home()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        if (hasSelection(d)) {
            d->home();
        } else if (s->atHome()) {
            d->home();
            s->clearSelection();
        } else {
            s->home();
        }
    } else if (dShown) {
        d->home();
    } else if (sShown) {
        s->home();
    }
}

void SuggestionPopup::end()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        if (hasSelection(d)) {
            if (d->atEnd()) {
                d->clearSelection();
                s->end();
            } else {
                d->end();
            }
        } else {
            s->end();
        }
    } else if (dShown) {
        d->end();
    } else if (sShown) {
        s->end();
    }
}

SimpleLabel::SimpleLabel(const QString &text, QWidget *parent, const char *name) : QLabel(text, parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    QFont f = font();
    f.setWeight(QFont::Bold);
    setFont(f);
    setMinimumHeight(QFontMetrics(f).height() + 10);
}

void SimpleLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width(), h = height(), f = QFontMetrics(font()).height();
    p.drawPixmap(10, h - (f + 14) / 2 - 2, *getFolderArrowOpenPixmap());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(QPoint(24, 0), QPoint(w - 1, h - 5)), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text());
    p.setPen(OmbrelListView::ruleColor());
    p.drawLine(0, h - 1, w - 1, h - 1);
}
