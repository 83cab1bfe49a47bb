// The path field of the dialogs: a search box with a clickable "Browse" badge, and a borderless
// list under it that offers the entries of the typed directory whose names begin with the typed
// last part (letter case ignored). FileMatcher reads those entries.
#pragma once

#include "ui/toolkit/widgets/MatchListBoxItem.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <functional>

class OmbrelLineEdit;
class OmbrelListBox;
class SearchBox;

class FileMatcher;

class FileSelectorComboBox : public OmbrelFrame
{
    Q_OBJECT

public:
    // Append only: what the list offers and what Browse opens.
    enum SelectionMode { SelectFile = 0, SelectDirectory = 1 };

    FileSelectorComboBox(SelectionMode mode, QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~FileSelectorComboBox() override;

    QString currentText() const;
    // Sets the text without completing, and closes the list.
    void setCurrentText(const QString &text);
    OmbrelLineEdit *lineEdit() const { return m_lineEdit; }
    OmbrelListBox *listBox() const { return m_listBox; }
    SearchBox *searchBox() const { return m_searchBox; }
    SelectionMode mode() const { return m_mode; }

    // The dialog Browse opens: (parent, mode, start text) -> chosen path, empty when
    // cancelled. Qt's file or directory dialog when none is set (tests set their own).
    using BrowseDialog = std::function<QString(QWidget *, SelectionMode, const QString &)>;
    static void setBrowseDialog(BrowseDialog dialog);
    static bool hasBrowseDialog();

public slots:
    // Rebuilds the list from the typed text; shows it with rows, hides it without.
    void refreshMatches();

protected slots:
    void textChanged();
    void matchActivated(int index);
    void itemHighlighted(QListWidgetItem *item);
    void itemClicked(QListWidgetItem *item);
    void browse();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void takeRow(QListWidgetItem *item);

    OmbrelLineEdit *m_lineEdit;
    OmbrelListBox *m_listBox;
    SearchBox *m_searchBox;
    FileMatcher *m_matcher;
    SelectionMode m_mode;
};

// The entries of a typed path's directory whose names begin with its last part up to its
// first dot, letter case ignored: "<canonical directory>/<name>" each, in Qt's name order.
// The directory part is used as typed. Directories only in SelectDirectory mode.
class FileMatcher : public MatchIterator
{
public:
    explicit FileMatcher(FileSelectorComboBox::SelectionMode mode)
        : m_mode(mode)
    {
    }
    // Empty for a directory that does not exist or cannot be read.
    QList<MatchData> matches(const QString &filter) override;

private:
    FileSelectorComboBox::SelectionMode m_mode;
};
