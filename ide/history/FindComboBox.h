// The text fields of the find dialogs and the find window: an editable combo box over a history
// setting (most recent first) and, while regular expressions are on, a button whose menu
// inserts expression building blocks at the cursor.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class EnvironmentPropertyValue;
class OmbrelPopupMenu;
class PropertyHistoryComboBox;
class QLineEdit;
class QToolButton;

// One entry of the shortcut menu; an empty text is a separator.
struct FindComboBoxShortcut
{
    FindComboBoxShortcut(const QString &text, const QString &insertion, int cursorOffset)
        : text(text), insertion(insertion), cursorOffset(cursorOffset)
    {
    }
    QString text;
    QString insertion;
    // Added to the cursor position after the insertion: -1 puts it before the last inserted
    // character.
    int cursorOffset;
};

class FindComboBox : public QWidget
{
    Q_OBJECT

public:
    // name goes to the combo box and the button; a name ending in ":flat" makes the button
    // auto-raised. allowEmpty lets an empty text into the history.
    FindComboBox(EnvironmentPropertyValue *history, EnvironmentPropertyValue *regexp, QWidget *parent, bool allowEmpty,
                 const char *name = nullptr);
    ~FindComboBox() override;

    QString currentText() const;
    void setCurrentText(const QString &text);
    // Records the current text at the front of the history (ten entries at most).
    void addCurrentToHistory();
    void addFindRegexpShortcuts();
    void addReplaceRegexpShortcuts();

    const QList<FindComboBoxShortcut> &shortcuts() const { return m_shortcuts; }
    PropertyHistoryComboBox *comboBox() const { return m_combo; }
    QLineEdit *lineEdit() const;
    QToolButton *shortcutButton() const { return m_button; }
    // The shortcut menu as the button shows it, parented to this widget; an item's id is its
    // position in the shortcut list (separators count).
    OmbrelPopupMenu *makeShortcutMenu();

public slots:
    void setDescription(const QString &text);

signals:
    void textChanged(const QString &text);

protected slots:
    void buttonClicked();
    void shortcutSelected(int id);
    void regexpPropertyChanged();

private:
    PropertyHistoryComboBox *m_combo;
    EnvironmentPropertyValue *m_regexp;
    QToolButton *m_button;
    QList<FindComboBoxShortcut> m_shortcuts;
};

// The search text of the editor's find and replace dialogs and of the common find dialog.
class FindStringComboBox : public FindComboBox
{
    Q_OBJECT
public:
    explicit FindStringComboBox(QWidget *parent, const char *name = nullptr);
};

// The replacement text of the editor's replace dialog; an empty replacement is recorded too.
class ReplaceStringComboBox : public FindComboBox
{
    Q_OBJECT
public:
    explicit ReplaceStringComboBox(QWidget *parent, const char *name = nullptr);
};
