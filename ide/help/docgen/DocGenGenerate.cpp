// The drivers: a documentation source or a documented C header into page records, the summary
// table, and the preview of the outline window.
#include "ide/help/docgen/DocGen.h"

#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/TextUtils.h"
#include "ide/langs/CodeEditLineIterator.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ide/navigation/SourceBrowserObject.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Turns a .dg source or a C header into HTML page records, contents XML and preview text.
// generateDocs clears the state of the previous run and picks a driver by file extension; both
// drivers pass markup to documentationSource, which writes to the shared body and records entries
// in docObjects, docGroups and contents. A .dg source is first flattened, then scanned for page
// titles, then interpreted. A header is parsed into sourceContainer, its documented declarations
// become pages, and the summary follows because its table lists what those pages recorded.
// Previews run the same interpreter without producing file records.
template <class T>
QList<T *> byName(QList<T *> list)
{
    // The symbol tables are hashes: sorted by name, every run yields the same order.
    std::stable_sort(list.begin(), list.end(), [](const T *a, const T *b) { return a->name < b->name; });
    return list;
}

// An object takes part in the documentation when its comment begins with an exclamation mark;
// ordinary and empty comments leave it out.
bool documented(const SourceBrowserObject *object)
{
    return !object->comment.isEmpty() && object->comment.startsWith(QLatin1Char('!'));
}

// The conditional state of a documentation source: outside any conditional, in a taken
// branch, in a branch not taken while none of the chain was, after a taken branch.
enum Conditional { Outside = 0, Taken = 1, NotYet = 2, Done = 3 };

