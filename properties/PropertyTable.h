// The row format of the property tables of the project model and the build rules, and the one
// routine that turns a row into a property class.
#pragma once

#include "properties/PropertyClass.h"

#include <QString>
#include <QStringList>

namespace BuildPropertyTable {

using T = PropertyClass::Type;

// What a row adds beyond the common columns: the unit shown after an integer, the special
// value text (the file chooser's filter of a file property) and an integer range.
struct Extras {
    const char *suffix = nullptr;
    const char *special = nullptr;
    int minimum = 0;
    int maximum = 0;
};

// One property class: the member that keeps it, then save name, type, page, group, title,
// default, help, the choices of an enumeration and the extras. The default of an integer
// range is its decimal text.
template <class Owner>
struct Row {
    Row(PropertyClass *Owner::*member, const char *saveName, T type, const char *page, const char *group,
        const char *title, QString defaultValue, QString help, QStringList choices = QStringList(),
        Extras extras = Extras())
        : member(member), saveName(saveName), type(type), page(page), group(group), title(title),
          defaultValue(std::move(defaultValue)), help(std::move(help)), choices(std::move(choices)), extras(extras)
    {
    }

    PropertyClass *Owner::*member;
    const char *saveName;
    T type;
    const char *page;
    const char *group;
    const char *title;
    QString defaultValue;
    QString help;
    QStringList choices;
    Extras extras;
};

// A macro description: the member that keeps it, the macro name and its description.
template <class Owner, class Macro>
struct MacroRow {
    Macro *Owner::*member;
    const char *name;
    const char *description;
};

// Makes the class with the constructor that suits its type: the yes-or-no form for a Boolean,
// the choice form for an enumeration, the limits form for an integer range and the general
// form for every other type; then applies the extras.
PropertyClass *makePropertyClass(const char *saveName, T type, const char *page, const char *group,
                                 const char *title, const QString &defaultValue, const QString &help,
                                 const QStringList &choices, const Extras &extras);

template <class Owner>
PropertyClass *make(const Row<Owner> &row)
{
    return makePropertyClass(row.saveName, row.type, row.page, row.group, row.title, row.defaultValue,
                             row.help, row.choices, row.extras);
}

} // namespace BuildPropertyTable
