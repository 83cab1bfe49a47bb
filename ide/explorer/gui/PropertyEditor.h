// The small modal dialogs that edit one property value when in-place editing is not enough:
// the base (which only carries a text), and the string, integer, choice, path-list and
// floating-point format editors.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QStringList>

class OmbrelComboBox;
class OmbrelLineEdit;
class PropertyValue;
class QGridLayout;
class QPlainTextEdit;
class QSpinBox;

class PropertyEditor : public OmbrelDialog
{
    Q_OBJECT

public:
    // Modal, no caption text, a title bar and a dialog border.
    PropertyEditor(PropertyValue *value, QWidget *parent, const char *name);
    ~PropertyEditor() override;

    virtual void setText(const QString &text) { m_text = text; }
    virtual QString text() const { return m_text; }
    PropertyValue *value() const { return m_value; }

protected:
    // Creates the editing widget and its label in the grid from the row on; nothing here.
    virtual void createEditingWidget(QGridLayout *grid, int row);
    // The header "Set <short description>", the element and configuration rows of a project
    // value, the editing row, OK and Cancel, and the long description. Needs a value.
    void createStandardLayout();
    QString label() const;

private:
    PropertyValue *m_value;
    QString m_text;
};

class StringEditor : public PropertyEditor
{
    Q_OBJECT
public:
    StringEditor(PropertyValue *value, QWidget *parent, const char *name = nullptr);
    void setText(const QString &text) override;
    QString text() const override;
    OmbrelLineEdit *lineEdit() const { return m_edit; }

protected:
    void createEditingWidget(QGridLayout *grid, int row) override;

private:
    OmbrelLineEdit *m_edit = nullptr;
};

class IntegerEditor : public PropertyEditor
{
    Q_OBJECT
public:
    IntegerEditor(PropertyValue *value, QWidget *parent, const char *name = nullptr);
    // The text read as a decimal integer, 0 when it is none, kept within the range.
    void setText(const QString &text) override;
    QString text() const override;
    QSpinBox *spinBox() const { return m_spin; }

protected:
    void createEditingWidget(QGridLayout *grid, int row) override;

private:
    QSpinBox *m_spin = nullptr;
};

class EnumerationEditor : public PropertyEditor
{
    Q_OBJECT
public:
    EnumerationEditor(PropertyValue *value, QWidget *parent, const char *name = nullptr);
    // Selects the entry equal to the text; none matching leaves the current one.
    void setText(const QString &text) override;
    QString text() const override;
    OmbrelComboBox *comboBox() const { return m_combo; }

protected:
    void createEditingWidget(QGridLayout *grid, int row) override;

private:
    OmbrelComboBox *m_combo = nullptr;
};

// The path list editor of a string-list value: one entry per line.
class PathListEdit : public QWidget
{
    Q_OBJECT
public:
    explicit PathListEdit(QWidget *parent = nullptr);
    void setPathList(const QStringList &list);
    // The lines, empty ones dropped.
    QStringList pathList() const;
    QPlainTextEdit *editor() const { return m_edit; }

private:
    QPlainTextEdit *m_edit;
};

class PropertyPathEditDialog : public PropertyEditor
{
    Q_OBJECT
public:
    PropertyPathEditDialog(PropertyValue *value, QWidget *parent, const char *name = nullptr);
    PathListEdit *pathListEdit() const { return m_paths; }

protected:
    void createEditingWidget(QGridLayout *grid, int row) override;

private:
    PathListEdit *m_paths = nullptr;
};

// The printf directive of the floating-point display: format and precision chosen from lists.
class FloatingPointFormatEditor : public PropertyEditor
{
    Q_OBJECT
public:
    FloatingPointFormatEditor(PropertyValue *value = nullptr, QWidget *parent = nullptr, const char *name = nullptr);
    void setText(const QString &text) override;
    QString text() const override;
    OmbrelComboBox *formatCombo() const { return m_format; }
    OmbrelComboBox *precisionCombo() const { return m_precision; }

private:
    OmbrelComboBox *m_format;
    OmbrelComboBox *m_precision;
};
