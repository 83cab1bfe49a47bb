// What a registers window keeps from one debug session to the next and in the session file:
// the groups shown and, by node path ("group/register/field"), the rows that are open, those
// shown in a radix other than hexadecimal and the registers hidden by the filter.
#pragma once

#include <QStringList>

class QDomDocument;
class QDomElement;

struct RegisterSessionState
{
    QStringList openNodes;
    QStringList visibleGroups;
    QStringList binaryNodes;
    QStringList octalNodes;
    QStringList decimalNodes;
    QStringList unsignedNodes;
    QStringList asciiNodes;
    QStringList hiddenNodes;
    // Set by a session reset and cleared by a load that found state and by every start: while
    // set, the group defaults join visibleGroups and openNodes.
    bool sessionReset = false;

    // Empties the lists that are taken from the rows (all but visibleGroups).
    void clearRowLists();
    // The list of a radix code (1, 2, 8, 10, 11); null for 16 and unknown codes.
    QStringList *radixList(unsigned radix);
    // The radix lists in the order they are applied: decimal, unsigned, octal, binary, ascii.
    struct RadixPaths
    {
        unsigned radix;
        const QStringList *paths;
    };
    QList<RadixPaths> radixLists() const;

    // A "RegisterWindow" element with the eight lists joined by ";", appended to parent.
    void save(QDomDocument &document, QDomElement &parent) const;
    // Replaces the lists from the parent's first "RegisterWindow" child (split at ";", empty
    // parts dropped; a missing attribute gives an empty list) and clears sessionReset; false,
    // changing nothing, when there is none.
    bool load(const QDomElement &parent);

    // A node path split into its levels (empty parts dropped).
    static QStringList splitPath(const QString &path);
};
