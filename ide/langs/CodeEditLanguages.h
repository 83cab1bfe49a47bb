// The languages that the IDE's main windows register with the code editor, in their order:
// the menu description (with its accelerator mark), the file extensions (lower case, without
// the dot) and a maker of the parser. The registry gives an extension registered twice to the
// later entry.
#pragma once

#include "ide/editor/core/CodeEditParser.h"
#include "ide/editor/core/CodeSyntaxChecker.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct CodeEditLanguage
{
    QString description;
    QStringList extensions;
    std::function<std::unique_ptr<CodeEditParser>()> makeParser;
};

struct CodeEditSyntaxCheckerEntry
{
    QString description;
    QStringList extensions;
    std::function<std::unique_ptr<CodeSyntaxChecker>()> makeChecker;
};

// The IDE main window's languages; assemblerExtension is the target's own extension for
// assembly sources ("arm" here), listed before "asm", "s" and "inc" unless empty.
QList<CodeEditLanguage> codeEditLanguages(const QString &assemblerExtension = QStringLiteral("arm"));
// The target-side main window's languages, registered after those: SVF and STAPL.
QList<CodeEditLanguage> codeEditTargetLanguages();
// The syntax checkers: XML, registered between VHDL and C/C++.
QList<CodeEditSyntaxCheckerEntry> codeEditSyntaxCheckers();

// Registers with the editor's registry a parser for each language of codeEditLanguages (and of
// codeEditTargetLanguages when withTarget) and the syntax checkers, in the tables' order. The
// objects live until the process ends; calling it again registers fresh objects, which replace
// the earlier ones under every key.
// It also installs the spell checker of comments (installCodeEditSpellChecker).
void registerCodeEditLanguages(const QString &assemblerExtension = QStringLiteral("arm"), bool withTarget = false);

// Makes the Hunspell checker of the installation (or the distribution's US English dictionary,
// MySpell::createDefault) the one the parsers ask, once for the run, unless one is installed
// already. False when there is no dictionary: comments are then never marked.
bool installCodeEditSpellChecker(const QString &installationRoot);
