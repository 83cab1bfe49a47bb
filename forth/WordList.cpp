/*
 * Keeps the dictionary: a new definition goes into a list of the context, and a lookup walks the
 * context's search order. The functions here that make entries all end in WordList::add, which
 * sets the entry's vocabulary, reports a name that is being replaced and stores the pointer.
 * Built-in words and constants go into the current list, locals into a list of their own that
 * hangs on the context while a definition is being built.
 */
#include "forth/WordList.h"

#include "forth/ForthElements.h"

WordList::WordList(FSContext *context, PCFA *listOwner) : owner(listOwner), id(-1)
{
    // Checked before the count goes up, so a refused list leaves the table as it was. The id is
    // also the slot: the third list gets id 2 and wordLists[2].
    if (context->wordListCount >= FSContext::maxWordLists)
        throw ForthException(-49);
    id = int(context->wordListCount++);
    context->wordLists[std::size_t(id)] = this;
}

QString WordList::getName() const
{
    return owner ? owner->name : QStringLiteral("ANON-WORDLIST");
}

void WordList::add(FSContext *context, PCFA *definition)
{
    const QString &name = definition->name;
    if (name.isEmpty())
        return;
    // Looked up before the insert below, which overwrites the value under the same name.
    PCFA *old = find(name);
    definition->vocabulary = owner;
    // With no message sink the replacement still happens, silently.
    if (old && context->messages) {
        if (!old->where.file.isEmpty()) {
            // The old entry was read from a file: the report points at both definitions.
            context->messages->message(definition->where, QStringLiteral("redefining ") + name
                                                              + QStringLiteral(" in vocabulary ") + getName());
            context->messages->message(old->where, name + QStringLiteral(" previously defined here"));
        } else {
            context->messages->message(definition->where, QStringLiteral("redefining built-in ") + name
                                                              + QStringLiteral(" in vocabulary ") + getName());
        }
    }
    words.insert(name, definition);
}

PCFA *WordList::findWord(FSContext *context, const QString &name)
{
    // The list pushed last is searched first: after pushing A and then B, a name held by both
    // gives B's entry.
    for (int i = context->orderDepth - 1; i >= 0; --i) {
        if (PCFA *found = context->order[std::size_t(i)]->find(name))
            return found;
    }
    return nullptr;
}

void WordList::pushWordList(FSContext *context, WordList *list)
{
    if (context->orderDepth >= FSContext::maxOrder)
        throw ForthException(-49);
    context->order[std::size_t(context->orderDepth++)] = list;
}

void WordList::popWordList(FSContext *context)
{
    if (context->orderDepth <= 0)
        throw ForthException(-50);
    --context->orderDepth;
}

PCFA *addDictionary(FSContext *context, pcode *primitive, const char *name, unsigned flags)
{
    PColonChild *entry = context->make<PColonChild>();
    entry->name = QString::fromLatin1(name);
    primitive->name = entry->name;
    entry->flags = int(flags);
    // Code goes in before close(), since a closed definition refuses more with -270.
    entry->addPcode(primitive);
    entry->close();
    entry->primitive = primitive;
    context->current->add(context, entry);
    return entry;
}

void addDictionary(FSContext *context, PCFA *definition)
{
    context->current->add(context, definition);
}

PCFA *newConstant(FSContext *context, const QString &name, const X &value)
{
    PPrivateCFA *constant = context->make<PPrivateCFA>();
    constant->name = name;
    constant->addPcode(context->make<PLiteralChild>(value));
    constant->close();
    context->current->add(context, constant);
    return constant;
}

PCFA *createTemp(FSContext *context, const QString &name)
{
    // Needs a definition under construction, which hands out the local's number, the first being
    // 0.
    PCFA *owner = context->definition;
    PLocalChild *local = context->make<PLocalChild>();
    local->name = name;
    local->localNumber = owner->nextLocal();
    PPrivateCFA *store = context->make<PPrivateCFA>();
    store->name = name;
    store->addPcode(context->make<PLocalStore>(local));
    store->close();
    // The storing entry is reached only through this link; it enters no word list.
    local->toMethod = store;
    if (!context->locals) {
        // The locals of one definition are a private list: it takes no word-list id, so
        // definitions with locals never fill the context's table of lists.
        context->locals = context->make<WordList>();
    }
    context->locals->add(context, local);
    return local;
}

QStringList forthWords(FSContext *context)
{
    // An empty order would otherwise index slot -1.
    if (context->orderDepth <= 0)
        return QStringList();
    return context->order[std::size_t(context->orderDepth - 1)]->words.keys();
}