QString canonicalOf(const QString &file)
{
    // canonicalFilePath returns an empty string for a file that does not exist, so the absolute
    // path takes its place. Resolving links and dots lets two spellings of one file compare equal
    // in the include check.
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// Clears what one run leaves behind for the next. The outline pointer and its item and kind arrays
// are emptied, so a run without an outline window adds no rows to one used earlier. A caller that
// wants an outline has to set it after this call.
void DocGen::resetRun(int mode)
{
    docObjects.clear();
    docGroups.clear();
    sourceLine = -1;
    pageMode = mode;
    blockKind = NoBlock;
    outline = nullptr;
    outlineItems.fill(nullptr);
    outlineKinds.fill(0);
}

// An input with another extension than dg or h yields no records; the run state is reset all the
// same.
void DocGen::generateDocs(int mode, const Path &input, const QString &directory, QList<GeneratedFile> *files)
{
    resetRun(mode);
    generatedFiles = files;
    outputDirectory = directory;
    const QString extension = input.extension(true);
    if (extension == QLatin1String("dg")) {
        level = 0;
        generateDocGenDocs(input);
        flush();
    } else if (extension == QLatin1String("h")) {
        level = 0;
        generateHeaderDocs(input);
    }
}

// The phases depend on each other: macros may produce include lines, titles can be collected once
// the text is flat, and a link on an early page may need the title of a later one.
void DocGen::generateDocGenDocs(const Path &input)
{
    // Phase 1: the lines of the source and of the sources it includes.
    struct Reader
    {
        std::unique_ptr<CodeEditLineIterator> lines;
        QString canonical;
    };
    // The innermost open source is at the back. When it ends it is popped, and reading goes on in
    // its includer where that stopped, since every reader keeps its own iterator.
    std::vector<Reader> stack;
    stack.push_back({std::make_unique<CodeEditLineIterator>(input), canonicalOf(input.osPathQString())});
    QMap<QString, QString> definitions;
    // One state serves the whole flattened text, so conditionals do not nest: the next @end
    // returns to Outside.
    int state = Outside;
    QStringList collected;
    const QString platform = QString::fromLatin1(Get_PLATFORM());

    QString line;
    bool pendingEmptyLine = false;
    while (!stack.empty()) {
        // The empty line is treated as if it had been read from the includer. It passes the same
        // tests below and ends a paragraph that the included text left open.
        if (pendingEmptyLine) {
            line = QString();
            pendingEmptyLine = false;
        } else if (!stack.back().lines->getLine(line)) {
            stack.pop_back();
            // An included file's lines are followed by one empty line.
            pendingEmptyLine = !stack.empty();
            continue;
        }
        const QString simplified = line.simplified();
        if (simplified.startsWith(QLatin1Char('%')))
            continue;
        // A line that starts with @ is a directive and is not copied to the text, while @( is left
        // for the macro expansion below.
        if (simplified.startsWith(QLatin1Char('@')) && !simplified.startsWith(QLatin1String("@("))) {
            if (simplified.startsWith(QLatin1String("@def"))) {
                // Definitions in a skipped branch do not count. "@def NAME two words" stores "two
                // words" under NAME, and a name without a value stores an empty text.
                if (state != NotYet && state != Done) {
                    const QStringList words = simplified.split(QLatin1Char(' '));
                    if (words.size() >= 2)
                        definitions.insert(words.at(1), words.mid(2).join(QLatin1Char(' ')));
                }
            } else if (simplified == QLatin1String("@avr") || simplified == QLatin1String("@arm") ||
                       simplified == QLatin1String("@msp430") || simplified == QLatin1String("@elide")) {
                // With the platform ARM, @avr leads to NotYet, a following @arm to Taken and a
                // later @else to Done, so at most one branch of a chain is copied.
                if (state == Outside || state == NotYet)
                    state = simplified.mid(1).toUpper() == platform ? Taken : NotYet;
                else if (state == Taken)
                    state = Done;
            } else if (simplified == QLatin1String("@else")) {
                if (state == NotYet)
                    state = Taken;
                else if (state == Taken)
                    state = Done;
            } else if (simplified == QLatin1String("@end")) {
                state = Outside;
            }
            continue;
        }
        // Tested after the directives, because a directive inside a skipped branch is what can end
        // the skipping.
        if (state == NotYet || state == Done)
            continue;

        QString expanded = line;
        if (macroSystem) {
            // The macro system outlives this call, so its own character is saved and put back once
            // the @ form is expanded. Without a macro system the line passes unchanged.
            const char saved = macroSystem->macroCharacter;
            macroSystem->macroCharacter = '@';
            expanded = macroSystem->replaceMacros(definitions, line, false, true);
            macroSystem->macroCharacter = saved;
        }
        const QString expandedSimplified = expanded.simplified();
        if (expandedSimplified.startsWith(QLatin1String("\\include"))) {
            const QStringList words = expandedSimplified.split(QLatin1Char(' '));
            // Includes with other endings stay in the text for the interpreter's include command,
            // which turns .xml and .htm names into contents entries.
            if (words.size() >= 2 && words.at(1).endsWith(QLatin1String(".dg"))) {
                const QString file = words.at(1);
                const QString canonical = canonicalOf(file);
                // The check covers the sources still open, not those already finished, so
                // including one file twice in a row is accepted. The first source counts towards
                // the depth.
                const bool cycle = std::any_of(stack.begin(), stack.end(),
                                               [&](const Reader &reader) { return reader.canonical == canonical; });
                if (cycle || int(stack.size()) >= maxIncludeDepth) {
                    // A source that includes itself, directly or through others, would never end.
                    qWarning().noquote() << QStringLiteral("'%1': include of '%2' refused: %3")
                                                .arg(input.osPathQString(), file,
                                                     cycle ? QStringLiteral("the file is already being read")
                                                           : QStringLiteral("includes nest too deeply"));
                    continue;
                }
                stack.push_back({std::make_unique<CodeEditLineIterator>(Path(file)), canonical});
                continue;
            }
        }
        collected.append(expanded);
    }

    // Phase 2: page titles.
    QString page;
    // Both commands have to start in the first column here. "\split intro" followed by "\title
    // Getting Started" stores "Getting Started" under intro, where link finds it; a title ahead of
    // the first split is stored under the empty page name.
    for (const QString &collectedLine : std::as_const(collected)) {
        if (collectedLine.startsWith(QLatin1String("\\split"))) {
            const int first = collectedLine.indexOf(QLatin1Char(' '));
            if (first < 0) {
                page.clear();
            } else {
                // Text after a second blank is not part of the page name: "\split intro extra"
                // gives intro.
                const int second = collectedLine.indexOf(QLatin1Char(' '), first + 1);
                page = second < 0 ? collectedLine.mid(first + 1) : collectedLine.mid(first + 1, second - first - 1);
            }
        } else if (collectedLine.startsWith(QLatin1String("\\title"))) {
            const QString simplified = collectedLine.simplified();
            const int blank = simplified.indexOf(QLatin1Char(' '));
            pageTitles.insert(page, blank < 0 ? QString() : simplified.mid(blank + 1));
        }
    }

    // Phase 3: the pages.
    documentationSource(collected.join(QLatin1Char('\n')), nullptr);
    // The same steps as "\contents top": back to the outermost level, sync the contents with it,
    // then flush. They have to precede phase 4, which joins the contents lines into the file.
    level = 0;
    syncContentsLevel();
    flush();

    // Phase 4: the table of contents.
    if (generatedFiles)
        generatedFiles->append(GeneratedFile{QStringLiteral("%1/%2.xml").arg(outputDirectory, input.baseName()),
                                             QString(), contents.join(QLatin1Char('\n'))});
}

// Macros, structs and typedefs are visited in name order, methods and variables in the order of
// their lists. Undocumented entries are visited too, so the callers do the filtering.
void DocGen::walkDeclarations(const std::function<void(SourceBrowserObject *)> &visit) const
{
    const SourceBrowserContainer &root = sourceContainer->root;
    for (SourceBrowserObject *entry : byName(root.macroList()))
        visit(entry);
    for (SourceBrowserObject *entry : root.methodList())
        visit(entry);
    for (SourceBrowserObject *entry : byName(root.structList()))
        visit(entry);
    for (SourceBrowserObject *entry : root.variablesList())
        visit(entry);
    for (SourceBrowserObject *entry : byName(root.typedefList()))
        visit(entry);
}

void DocGen::generateHeaderDocs(const Path &input)
{
    // A container left from an earlier use is replaced; deleting a null pointer does nothing.
    delete sourceContainer;
    sourceContainer = new SourceBrowserDatabase;
    auto parser = std::make_unique<SourceBrowserCParser>(sourceContainer, nullptr, nullptr);
    parser->parseFile(input);

    body.clear();
    walkDeclarations([this](SourceBrowserObject *entry) {
        if (!documented(entry))
            return;
        // The contents entry, the page file and the link in the summary table are all formed from
        // the entry's name plus .htm, so a change to one has to be made in the others.
        contents.append(QStringLiteral("<content url=\"%1.htm\" />").arg(entry->name));
        start(NoBlock);
        split(QStringLiteral("%1/%2.htm").arg(outputDirectory, entry->name), true);
        setTitle(entry->name);
        documentationSource(entry);
    });
    // No split follows the last entry, so its page is flushed here, before the summary is
    // interpreted into the same body.
    flush();

    if (pageMode == 1 && generatedFiles) {
        QString summary = parser->globalComments();
        if (!summary.isEmpty())
            summary += QLatin1Char('\n');
        summary += QStringLiteral("\\section API Summary\n");
        // The summary text documents no object: what the interpreter records for it would be a
        // row "Untitled" in the table, linking to a page that does not exist.
        const QMap<QString, Obj> objects = docObjects;
        // The groups are restored as well: interpreting the summary can add the unassigned group,
        // which would appear in the table as a heading without rows.
        const QStringList groups = docGroups;
        const QString summaryText = documentationSource(summary, nullptr);
        docObjects = objects;
        docGroups = groups;
        const QString summaryBody = summaryText + generateObjectTable();
        const QString fileName = input.fileName();
        generatedFiles->append(GeneratedFile{
            QStringLiteral("%1/%2_h.htm").arg(outputDirectory, input.baseName()), fileName,
            htmlWrap(QStringLiteral("<") + fileName + QStringLiteral(">"), summaryBody, QString())});

        // The page lines are alike up to the name, so sorting them as text mixes macros, methods
        // and the other kinds into one list by name.
        contents.sort();
        generatedFiles->append(GeneratedFile{
            QStringLiteral("%1/%2.xml").arg(outputDirectory, input.baseName()), QString(),
            QStringLiteral("<contents>\n<content url=\"%1_h.htm\">\n%2\n</content>\n</contents>")
                .arg(input.baseName(), contents.join(QLatin1Char('\n')))});
    }
    // The parser was given the container, so it goes first. The container has to last until here
    // because a \show in the comments looks its symbol up there; once the pointer is null, show
    // writes nothing.
    parser.reset();
    delete sourceContainer;
    sourceContainer = nullptr;
}

QString DocGen::generateObjectTable()
{
    QString table = QStringLiteral("<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" "
                                   "border=\"0\" fm_widths=\"1.1in,*\" style=\"MultiHeadingTable\">\n");
    for (const QString &group : std::as_const(docGroups)) {
        table += QStringLiteral("<tr bgcolor=\"#cccccc\"><td valign=\"center\" colspan=\"2\" "
                                "style=\"CellTitle\"><b>%1</b></td></tr>\n")
                     .arg(group);
        // Groups come in the order they were first recorded, the objects under them by name, since
        // docObjects is a map keyed by name.
        for (const Obj &object : std::as_const(docObjects)) {
            if (object.group != group)
                continue;
            table += QStringLiteral("<tr><td valign=\"center\"><a href=\"%1.htm\" style=\"Heading\">%2</a></td>")
                         .arg(object.name, object.name);
            table += QString(28, QLatin1Char(' '));
            table += QStringLiteral("<td width=\"100%\">%1</td></tr>\n").arg(xmlEscapeEntities(object.description));
        }
    }
    table += QStringLiteral("</table>");
    return table;
}

// Rewrites an object's comment as markup before interpreting it. Outside code, runs of blanks
// shrink to one and line ends stay, so "a   b" becomes "a b"; inside code, blanks are kept.
QString DocGen::documentationSource(SourceBrowserObject *object)
{
    const QString &comment = object->comment;
    QString markup;
    markup.reserve(comment.size() + 16);
    bool inCode = false;
    // A blank is held back until another character follows, so a run of them yields one and blanks
    // at the end of the comment yield none.
    bool pendingBlank = false;
    const qsizetype size = comment.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = comment.at(i);
        // The code markers are looked for before the inCode test; otherwise \endcode would be
        // copied with a doubled backslash and the block would not end.
        if (c == QLatin1Char('\\') && QStringView(comment).mid(i + 1).startsWith(QLatin1String("code"))) {
            if (pendingBlank)
                markup += QLatin1Char(' ');
            inCode = true;
            pendingBlank = false;
            // Five characters are the backslash and "code". The blanks behind them are dropped and
            // a single one is written after the command.
            i += 5;
            while (i < size && comment.at(i) == QLatin1Char(' '))
                ++i;
            markup += QStringLiteral("\\code ");
            continue;
        }
        if (c == QLatin1Char('\\') && QStringView(comment).mid(i + 1).startsWith(QLatin1String("endcode"))) {
            if (pendingBlank)
                markup += QLatin1Char(' ');
            inCode = false;
            pendingBlank = false;
            i += 8;
            while (i < size && comment.at(i) == QLatin1Char(' '))
                ++i;
            markup += QStringLiteral("\\endcode ");
            continue;
        }
        ++i;
        if (inCode) {
            // The markup's code block shows "<", ">" and "&" as written; a backslash is doubled
            // so that it starts no command.
            if (c == QLatin1Char('\\'))
                markup += QStringLiteral("\\\\");
            else
                markup += c;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank)
            markup += QLatin1Char(' ');
        pendingBlank = false;
        markup += c;
    }
    // Replaced before interpretation, because the interpreter has no such command and drops
    // unknown words.
    markup.replace(QStringLiteral("\\this"), object->name);
    return documentationSource(markup, object);
}

