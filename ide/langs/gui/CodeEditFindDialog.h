// The modal Find and Replace dialog of one code editor. It does not search: it keeps the find
// and replacement strings at the heads of their histories and the options in the environment
// settings, hands them to the editor's find record, and tells the editor what to do through
// its signals.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

class CodeEdit;
class FindHistoryComboBox;
class QCheckBox;
class QPushButton;

class CodeEditFindDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    CodeEditFindDialog(CodeEdit *edit, bool replaceMode, QWidget *parent = nullptr, const char *name = nullptr,
                       bool modal = true, Qt::WindowFlags flags = Qt::WindowFlags());

    void focusFindCombo();
    // True when "Replace in selection" exists and is ticked.
    bool useSelection() const;
    QString findString() const;
    QString replaceString() const;
    bool matchCase() const;
    bool matchWholeWord() const;
    bool useRegExp() const;
    void updateTitle();
    void toggleExtension() override;

    // The widgets, for the editor's tests and the pictures.
    QPushButton *findNextButton() const { return m_findNextButton; }
    QPushButton *findPrevButton() const { return m_findPrevButton; }
    QPushButton *replaceButton() const { return m_replaceButton; }
    QPushButton *replaceAllButton() const { return m_replaceAllButton; }
    QPushButton *markAllButton() const { return m_markAllButton; }
    FindHistoryComboBox *findCombo() const { return m_findCombo; }
    FindHistoryComboBox *replaceCombo() const { return m_replaceCombo; }
    QCheckBox *inSelectionBox() const { return m_inSelection; }

signals:
    void findNext();
    void findPrev();
    void replace();
    void replaceAll();
    void markAll();

public slots:
    void update();
    void searchStringChanged(const QString &text);
    void updateButtons();

protected slots:
    void findNextClicked();
    void findPrevClicked();
    void replaceClicked();
    void replaceAllClicked();
    void markAllClicked();
    void modeChanged();
    void appendHistory();

private:
    void refresh();
    // The histories' heads and the three options into the editor's find record.
    void publishFindSettings();

    QPushButton *m_findNextButton = nullptr;
    QPushButton *m_findPrevButton = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QPushButton *m_markAllButton = nullptr;
    FindHistoryComboBox *m_findCombo = nullptr;
    FindHistoryComboBox *m_replaceCombo = nullptr;
    QCheckBox *m_inSelection = nullptr;
    CodeEdit *m_edit;
    QCheckBox *m_options[3] = {nullptr, nullptr, nullptr};
};
