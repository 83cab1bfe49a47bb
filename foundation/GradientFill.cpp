#include "foundation/GradientFill.h"

#include <QHash>

namespace {

// The user names of fills 1..25, in number order.
constexpr const char *userNames[] = {
    "Red",        "Orange",      "Peach",       "Yellow",      "Green",
    "Teal",       "Olive",       "Blue",        "Purple",      "Maroon",
    "Steel",      "Dark Steel",  "Gray",        "Dark Gray",   "Charcoal",
    "Dark Red",   "Dark Orange", "Dark Peach",  "Dark Yellow", "Dark Green",
    "Dark Teal",  "Dark Olive",  "Dark Blue",   "Dark Purple", "Dark Maroon",
};

struct NameTable
{
    QStringList names;
    QHash<QString, int> numbers;
    NameTable()
    {
        int number = GradientFill::FillRed;
        for (const char *name : userNames) {
            names.append(QString::fromLatin1(name));
            numbers.insert(names.last(), number++);
        }
    }
};

// Built on the first use by any of the three functions, so a name decodes even when nothing
// has asked for the list yet.
const NameTable &nameTable()
{
    static const NameTable table;
    return table;
}

} // namespace

QStringList GradientFill::userGradientList()
{
    return nameTable().names;
}

QStringList GradientFill::bookmarkGradientList()
{
    QStringList names = userGradientList();
    for (const char *grey : {"Steel", "Dark Steel", "Gray", "Dark Gray", "Charcoal"})
        names.removeOne(QString::fromLatin1(grey));
    return names;
}

int GradientFill::decodeGradient(const QString &name)
{
    return nameTable().numbers.value(name, 0);
}