// Returns the preview as HTML. The rows are filled for a .dg source, not for a header, and
// currentLine counts from 0 like the index below.
QString DocGen::previewDocumentation(int mode, const Path &file, DocGenOutline *rows, int currentLine)
{
    QString result;
    resetRun(mode);
    generatedFiles = nullptr;
    outputDirectory.clear();

    if (file.extension(true) == QLatin1String("dg")) {
        outline = rows;
        CodeEditLineIterator lines(file);
        QString text;
        QString line;
        for (int index = 0; lines.getLine(line); ++index) {
            // The \line command ahead of each source line gives the interpreter its number. The
            // file is read directly, without the include and macro phase, so the numbers match the
            // file itself.
            text += QStringLiteral("\\line %1\n").arg(index);
            if (index == currentLine)
                text += QStringLiteral("\\here ");
            text += line;
            text += QLatin1Char('\n');
        }
        // White space reduced without losing the line structure.
        constexpr QChar lineMark(char16_t(0x9999));
        text.replace(QLatin1Char('\n'), lineMark);
        text = text.simplified();
        text.replace(lineMark, QLatin1Char('\n'));
        // Replaces the caller's mode: with an outline set, mode 1 would make run return just the
        // page that holds \here, while mode 0 returns the whole body.
        pageMode = 0;
        return genHTMLDocument(QStringLiteral("DocGen document"), documentationSource(text, nullptr));
    }

    delete sourceContainer;
    sourceContainer = new SourceBrowserDatabase;
    {
        // The inner block destroys the parser before the container it works on is deleted.
        SourceBrowserCParser parser(sourceContainer, nullptr, nullptr);
        parser.parseFile(file);
        walkDeclarations([&](SourceBrowserObject *entry) {
            // The interpreter returns the whole body, so without clearing it an entry's text would
            // repeat the entries before it.
            body.clear();
            if (!entry->comment.startsWith(QLatin1Char('!')))
                return;
            if (!result.isEmpty())
                result += QStringLiteral("<hr/>");
            result += documentationSource(entry);
        });
    }
    delete sourceContainer;
    sourceContainer = nullptr;
    return result;
}

