/*
 * Keeps an editable combo box in step with a history setting: the setting is changed first and the
 * list is then rebuilt from it.
 */
#include "ide/langs/gui/FindHistoryComboBox.h"

#include "properties/EnvironmentSettings.h"

#include <QLineEdit>

FindHistoryComboBox::FindHistoryComboBox(PropertyValue *history, QWidget *parent, const char *name)
    : QComboBox(parent), m_history(history)
{
    setObjectName(QString::fromLatin1(name));
    setEditable(true);
    // Without this, Return would insert the typed text into the list directly, bypassing the
    // setting.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(false);
    reload();
}

void FindHistoryComboBox::reload()
{
    // Read before clear, which also empties the edit field.
    const QString text = currentText();
    blockSignals(true);
    clear();
    if (m_history)
        addItems(m_history->toStringList(false));
    blockSignals(false);
    // The text the user typed stays; without one the newest history entry shows.
    if (!text.isEmpty())
        setEditText(text);
}

void FindHistoryComboBox::addCurrentToHistory()
{
    const QString text = currentText();
    if (text.isEmpty() || !m_history)
        return;
    EnvironmentSettings::addToHistoryStringList(m_history, text, false);
    reload();
}
