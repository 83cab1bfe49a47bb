// The windows that put the difference display to use: the "File Comparison" document (two file
// names above a comparison of the two files), the modal "File Difference" dialog (two texts
// given by the caller) and the "File Merge" dialog.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class DiffDisplayWidget;
class FileSelectorComboBox;

class DiffDocument : public QWidget
{
    Q_OBJECT

public:
    DiffDocument(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    DiffDisplayWidget *display() const { return m_display; }
    FileSelectorComboBox *firstSelector() const { return m_first; }
    FileSelectorComboBox *secondSelector() const { return m_second; }

    // A text file split at every line feed (a final line feed gives a last, empty line);
    // false when it does not open.
    static bool readLines(const QString &file, QStringList &lines);

public slots:
    void setLeftFileName(const QString &name);
    void setRightFileName(const QString &name);
    void refresh() { recompare(); }
    // Compares the two named files; nothing happens while a name is empty or a file does not
    // open (the previous comparison stays).
    void recompare();
    void nextDifference();
    void prevDifference();
    void viewSideBySide();
    void viewAboveAndBelow();
    void swapFiles();

signals:
    void note(const QString &text);
    void message(const QString &text);

private slots:
    void focusLeftEdit();
    void focusRightEdit();

private:
    DiffDisplayWidget *m_display = nullptr;
    FileSelectorComboBox *m_first = nullptr;
    FileSelectorComboBox *m_second = nullptr;
};

class DiffDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    DiffDialog(QWidget *parent, const QString &leftTitle, const QString &rightTitle, const QStringList &left,
               const QStringList &right, const QString &header);
    DiffDisplayWidget *display() const { return m_display; }

private:
    DiffDisplayWidget *m_display = nullptr;
};

// Merges two texts: OK writes the merged lines into the caller's list, Cancel leaves it.
class MergeDialog : public QDialog
{
    Q_OBJECT

public:
    MergeDialog(QWidget *parent, const QString &leftTitle, const QString &rightTitle, const QStringList &left,
                const QStringList &right, QStringList &merged);
    DiffDisplayWidget *display() const { return m_display; }

    void accept() override;

private:
    DiffDisplayWidget *m_display = nullptr;
    QStringList &m_result;
};
