// Forth word lists, the search order and the functions that make dictionary entries.
#pragma once

#include "forth/ForthCode.h"

#include <QMap>
#include <QString>
#include <QStringList>

class WordList
{
public:
    // Takes the next word-list id of the context; -49 "search order overflow" when the
    // context's table of word lists is full.
    WordList(FSContext *context, PCFA *owner);
    // A private list (the locals of a definition): it takes no id (-1) and no slot of the table.
    WordList() : owner(nullptr), id(-1) {}

    QString getName() const;
    PCFA *find(const QString &name) const
    {
        auto it = words.constFind(name);
        return it == words.constEnd() ? nullptr : it.value();
    }
    // Enters a definition, replacing an entry of the same name with a redefinition warning;
    // a nameless definition is not entered.
    void add(FSContext *context, PCFA *definition);

    // The search order from the top down; null when no list holds the name.
    static PCFA *findWord(FSContext *context, const QString &name);
    static void pushWordList(FSContext *context, WordList *list); // -49 when 8 are in the order
    static void popWordList(FSContext *context);                  // -50 when the order is empty

    PCFA *owner;
    int id;
    QMap<QString, PCFA *> words;
};

// A built-in word: a named entry whose code list is the one primitive, entered into current.
PCFA *addDictionary(FSContext *context, pcode *primitive, const char *name, unsigned flags);
// Enters an existing definition into current.
void addDictionary(FSContext *context, PCFA *definition);
// A constant: executing it pushes a copy of the cell.
PCFA *newConstant(FSContext *context, const QString &name, const X &value);
// A local of the definition being built, entered into the context's locals list.
PCFA *createTemp(FSContext *context, const QString &name);
// The names of the word list at the top of the search order, ascending.
QStringList forthWords(FSContext *context);
