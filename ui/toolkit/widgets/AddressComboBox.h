// The main window's address field: typing offers the solution's files whose names contain the
// text, or, once the text holds a path separator, the entries of the typed directory; the
// keyboard walks the offers and copies the current one's path into the field; Return runs
// the text as a Forth command line.
#pragma once

#include "ui/toolkit/widgets/MatchListBoxItem.h"
#include "ui/toolkit/widgets/SearchBox.h"

class OmbrelListBox;

class AddressComboBox : public SearchBox
{
    Q_OBJECT

public:
    explicit AddressComboBox(QWidget *parent = nullptr, const char *name = nullptr);

    OmbrelLineEdit *lineEdit() const { return SearchBox::lineEdit(); }
    OmbrelListBox *listBox() const { return m_listBox; }
    // Adds a row for every file of the loaded solution (the project services walk it in tree
    // order) whose file name contains the filter, letter case ignored.
    void loadSolutionFiles(const QString &filter);

public slots:
    // The committed text: shown without completing; Escape brings it back.
    virtual void setText(const QString &text);
    void selectAll();
    QString text() const;
    void clear();

protected slots:
    void refreshMatches();
    void matchActivated(int index);
    void itemClicked(QListWidgetItem *item);
    void returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateLineEdit();
    void closeList();

    QString m_text;
    OmbrelListBox *m_listBox;
};
