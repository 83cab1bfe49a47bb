/*
 * Turns tables of languages and syntax checkers into live objects and hands them to the editor's
 * registry. The tables hold factories, so building one creates no parser;
 * registerCodeEditLanguages calls the factories, keeps the results in function-local vectors and
 * registers raw pointers to them. Registration ends by installing the spell checker through the
 * global mySpell, which is set from here only while it is null.
 */
#include "ide/langs/CodeEditLanguages.h"

#include "ide/langs/CodeEditAssemblyParser.h"
#include "ide/langs/CodeEditBatchParser.h"
#include "ide/langs/CodeEditCParser.h"
#include "ide/langs/CodeEditDocGenParser.h"
#include "ide/langs/CodeEditForthParser.h"
#include "ide/langs/CodeEditJavaParser.h"
#include "ide/langs/CodeEditSVFParser.h"
#include "ide/langs/CodeEditVHDLParser.h"
#include "ide/langs/CodeEditXMLParser.h"
#include "ide/langs/CodeSyntaxXMLChecker.h"
#include "ide/editor/core/CodeEditRegistry.h"
#include "ide/langs/MySpell.h"
#include "foundation/QTxHost.h"

#include <vector>

namespace {

template <class P>
std::function<std::unique_ptr<CodeEditParser>()> maker()
{
    // Each call of the returned function makes a new parser, so two registrations share no carried
    // state.
    return [] { return std::unique_ptr<CodeEditParser>(std::make_unique<P>()); };
}

// Used for both the XML language and the XML checker, so an extension added here gets colouring
// and checking together.
QStringList xmlExtensions()
{
    return {QStringLiteral("xml"), QStringLiteral("xsl"), QStringLiteral("fo"),
            QStringLiteral("htm"), QStringLiteral("wzp"), QStringLiteral("wzs")};
}

} // namespace

QList<CodeEditLanguage> codeEditLanguages(const QString &assemblerExtension)
{
    QStringList assembly;
    // Lower-cased to match the other extensions: "ARM" gives arm, asm, s, inc.
    if (!assemblerExtension.isEmpty())
        assembly << assemblerExtension.toLower();
    assembly << QStringLiteral("asm") << QStringLiteral("s") << QStringLiteral("inc");
    // Order decides conflicts as well as the listing: assembly follows C/C++, so an
    // assemblerExtension of "h" would take that extension over.
    return {
        {QStringLiteral("&Java"), {QStringLiteral("java")}, maker<CodeEditJavaParser>()},
        {QStringLiteral("JavaScri&pt"), {QStringLiteral("js"), QStringLiteral("jse")}, maker<CodeEditJavaScriptParser>()},
        {QStringLiteral("&XML and HTML"), xmlExtensions(), maker<CodeEditXMLParser>()},
        {QStringLiteral("&VHDL"), {QStringLiteral("vhd"), QStringLiteral("vhdl"), QStringLiteral("bsd"), QStringLiteral("bsdl")},
         maker<CodeEditVHDLParser>()},
        {QStringLiteral("&C/C++"),
         {QStringLiteral("c"), QStringLiteral("cpp"), QStringLiteral("cxx"), QStringLiteral("cc"), QStringLiteral("h"),
          QStringLiteral("hpp"), QStringLiteral("hxx")},
         maker<CodeEditCParser>()},
        {QStringLiteral("XC"), {QStringLiteral("xc")}, maker<CodeEditXCParser>()},
        {QStringLiteral("&Forth"), {QStringLiteral("fth"), QStringLiteral("f"), QStringLiteral("fs")}, maker<CodeEditForthParser>()},
        {QStringLiteral("&Assembly Language"), assembly, maker<CodeEditAssemblyParser>()},
        {QStringLiteral("&Batch File"), {QStringLiteral("bat")}, maker<CodeEditBatchParser>()},
        {QStringLiteral("&DocGen"), {QStringLiteral("dg")}, maker<CodeEditDocGenParser>()},
    };
}

QList<CodeEditLanguage> codeEditTargetLanguages()
{
    return {
        {QStringLiteral("&SVF"), {QStringLiteral("svf")}, maker<CodeEditSVFParser>()},
        {QStringLiteral("STAP&L"), {QStringLiteral("stp"), QStringLiteral("stapl"), QStringLiteral("jam")},
         maker<CodeEditSTAPLParser>()},
    };
}

QList<CodeEditSyntaxCheckerEntry> codeEditSyntaxCheckers()
{
    return {{QStringLiteral("&XML"), xmlExtensions(),
             [] { return std::unique_ptr<CodeSyntaxChecker>(std::make_unique<CodeSyntaxXMLChecker>()); }}};
}

namespace {

// The registered objects: the registry owns nothing, so they are kept here until the end.
std::vector<std::unique_ptr<CodeEditParser>> &registeredParsers()
{
    // Growing the vector moves the unique_ptrs, not the parsers they own, so pointers already
    // registered stay valid. Nothing is erased, even when a later registration replaces an entry.
    static std::vector<std::unique_ptr<CodeEditParser>> objects;
    return objects;
}

std::vector<std::unique_ptr<CodeSyntaxChecker>> &registeredCheckers()
{
    static std::vector<std::unique_ptr<CodeSyntaxChecker>> objects;
    return objects;
}

} // namespace

void registerCodeEditLanguages(const QString &assemblerExtension, bool withTarget)
{
    QList<CodeEditLanguage> languages = codeEditLanguages(assemblerExtension);
    // Appended last, so the target languages would win any extension that both tables name.
    if (withTarget)
        languages += codeEditTargetLanguages();
    for (const CodeEditLanguage &language : languages) {
        // Stored before it is registered, because the registry gets only the raw pointer; back()
        // is the parser just added.
        registeredParsers().push_back(language.makeParser());
        CodeEditRegistry::registerParser(language.extensions, language.description, registeredParsers().back().get());
    }
    for (const CodeEditSyntaxCheckerEntry &entry : codeEditSyntaxCheckers()) {
        registeredCheckers().push_back(entry.makeChecker());
        CodeEditRegistry::registerSyntaxChecker(entry.extensions, entry.description, registeredCheckers().back().get());
    }
    installCodeEditSpellChecker(QTx::rootDirectory());
}

bool installCodeEditSpellChecker(const QString &installationRoot)
{
    // Loaded once for the run; whether comments are checked is the setting's, read as the
    // parsers colour each line.
    static std::unique_ptr<MySpell> spell;
    // A load that gives null is tried again on the next call; after a successful one,
    // installationRoot is no longer looked at.
    if (!spell)
        spell = MySpell::createDefault(installationRoot);
    // A checker that is already installed is kept. mySpell only borrows the object, which the
    // static above owns.
    if (spell && !mySpell)
        mySpell = spell.get();
    // Also true when the checker in place came from elsewhere and none was loaded here.
    return mySpell != nullptr;
}
