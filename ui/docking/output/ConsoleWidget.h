// A line-oriented command console drawn by the text log: the log keeps what was printed and
// typed, and while input is active its last line shows the prompt and the line being edited.
// The console edits that line itself, keeps the history of entered lines and completes the word
// left of the caret from an optional completion source. Return emits inputReady(line); whoever
// evaluates it prints the answer and calls startInput for the next prompt.
#pragma once

#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QPointer>
#include <QStringList>

class OmbrelPopupMenu;

// The completion source of a console: the candidate words for a word beginning.
class AutocompleteInterface
{
public:
    virtual ~AutocompleteInterface() = default;
    virtual QStringList match(const QString &prefix) = 0;
};

class ConsoleWidget : public TextLogWidget
{
    Q_OBJECT

public:
    // completer (not owned) may be null: Tab then does nothing.
    ConsoleWidget(QWidget *parent, AutocompleteInterface *completer);
    ~ConsoleWidget() override;

    QString inputString() const { return m_inputLine; }
    bool overwrite() const { return m_overwriteMode; }
    bool historyIsEmpty() const { return m_history.isEmpty(); }
    const QStringList &history() const { return m_history; }
    int historyIndex() const { return m_historyIndex; }
    int cursorPosition() const { return m_cursorPos; }
    bool inputActive() const { return m_inputActive; }
    QString prompt() const { return m_prompt; }
    void setFreshLineOnPrompt(bool on) { m_freshLineOnPrompt = on; }
    // The completion pop-up last shown, null before the first.
    OmbrelListBox *completionList() const { return m_completionList; }

    // Text typed or pasted into the log: each character in its 8-bit form goes through
    // character input (a carriage return enters the line).
    void input(const QString &text) override;
    void popDownListBox();

public Q_SLOTS:
    void startInput();
    void startInput(const QString &prompt);
    void lineStart();
    void lineEnd();
    void del();
    void deleteBack();
    void overwriteToggle();
    // The history submenu ("History", newest first), when there is a history.
    void addHistoryMenu(OmbrelPopupMenu *menu);
    void clear() override;

Q_SIGNALS:
    void inputReady(const QString &line);

protected Q_SLOTS:
    void setInputString(const QString &text);
    void historySelected(int index);
    void completionSelected(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enter();

private:
    void updateInput(const QString &text, int pos);
    void inputCharacter(char c);
    void complete();
    void showCompletionList(const QStringList &candidates);
    // The input line up to and including wordStart, then text.
    QString replaceWord(const QString &text) const;

    bool m_inputActive = false;
    int m_cursorPos = 0;
    int m_historyIndex = -1;
    QString m_prompt;
    QString m_inputLine;
    QStringList m_history;
    bool m_overwriteMode = false;
    bool m_freshLineOnPrompt = true;
    bool m_pointerInList = false;
    QPointer<OmbrelListBox> m_completionList;
    AutocompleteInterface *m_completer;
    int m_wordStart = -1;
};
