// The hex editor's find, go-to and paste-format dialogs.
#pragma once

#include <QDialog>
#include <QStringList>

class BinaryEdit;
class OmbrelComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SpinBox;

// One input field serves both modes; the radio buttons decide how search reads it and which
// validator guards it.
class BinaryEditFindDialog : public QDialog
{
    Q_OBJECT

public:
    BinaryEditFindDialog(BinaryEdit *editor, const char *name);
    QLineEdit *lineEdit() const { return m_text; }
    QRadioButton *textButton() const { return m_textSearch; }
    QRadioButton *hexButton() const { return m_hexSearch; }
    QLabel *label() const { return m_label; }

    // Runs the search the line edit asks for; the dialog stays open.
    void search();

protected slots:
    void findNext();
    void upDateSearchType();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Puts up an input warning for this dialog; search returns right after it without searching.
    void warn(const QString &text);

    // Also passed to QDialog as the parent, so the dialog is destroyed with the editor at the
    // latest.
    BinaryEdit *m_editor;
    QLineEdit *m_text = nullptr;
    QLabel *m_label = nullptr;
    QRadioButton *m_textSearch = nullptr;
    QRadioButton *m_hexSearch = nullptr;
    bool m_keepOpen = false;
};

// One spin box serves both modes, so its value means an address or a line only together with the
// checked radio button.
class BinaryEditGotoDialog : public QDialog
{
    Q_OBJECT

public:
    BinaryEditGotoDialog(BinaryEdit *editor, const char *name, unsigned largestAddress, unsigned largestLine);
    SpinBox *spinBox() const { return m_spin; }
    QRadioButton *addressButton() const { return m_addresses; }
    QRadioButton *lineButton() const { return m_lines; }

public slots:
    void gotoValue();
    void upDateSearchType();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    BinaryEdit *m_editor;
    SpinBox *m_spin = nullptr;
    QRadioButton *m_addresses = nullptr;
    QRadioButton *m_lines = nullptr;
    // Both limits are kept as full unsigned values and capped at INT_MAX only when handed to the
    // spin box.
    unsigned m_largestAddress;
    unsigned m_largestLine;
};

class BinaryEditPasteDialog : public QDialog
{
    Q_OBJECT

public:
    BinaryEditPasteDialog(QWidget *parent, const char *name, const QStringList &formats, QString *result);
    OmbrelComboBox *comboBox() const { return m_combo; }
    // Shows the dialog; true with the chosen format when the user took one.
    static bool choose(QWidget *parent, const QStringList &formats, QString &result);

protected slots:
    void selectedType();

private:
    // Owned by the caller and must outlive the dialog; null means the choice is not stored.
    QString *m_result;
    OmbrelComboBox *m_combo = nullptr;
};
