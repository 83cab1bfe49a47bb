// An editable combo box that asks a match source for candidates on every keystroke, lists them
// with the matched part highlighted, and reports the chosen record.
#pragma once

#include "ui/toolkit/widgets/MatchListBoxItem.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

class OmbrelListBox;
class OmbrelLineEdit;

class MatchComboBox : public OmbrelComboBox
{
    Q_OBJECT

public:
    static constexpr int listWidth = 400;
    static constexpr int visibleRows = 20;

    // The source is not owned and may be null.
    MatchComboBox(MatchIterator *source, QWidget *parent, const char *name = nullptr);

    OmbrelLineEdit *lineEdit() const;
    void setDescription(const QString &text);
    // The candidate list (a window of its own under the box, which leaves the keyboard to the
    // line edit).
    OmbrelListBox *matchList() const { return m_list; }

    // Refills the list from the source for the typed text (lowered, white space simplified);
    // the first candidate whose text starts with that filter, letter case aside, becomes
    // current, else the first row.
    void refreshMatches();
    // Refreshes, then opens the list when it has rows.
    void showPopup() override;
    void popup() { showPopup(); }
    void hidePopup() override;
    // Moves the list's current row without touching the typed text.
    void setCurrentItem(int row);
    int currentItem() const;

signals:
    void matchActivated(const MatchData &match);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void matchActivated(int row);
    void refreshMatchesAndPopup();

private:
    // Closes and empties the list, shows "(No matches)" and clears the text without a refresh.
    void reset();
    void choose(int row);

    MatchIterator *m_source;
    OmbrelListBox *m_list;
};
