// The process-wide tables of colouring parsers and syntax checkers, keyed by file extension
// and by the description shown in the syntax-highlighting menu. The registering code (the main
// window, or the language support on its behalf) creates the objects and keeps them for the
// rest of the process; the tables own nothing. Lookup by extension lowers the given extension
// only: keys are compared as stored.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class CodeEditParser;
class CodeSyntaxChecker;

namespace CodeEditRegistry {

void registerParser(const QStringList &extensions, const QString &description, CodeEditParser *parser);
CodeEditParser *parserForExtension(const QString &extension);
CodeEditParser *parserForDescription(const QString &description);
// Ascending by UTF-16 code units ("&C/C++" before "JavaScri&pt" before "XC").
QStringList registeredParserDescriptions();

void registerSyntaxChecker(const QStringList &extensions, const QString &description, CodeSyntaxChecker *checker);
CodeSyntaxChecker *syntaxCheckerForExtension(const QString &extension);
CodeSyntaxChecker *syntaxCheckerForDescription(const QString &description);
QStringList registeredSyntaxCheckerDescriptions();

// Empties all four tables without deleting anything (tests; the end of the process).
void clear();

} // namespace CodeEditRegistry
