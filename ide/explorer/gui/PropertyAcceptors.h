// Input widgets bound to one property value. The acceptors show the value when made and write
// it only on accept() (the options dialog's OK); the live widgets write a setting on every
// change and follow it when it changes elsewhere.
#pragma once

#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTextEdit>

class EnvironmentPropertyValue;

class IntegerSpinBoxPropertyAcceptor : public QSpinBox, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    // Values are shown and taken in decimal whatever the base (16 for IntegerHex classes).
    IntegerSpinBoxPropertyAcceptor(QWidget *parent, PropertyValue *value, int base = 10);
    void accept() override;
    int base() const { return m_base; }

private:
    int m_base;
};

class StringComboBoxPropertyAcceptor : public OmbrelComboBox, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    StringComboBoxPropertyAcceptor(QWidget *parent, PropertyValue *value);
    void accept() override;
};

class StringLineEditPropertyAcceptor : public OmbrelLineEdit, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    StringLineEditPropertyAcceptor(QWidget *parent, PropertyValue *value);
    void accept() override;
};

class StringListEditPropertyAcceptor : public QTextEdit, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    StringListEditPropertyAcceptor(QWidget *parent, PropertyValue *value);
    // The lines, empty ones dropped.
    void accept() override;
};

class BooleanCheckBoxPropertyAcceptor : public QCheckBox, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    BooleanCheckBoxPropertyAcceptor(QWidget *parent, PropertyValue *value, const QString &text = QString());
    void accept() override;
};

// A check box bound live to a Boolean setting.
class PropertyCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    PropertyCheckBox(EnvironmentPropertyValue *setting, const QString &text, QWidget *parent);

protected slots:
    void stateChanged(int state);
    void propertyChanged();

private:
    EnvironmentPropertyValue *m_setting;
};

// An editable combo box whose entries are a setting's history list.
class PropertyHistoryComboBox : public OmbrelComboBox
{
    Q_OBJECT
public:
    PropertyHistoryComboBox(EnvironmentPropertyValue *setting, QWidget *parent, bool keepEmpty, const char *name = nullptr);
    // The current text to the front of the history (at most 10 entries).
    void addCurrentToHistory();
    QSize sizeHint() const override;

protected slots:
    void propertyChanged();

private:
    EnvironmentPropertyValue *m_setting;
    bool m_keepEmpty;
};
