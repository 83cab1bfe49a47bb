/*
 * Turns one row of a property table into a newly allocated PropertyClass, choosing the constructor
 * by type and then adding the suffix and special value text. Nothing here keeps the object, so the
 * caller takes it over.
 */
#include "properties/PropertyTable.h"

namespace BuildPropertyTable {

PropertyClass *makePropertyClass(const char *saveName, T type, const char *page, const char *group,
                                 const char *title, const QString &defaultValue, const QString &help,
                                 const QStringList &choices, const Extras &extras)
{
    const QString name = QString::fromLatin1(saveName);
    const QString pageText = QString::fromLatin1(page);
    const QString groupText = QString::fromLatin1(group);
    const QString titleText = QString::fromUtf8(title);
    PropertyClass *made = nullptr;
    switch (type) {
    case T::Boolean:
        // Exactly "Yes" gives true; other text, such as "yes" or a null default, gives "No".
        made = new PropertyClass(name, pageText, groupText, titleText, help, defaultValue == u"Yes");
        break;
    case T::Enumeration:
        made = new PropertyClass(name, type, choices, pageText, groupText, titleText, help, defaultValue);
        break;
    case T::IntegerRange:
        // The row holds the default as text while the limits form takes a number: "16" becomes 16,
        // and text that toInt cannot read becomes 0.
        made = new PropertyClass(name, type, extras.minimum, extras.maximum, pageText, groupText, titleText,
                                 help, defaultValue.toInt());
        break;
    default:
        // A hexadecimal number with limits takes the limits form too.
        if (type == T::IntegerHex && extras.maximum != 0)
            made = new PropertyClass(name, type, extras.minimum, extras.maximum, pageText, groupText, titleText,
                                     help, defaultValue.toInt());
        else
            made = new PropertyClass(name, type, pageText, groupText, titleText, help, defaultValue);
        break;
    }
    // A null pointer leaves the text as the constructor set it, whereas "" would replace the null
    // text by an empty one.
    if (extras.suffix)
        made->setSuffix(QString::fromLatin1(extras.suffix));
    if (extras.special)
        made->setSpecialValueText(QString::fromLatin1(extras.special));
    return made;
}

} // namespace BuildPropertyTable
