// The list of the IDE's commands with their keys and descriptions, and a report of all
// commands in the form of the GUI definition's message scheme, copied to the clipboard.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

class OmbrelAction;
class OmbrelListView;

class KeyboardMapDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // The commands are the registry's children (the global command table without one).
    explicit KeyboardMapDialog(QWidget *parent = nullptr, QObject *registry = nullptr);

    OmbrelListView *listView() const { return m_list; }

    // The registry's commands that are listed, in child order: every OmbrelAction whose name
    // is not "unnamed" or whose status tip is not empty.
    static QList<OmbrelAction *> listedCommands(const QObject *registry);
    // One <item name="..."> with <menu>, <text> and <tip> per listed command; no keys and no
    // enclosing element.
    static QString report(const QObject *registry);

public slots:
    // Puts the report on the clipboard.
    void generateReport();

private:
    QObject *m_registry;
    OmbrelListView *m_list;
};
