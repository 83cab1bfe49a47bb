// The code-completion popup below the word being typed: the signature of the call the caret is
// in (with buttons through its overloads), up to three diagnostics of the caret's line and the
// matching suggestions. It never takes the focus: the editor forwards the navigation keys.
#pragma once

#include "ide/editor/CodeEditSuggestion.h"
#include "ide/editor/clang/CodeCompletionCollation.h"
#include "ui/toolkit/widgets/ListMoves.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CodeEdit;
class OmbrelListBox;
class OmbrelToolButton;
class TextIconLabel;
class WidgetSeparator;

// The suggestions the popup lists: the rows of a completion's candidates that the typed prefix
// keeps (shared with the worker that collated them, never copied), or suggestions added one by
// one. Only the rows the list shows are ever turned into text and pictures.
class SuggestionListModel : public QAbstractListModel
{
public:
    using PictureOf = std::function<QPixmap(int cursorKind)>;
    using QAbstractListModel::QAbstractListModel;

    // The rows of the candidates, each replacing prefixLength typed characters when expanded.
    void setCandidates(std::shared_ptr<const CompletionCandidates> candidates, std::vector<int> rows,
                       int prefixLength, PictureOf picture);
    const std::shared_ptr<const CompletionCandidates> &candidates() const { return m_candidates; }
    // Appends one suggestion (the candidates' rows, if any, are dropped first).
    void append(const CodeEditSuggestion &suggestion);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The picture and two spaces before the name.
    QVariant data(const QModelIndex &index, int role) const override;
    QString name(int row) const;
    CodeEditSuggestion suggestion(int row) const;
    // Up to n rows of the longest names (all rows when there are no more than n). Candidates
    // that list their names by length are read from the longest down, not name by name.
    std::vector<int> longestRows(int n) const;

private:
    std::shared_ptr<const CompletionCandidates> m_candidates;
    std::vector<int> m_rows;
    int m_prefixLength = 0;
    PictureOf m_picture;
    mutable QHash<int, QIcon> m_icons; // by cursor kind
    QList<CodeEditSuggestion> m_added;
};

// The suggestion list: one column of rows all as high as the last one, placed by arithmetic
// (row r is r row heights down), so that showing it, filling it again and moving through it
// read only the rows it shows, however many the model holds. It scrolls a row at a time and is
// as wide as its viewport, as the IDE's other lists; shown, it is as wide as its widest name
// (measured among the longest names) and at least as its parent.
class SuggestionListView : public QAbstractItemView, public ListMoves<SuggestionListView>
{
    Q_OBJECT
public:
    explicit SuggestionListView(QWidget *parent = nullptr);
    // Over a model of the caller's (which the view does not own), for one that watches the rows
    // the view reads.
    SuggestionListView(QWidget *parent, SuggestionListModel *model);
    SuggestionListModel *suggestions() const { return m_model; }

    int count() const { return m_model->rowCount(); }
    int currentRow() const;
    void setCurrentRow(int row);
    // The row's text as shown (two spaces before the name); empty outside the rows.
    QString text(int row) const;
    QString currentText() const { return text(currentRow()); }
    bool hasSelection() const;
    // The width the list asks for to show its widest name: measured once per set of rows (and
    // font, style or picture size), not at every showing.
    int widestRow() const;
    // The height of every row (0 without rows).
    int rowHeight() const;

    QSize minimumSizeHint() const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;
    void reset() override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void resizeEvent(QResizeEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    friend class ListMoves<SuggestionListView>;
    void jumpTo(int row) { setCurrentRow(row); }
    // The row height and width, taken from the last row once per layout.
    QSize itemSize() const;
    // The rows that fit whole in the viewport (the page of the scroll bar).
    int pageRows() const;
    // The row at a height in the contents (-1 outside the rows).
    int rowAtContentsY(int y) const;
    void setHover(const QModelIndex &index);

    SuggestionListModel *m_model;
    mutable QSize m_itemSize;
    // The widest row's width, -1 until measured for the rows the model holds.
    mutable int m_widest = -1;
    QPersistentModelIndex m_hover;
    // A scroll since the last press: the delayed scroll to the pressed row is not made.
    bool m_scrolledSincePress = false;
    bool m_inTimer = false;
    // A new model's rows not laid out yet: the scroll bars have no range until they are.
    bool m_layoutPending = true;
};

// Paints a selected suggestion on the list's selection gradient across the whole row, then its
// picture and text; an unselected one plainly.
class SuggestionBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The selection gradient of the popup's lists.
    static constexpr int selectionGradient = 35;
};

class SuggestionPopup : public OmbrelFrame
{
    Q_OBJECT
public:
    SuggestionPopup(QWidget *parent, const char *name, Qt::WindowFlags flags, CodeEdit *editor);

    void addSuggestion(const CodeEditSuggestion &suggestion);
    void addSignature(const CodeEditSignature &signature);
    // Shows the diagnostic list; keeps at most three diagnostics.
    void addDiagnostic(const CodeEditDiagnostic &diagnostic);
    // The label shows the signature's parts, the current one bold; the index is not changed.
    void setCurrentSignature(const CodeEditSignature &signature);
    int currentSignature() const { return m_currentSignature; }
    const QList<CodeEditSignature> &signatures() const { return m_signatures; }
    const QList<CodeEditDiagnostic> &diagnostics() const { return m_diagnostics; }
    // A list has a selected item (the suggestion list or the diagnostic list, when shown).
    bool selecting() const;
    void hideSuggestions();
    // The selected suggestion, if any.
    std::optional<CodeEditSuggestion> selectedSuggestion() const;

    SuggestionListView *suggestionList() const { return m_suggestions; }
    OmbrelListBox *diagnosticListBox() const { return m_diagnosticList; }
    // The editor the popup completes for.
    CodeEdit *editor() const { return m_editor; }
    QWidget *signatureRow() const { return m_signatureRow; }
    TextIconLabel *signatureLabel() const { return m_signatureLabel; }
    WidgetSeparator *diagnosticsSeparator() const { return m_diagnosticsSeparator; }
    WidgetSeparator *suggestionsSeparator() const { return m_suggestionsSeparator; }
    OmbrelToolButton *nextButton() const { return m_next; }
    OmbrelToolButton *previousButton() const { return m_previous; }

public slots:
    void cursorDown();
    void cursorUp();
    void pageDown();
    void pageUp();
    void home();
    void end();
    void nextPrototype();
    void prevPrototype();

private slots:
    void diagnosticSelected(int diagnostic);

private:
    WidgetSeparator *m_diagnosticsSeparator;
    QWidget *m_signatureRow;
    TextIconLabel *m_signatureLabel;
    OmbrelToolButton *m_next;
    OmbrelToolButton *m_previous;
    WidgetSeparator *m_suggestionsSeparator;
    SuggestionListView *m_suggestions;
    OmbrelListBox *m_diagnosticList;
    QList<CodeEditSignature> m_signatures;
    QList<CodeEditDiagnostic> m_diagnostics;
    int m_currentSignature = 0;
    CodeEdit *m_editor;
};

// A bold heading: the open-folder arrow, the text at the bottom and a rule below.
class SimpleLabel : public QLabel
{
public:
    SimpleLabel(const QString &text, QWidget *parent, const char *name = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
