/*
 * Parses the text held in memory under the file's name and reports the first error that has a
 * place in a file. The argument words are rebuilt first, then an index and a unit are made, the
 * diagnostics read, and both released before returning. A verdict returned early keeps ran false,
 * which tells "not checked" apart from "checked and wrong".
 */
#include "ide/editor/clang/ClangSyntaxCheck.h"

#include "ide/editor/clang/Clang.h"

#include <QFileInfo>

#include <vector>

bool clangChecksSyntaxOf(const QString &fileName)
{
    static const QStringList suffixes{QStringLiteral("c"),   QStringLiteral("h"),   QStringLiteral("cpp"),
                                      QStringLiteral("cc"),  QStringLiteral("cxx"), QStringLiteral("hpp"),
                                      QStringLiteral("hxx"), QStringLiteral("hh")};
    // Only the last suffix counts, in any case: "a.test.CPP" gives "cpp" and is accepted, while a
    // name without a suffix is not.
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

ClangSyntaxVerdict clangSyntaxCheck(const QString &fileName, const QStringList &arguments, const QByteArray &text)
{
    ClangSyntaxVerdict verdict;
    Clang &clang = theClang();
    if (!clang.loaded())
        return verdict;
    const QByteArray file = fileName.toLocal8Bit();
    std::vector<QByteArray> words;
    bool resourceDirectory = false;
    for (const QString &a : arguments) {
        // The source word becomes the very name given to the unsaved file below; that match makes
        // clang read the text passed in and not the file on disk.
        words.push_back(a.startsWith(QLatin1Char('-')) ? a.toLocal8Bit() : file);
        resourceDirectory = resourceDirectory || a.startsWith(QLatin1String("-resource-dir"));
    }
    if (arguments.isEmpty())
        words.push_back(file);
    // A header is checked as the language of its suffix.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // "-x" affects only the inputs after it, so the pair goes in front of the file word.
    if (suffix == u"h")
        words.insert(words.begin(), {QByteArray("-x"), QByteArray("c")});
    else if (suffix == u"hpp" || suffix == u"hxx" || suffix == u"hh")
        words.insert(words.begin(), {QByteArray("-x"), QByteArray("c++")});
    words.push_back(QByteArray("-fsyntax-only"));
    if (const QString r = Clang::resourceDirectoryArgument(); !r.isEmpty() && !resourceDirectory)
        words.push_back(r.toLocal8Bit());
    // These pointers lead into the byte arrays of words, so words must not change from here until
    // the parse is done.
    std::vector<const char *> argv;
    for (const QByteArray &w : words)
        argv.push_back(w.constData());

    CXIndex index = clang.createIndex(0, 0);
    if (!index)
        return verdict;
    CXUnsavedFile unsaved{file.constData(), text.constData(), static_cast<unsigned long>(text.size())};
    // The source name is null because the file already stands among the arguments.
    CXTranslationUnit unit = clang.parseTranslationUnit(index, nullptr, argv.data(), int(argv.size()), &unsaved, 1,
                                                        CXTranslationUnit_None);
    if (!unit) {
        clang.disposeIndex(index);
        return verdict;
    }
    verdict.ran = true;
    verdict.ok = true;
    const unsigned count = clang.getNumDiagnostics(unit);
    // The first error clears ok, which also ends the loop; warnings and notes leave it set.
    for (unsigned i = 0; i < count && verdict.ok; ++i) {
        CXDiagnostic d = clang.getDiagnostic(unit, i);
        if (!d)
            continue;
        CXFile where = nullptr;
        unsigned line = 0, column = 0, offset = 0;
        clang.getInstantiationLocation(clang.getDiagnosticLocation(d), &where, &line, &column, &offset);
        // An error in no file is about the arguments (a compiler option clang does not know),
        // not about the text.
        if (where && clang.getDiagnosticSeverity(d) >= CXDiagnostic_Error) {
            verdict.ok = false;
            verdict.message = clang.takeString(clang.getDiagnosticSpelling(d));
            const QString whereName = clang.takeString(clang.getFileName(where));
            if (!whereName.isEmpty() && QFileInfo(whereName) != QFileInfo(fileName)) {
                // In an included file: named in the message, placed at the file's first line.
                verdict.message = QStringLiteral("%1:%2:%3: %4").arg(whereName).arg(line).arg(column).arg(verdict.message);
                // Reset only after the message has taken the real numbers, as in "inc/a.h:12:5:
                // ...", because the included file's line means nothing in the checked file.
                line = 1;
                column = 1;
            }
            verdict.line = int(line);
            verdict.column = int(column);
        }
        clang.disposeDiagnostic(d);
    }
    // The unit was made in the index, so it is released first.
    clang.disposeTranslationUnit(unit);
    clang.disposeIndex(index);
    return verdict;
}
