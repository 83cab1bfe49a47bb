// The incremental find bar of one code editor: each change of the text searches again from
// where the bar was opened, step keys move between occurrences, the badge shows which of how
// many is current, and closing keys put the text into the find history.
#pragma once

#include "ide/editor/core/CodeBuffer.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

class CodeEdit;
class OmbrelLineEdit;
class SearchBox;

class CodeEditFindIncrementalDialog : public OmbrelFrame
{
    Q_OBJECT

public:
    CodeEditFindIncrementalDialog(CodeEdit *edit, QWidget *parent = nullptr, const char *name = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());

    // Shows the text, all selected, with its count and position, without searching.
    void setFindString(const QString &text);
    void find(const QString &text, bool backward);

    OmbrelLineEdit *lineEdit() const { return m_lineEdit; }
    SearchBox *searchBox() const { return m_searchBox; }
    int matchCount() const { return m_matchCount; }
    CodeBufferPosition start() const { return m_start; }

protected slots:
    void findNext();
    void findPrev();
    void textChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void step(bool backward);
    void addToHistory();
    void setStatus(int number);
    // The matches of the text and the current one's number, under the Search menu's options.
    int count(const QString &text) const;
    int number(const QString &text) const;
    void showNoMatch(const QString &text);

    OmbrelLineEdit *m_lineEdit;
    CodeEdit *m_edit;
    CodeBufferPosition m_start;
    int m_matchCount = 0;
    QString m_countedText; // the text m_matchCount counts
    bool m_stepped = false;
    int m_altState = 0;
    SearchBox *m_searchBox;
};