// The title is plain text and is escaped here; the body has to be finished HTML, as it is inserted
// unchanged.
QString genHTMLDocument(const QString &title, const QString &body)
{
    static const struct
    {
        const char *name;
        int code;
    } entities[] = {{"nbsp", 160},   {"hellip", 8230}, {"ndash", 8211}, {"mdash", 8212},
                    {"lsquo", 8216}, {"rsquo", 8217},  {"ldquo", 8220}, {"rdquo", 8221}};
    QString document = QStringLiteral("<html>\n<!--\n");
    document += QStringLiteral("  %1 documentation preview, generated from documentation markup.\n")
                    .arg(QString::fromLatin1(Get_OMBREL_NAME()));
    document += QStringLiteral("  %1\n").arg(QString::fromLatin1(Get_COPYRIGHT()));
    document += QStringLiteral("-->\n<head>\n<link rel=\"stylesheet\" href=\"default.css\" />\n");
    document += QStringLiteral("<title style=\"H2U\">%1</title>\n").arg(xmlEscapeEntities(title));
    document += QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />\n");
    // Declares named entities the interpreter writes, such as mdash with the code 8212.
    for (const auto &entity : entities)
        document += QStringLiteral("<!ENTITY %1 \"&#%2;\">\n").arg(QLatin1String(entity.name)).arg(entity.code);
    document += QStringLiteral("</head>\n<body>\n");
    document += body;
    document += QStringLiteral("</body>\n</html>\n");
    return document;
}
