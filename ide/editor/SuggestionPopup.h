// The code-completion popup below the word being typed: the signature of the call the caret is
// in (with buttons through its overloads), up to three diagnostics of the caret's line and the
// matching suggestions. It never takes the focus: the editor forwards the navigation keys.
#pragma once

#include "ide/editor/CodeEditSuggestion.h"
#include "ide/editor/clang/CodeCompletionCollation.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QLabel>
#include <QList>
#include <QListWidgetItem>
#include <QStyledItemDelegate>

class CodeEdit;
class OmbrelListBox;
class OmbrelToolButton;
class TextIconLabel;
class WidgetSeparator;

// One suggestion of the list: its picture and two spaces before its name.
class SuggestionBoxText : public QListWidgetItem
{
public:
    static constexpr int Type = QListWidgetItem::UserType + 20;
    SuggestionBoxText(QListWidget *list, const CodeEditSuggestion &suggestion);
    const CodeEditSuggestion &suggestion() const { return m_suggestion; }

private:
    CodeEditSuggestion m_suggestion;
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
    // The selected suggestion, or null.
    const CodeEditSuggestion *selectedSuggestion() const;

    OmbrelListBox *suggestionListBox() const { return m_suggestions; }
    OmbrelListBox *diagnosticListBox() const { return m_diagnosticList; }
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
    OmbrelListBox *m_suggestions;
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
