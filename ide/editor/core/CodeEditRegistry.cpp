/*
 * Keeps one lookup table set for colouring parsers and one for syntax checkers, each searched by
 * file extension or by description. Registration fills them, and a lookup with an unknown key
 * gives null. They hold plain pointers and delete nothing, so a registered object must live as
 * long as its entries are used.
 */
#include "ide/editor/core/CodeEditRegistry.h"

namespace {

template<typename T>
struct Tables {
    QMap<QString, T *> extensions;
    QMap<QString, T *> descriptions;

    void add(const QStringList &keys, const QString &description, T *object)
    {
        // A key registered again replaces the earlier object. Lookup lower-cases the extension but
        // this does not, so keys must be given in lower case.
        for (const QString &key : keys)
            extensions.insert(key, object);
        descriptions.insert(description, object);
    }
    T *byExtension(const QString &extension) const { return extensions.value(extension.toLower(), nullptr); }
    T *byDescription(const QString &description) const { return descriptions.value(description, nullptr); }
};

Tables<CodeEditParser> &parsers()
{
    // Created on first use, so registration also works during static initialisation.
    static Tables<CodeEditParser> tables;
    return tables;
}

Tables<CodeSyntaxChecker> &checkers()
{
    static Tables<CodeSyntaxChecker> tables;
    return tables;
}

} // namespace

namespace CodeEditRegistry {

void registerParser(const QStringList &extensions, const QString &description, CodeEditParser *parser)
{
    parsers().add(extensions, description, parser);
}

CodeEditParser *parserForExtension(const QString &extension)
{
    return parsers().byExtension(extension);
}

CodeEditParser *parserForDescription(const QString &description)
{
    return parsers().byDescription(description);
}

QStringList registeredParserDescriptions()
{
    return parsers().descriptions.keys();
}

void registerSyntaxChecker(const QStringList &extensions, const QString &description, CodeSyntaxChecker *checker)
{
    checkers().add(extensions, description, checker);
}

CodeSyntaxChecker *syntaxCheckerForExtension(const QString &extension)
{
    return checkers().byExtension(extension);
}

CodeSyntaxChecker *syntaxCheckerForDescription(const QString &description)
{
    return checkers().byDescription(description);
}

QStringList registeredSyntaxCheckerDescriptions()
{
    return checkers().descriptions.keys();
}

// Empties the tables but leaves the registered objects alive.
void clear()
{
    parsers() = {};
    checkers() = {};
}

} // namespace CodeEditRegistry
