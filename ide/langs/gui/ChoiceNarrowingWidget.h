// A chooser that narrows as the user types: a search box over the candidates that a match
// source offers for the typed text; keys and the mouse move through them and activate one.
// Used as a popup (the editor's go-to-method and go-to-include) and embedded in dialogs.
#pragma once

#include "ui/toolkit/widgets/MatchListBoxItem.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <memory>

class OmbrelLineEdit;
class OmbrelListBox;
class QListWidgetItem;
class QVBoxLayout;
class SearchBox;

class ChoiceNarrowingWidget : public OmbrelFrame
{
    Q_OBJECT

public:
    static constexpr int MaximumRows = 20;

    // Takes the match source (may be null: the list stays empty).
    ChoiceNarrowingWidget(MatchIterator *matchIterator, QWidget *parent = nullptr, const char *name = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags(), bool popup = true);
    ~ChoiceNarrowingWidget() override;

    // Refills the list for the typed text; without keepDuplicates a text shows once.
    void refreshMatches(bool keepDuplicates);
    // Makes the last entry whose text equals the text current.
    void setSelection(const QString &text);
    // The current entry's record; a default record when none.
    MatchData selectedMatch() const;
    SearchBox *searchBox() const { return m_searchBox; }
    OmbrelLineEdit *lineEdit() const { return m_lineEdit; }
    OmbrelListBox *listBox() const { return m_listBox; }
    bool isPopup() const { return m_popup; }
    virtual void setMargin(int margin);

protected slots:
    void textChanged();
    void matchActivated(int index);
    virtual void itemClicked(QListWidgetItem *item);
    virtual void syncItem(int index);
    void listBoxOnItem(QListWidgetItem *item);
    // Closes the widget and a popup menu that holds it.
    void close();
    // After a choice: closes the widget, the popup menu that holds it and the menus that menu
    // was opened from, as choosing a menu item closes them all.
    void closeChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    OmbrelLineEdit *m_lineEdit;
    OmbrelListBox *m_listBox;
    SearchBox *m_searchBox;
    std::unique_ptr<MatchIterator> m_matchIterator;
    QVBoxLayout *m_layout;
    bool m_popup;
};
