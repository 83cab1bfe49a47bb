// The markup interpreter: plain text, backslash commands and their arguments, blocks, lists,
// tables, section labels, headings with their outline rows, pages and the table of contents.
#include "ide/help/docgen/DocGen.h"

#include "foundation/TextUtils.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ide/navigation/SourceBrowserObject.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>

namespace {

// Interprets documentation markup and appends the resulting HTML to the generator's body. run
// prepares the text and walks it with the read position p: plain characters are written as the
// current block kind demands, while a backslash leads to command, which cuts out the word, and
// commandWord, which carries it out. Argument readers move the same p, so reading goes on behind
// whatever a command consumed. Level, outline and contents live in the DocGen object and outlast a
// call; name, group, brief and row count belong to one call, and run finally records the first
// three for the summary table.
struct Symbol
{
    const char *word;
    // Finished HTML, written without further escaping.
    const char *text;
    bool tilde; // a "~" right after the command is consumed (joins the symbol to a letter)
};

// Symbols (no argument).
constexpr Symbol symbols[] = {
    {"@", "@", false},
    {"$", "$", false},
    {"&", "&amp;", false},
    {"|", "|", false},
    {"<", "&lt;", false},
    {"lt", "&lt;", false},
    {">", "&gt;", false},
    {"gt", "&gt;", false},
    {"\\", "\\", false},
    {",", "&#x202f;", false},
    {"-", "&ndash;", false},
    {"--", "&mdash;", false},
    {"or", "&mdash;or&mdash;", true},
    {"plusminus", "&plusmn;", true},
    {"inf", "&#x221e;", true},
    {"pi", "&#x3c0;", true},
    {"half", "&#xbd;", true},
    {"quarter", "&#xbc;", true},
    {"threequarter", "&#xbe;", true},
    {"divslash", "&#x2215;", true},
    {"bullet", "&#x2219;", true},
    {"minus", "&#x2212;", true},
    {"times", "&#xd7;", true},
    {"divide", "&#xf7;", true},
    {"ge", "&#x2265;", true},
    {"le", "&#x2264;", true},
    {"ne", "&#x2260;", true},
    {"hdots", "&hellip;", true},
    {"vdots", "&#x205e;", true},
    {":", "&#x205e;", true},
    {"n", "<br/>", false},
    {"br", "<br/>", false},
};

// Unlike a symbol, a style reads an argument. For example, "\b word" puts the word between the
// opening and closing bold tags.
struct Style
{
    const char *word;
    const char *before;
    const char *after;
};

// Text styles (one word argument, escaped, between the two texts).
constexpr Style styles[] = {
    {"b", "<b>", "</b>"},       {"a", "<b>", "</b>"},         {"ui", "<b>", "</b>"},
    {"bi", "<b><i>", "</i></b>"}, {"i", "<i>", "</i>"},       {"e", "<i>", "</i>"},
    {"em", "<i>", "</i>"},      {"p", "<tt>", "</tt>"},       {"c", "<tt>", "</tt>"},
    {"tt", "<tt>", "</tt>"},    {"file", "<tt>", "</tt>"},    {"sub", "<sub>", "</sub>"},
    {"sup", "<sup>", "</sup>"}, {"dq", "&ldquo;", "&rdquo;"}, {"q", "&lsquo;", "&rsquo;"},
    {"sq", "&lsquo;", "&rsquo;"},
};

// The section labels: the label and whether fragment mode writes it as well.
struct Label
{
    const char *word;
    const char *label;
    // When false, the label text is left out unless the page mode is 1; the command still closes
    // the open block.
    bool always;
};

constexpr Label labels[] = {
    {"synopsis", "<h5>Synopsis</h5>", false},     {"description", "<h5>Description</h5>", false},
    {"desc", "<h5>Description</h5>", false},      {"ts", "<h5>Thread Safety</h5>", false},
    {"note", "<h5>Note</h5>", false},             {"errors", "<h5>Errors</h5>", true},
    {"sa", "<h5>See Also</h5>", true},            {"seealso", "<h5>See Also</h5>", true},
    {"stds", "<h5>Standards</h5>", false},        {"standards", "<h5>Standards</h5>", false},
    {"port", "<h5>Portability</h5>", false},      {"portability", "<h5>Portability</h5>", false},
};

// The commands that shape the document or read the object, by word.
enum Command {
    Document, Subtitle, Choose, Include, Brief, Line, Here, InGroup, Img, Code, EndCode, TableCmd,
    EndTable, Term, Item, Step, Param, Return, Xref, Show, Begin, End, Contents, Menu, Key,
    PropertyCmd, EnvPage, Section, Overview, Subsection, StyleCmd, Title, Task, Remark, Side, Split,
};

// The table is built on the first call and shared afterwards. Several words may map to one
// command, as code and pre do. commandWord searches symbols, styles and labels first, so a word
// added here that also stands in one of those tables would not be reached.
const QHash<QString, Command> &commands()
{
    static const QHash<QString, Command> table = {
        {QStringLiteral("document"), Document}, {QStringLiteral("subtitle"), Subtitle},
        {QStringLiteral("choose"), Choose},     {QStringLiteral("include"), Include},
        {QStringLiteral("brief"), Brief},       {QStringLiteral("line"), Line},
        {QStringLiteral("here"), Here},         {QStringLiteral("ingroup"), InGroup},
        {QStringLiteral("img"), Img},           {QStringLiteral("code"), Code},
        {QStringLiteral("pre"), Code},          {QStringLiteral("endcode"), EndCode},
        {QStringLiteral("endpre"), EndCode},    {QStringLiteral("table"), TableCmd},
        {QStringLiteral("endtable"), EndTable}, {QStringLiteral("term"), Term},
        {QStringLiteral("item"), Item},         {QStringLiteral("step"), Step},
        {QStringLiteral("param"), Param},       {QStringLiteral("return"), Return},
        {QStringLiteral("xref"), Xref},         {QStringLiteral("ref"), Xref},
        {QStringLiteral("show"), Show},         {QStringLiteral("begin"), Begin},
        {QStringLiteral("end"), End},           {QStringLiteral("contents"), Contents},
        {QStringLiteral("menu"), Menu},         {QStringLiteral("key"), Key},
        {QStringLiteral("property"), PropertyCmd}, {QStringLiteral("envpage"), EnvPage},
        {QStringLiteral("section"), Section},   {QStringLiteral("overview"), Overview},
        {QStringLiteral("subsection"), Subsection}, {QStringLiteral("style"), StyleCmd},
        {QStringLiteral("title"), Title},       {QStringLiteral("task"), Task},
        {QStringLiteral("rem"), Remark},        {QStringLiteral("fixme"), Remark},
        {QStringLiteral("review"), Remark},     {QStringLiteral("side"), Side},
        {QStringLiteral("split"), Split},
    };
    return table;
}

// The four ranges are the printable ASCII characters that are neither letters, digits nor the
// blank. In command, such a character forms a command word by itself.
bool isAsciiPunctuation(ushort c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// Restricted to ASCII on purpose of the command syntax: an accented letter or an underscore ends a
// command word.
bool isAsciiLetterOrDigit(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Needs a zero-terminated buffer. The terminator differs from every character of the text, so the
// comparison stops there and does not read past the end.
bool startsWith(const ushort *p, const char *text)
{
    for (; *text; ++p, ++text) {
        if (*p != ushort(uchar(*text)))
            return false;
    }
    return true;
}

// Preparation: the asterisk column of C comments becomes a blank, asterisk-only lines empty.
QString prepare(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        int first = 0;
        while (first < line.size() && (line[first] == QLatin1Char(' ') || line[first] == QLatin1Char('\t')))
            ++first;
        if (first < line.size() && line[first] == QLatin1Char('*')) {
            // " * b" becomes two blanks and "b": one blank replaces the asterisk, the other was
            // already behind it.
            line = QLatin1Char(' ') + line.mid(first + 1);
            // A line with nothing but an asterisk has to become truly empty, because run ends a
            // paragraph at two adjoining line ends; a leftover blank between them would keep the
            // paragraph open.
            if (line.trimmed().isEmpty())
                line.clear();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// One call of the interpreter: the per-call values and the read position.
class DocGenMarkup
{
public:
    // The generator is held by reference and has to outlive the interpreter. The object is null
    // for text that documents no declaration, which the commands test before they use it.
    DocGenMarkup(DocGen &generator, SourceBrowserObject *object) : g(generator), object(object) {}

    QString run(const QString &text);

private:
    void command();
    void commandWord(const QString &word);
    // Asks for a paragraph before writing, so that inline output right after a closed block does
    // not stand outside of one. The text has to be finished HTML; callers escape arguments first.
    void inlineText(const QString &text)
    {
        g.start(DocGen::Paragraph);
        g.body += text;
    }
    void character(ushort c);
    void table(const QString &widths);
    void link(const QString &argument);
    void envPage(const QString &page);
    void show(const QString &name);
    void task(const QString &text, bool side);
    // Used after \term and \item. Without it, an empty line right behind the command would be read
    // as the end of the list just opened.
    void skipBlanksAndBreaks()
    {
        while (*p == ' ' || *p == '\n')
            ++p;
    }
    // Both argument readers get the address of p and move it past what they read, so the order of
    // calls decides which text an argument gets.
    QString lineArg() { return getLineArg(&p); }
    QString wordArg() { return getWordArg(&p); }

    DocGen &g;
    SourceBrowserObject *object;
    QString name;
    QString group;
    QString brief;
    // Set by \here and cleared by \split, so it tells whether the page being written contains the
    // marked line.
    bool here = false;
    QString previewResult;
    // Counts the rows of the current table; the first two decide between heading and ordinary
    // cells.
    int rows = 0;
    // Points into the prepared text that is local to run, so it is valid during that call.
    const ushort *p = nullptr;
};

QString DocGen::documentationSource(const QString &text, SourceBrowserObject *object)
{
    DocGenMarkup markup(*this, object);
    return markup.run(text);
}

QString DocGenMarkup::run(const QString &source)
{
    // Null text returns before any state is touched. Text that is empty after preparation, or an
    // object's comment without its exclamation mark, returns later and records no entry in
    // docObjects.
    if (source.isNull())
        return source;
    name = object ? object->name : QStringLiteral("Untitled");
    g.blockKind = DocGen::NoBlock;
    group = object ? object->region : QString();
    // The group is noted before the text is read, so the table's groups follow the order in which
    // objects are documented.
    if (!group.isEmpty() && !docGroups.contains(group))
        docGroups.append(group);

    QString text = prepare(source);
    if (text.isEmpty())
        return QString();
    int from = 0;
    if (object) {
        if (!text.startsWith(QLatin1Char('!')))
            return QString();
        from = 1;
    }
    // The buffer ends with a zero, which stops the loop below and makes looking one character
    // ahead valid. The text must not be changed while p points into it.
    p = text.utf16() + from;

    while (*p) {
        const ushort c = *p;
        // A bar separates cells inside a table and is plain text elsewhere. "\|" gives a literal
        // bar within a cell, since it takes the command path.
        if (g.blockKind == DocGen::Table && c == '|') {
            // Has to be tested before "||", with which it begins. The rest of the line becomes a
            // bold heading across all columns.
            if (startsWith(p, "||-")) {
                p += 3;
                const QString heading = lineArg().simplified();
                if (rows != 0)
                    g.body += QStringLiteral("</td></tr>\n");
                // Counting two rows takes the table past its heading row: after "||-" at the
                // start, the next "||" makes the count 3 and opens an ordinary row.
                rows += 2;
                g.body += QStringLiteral("<tr><td colspan=\"100%\"><b>%1</b>\n").arg(xmlEscapeEntities(heading));
                continue;
            }
            if (startsWith(p, "||")) {
                p += 2;
                ++rows;
                // In mode 0 the first "||" opens a heading row, the second closes it and opens an
                // ordinary one, and later ones join ordinary rows. Mode 1 uses ordinary cells from
                // the start, so its second row already takes the last branch.
                if (rows == 1)
                    g.body += g.pageMode == 0 ? QStringLiteral("<tr bgcolor=\"#cccccc\"><th>\n")
                                              : QStringLiteral("<tr bgcolor=\"#cccccc\"><td>\n");
                else if (rows == 2 && g.pageMode == 0)
                    g.body += QStringLiteral("</th></tr>\n<tr><td>");
                else
                    g.body += QStringLiteral("</td></tr>\n<tr><td>");
                continue;
            }
            ++p;
            g.body += g.pageMode == 0 && rows == 1 ? QStringLiteral("</th><th>") : QStringLiteral("</td><td>");
            continue;
        }
        if (c == '\\') {
            ++p;
            command();
            continue;
        }
        switch (g.blockKind) {
        case DocGen::NoBlock:
            ++p;
            // Blanks and line ends between blocks are dropped; the first other character opens a
            // paragraph.
            if (c == ' ' || c == '\n')
                break;
            g.start(DocGen::Paragraph);
            character(c);
            break;
        case DocGen::CodeBlock:
            ++p;
            if (c == '\n') {
                // A line end straight after the opening tag is dropped, so the line break behind
                // \code adds no empty line at the top of the block.
                if (!g.body.endsWith(QLatin1String("<tt>")))
                    g.body += QStringLiteral("<br/>");
            } else if (c == ' ' || c == 0xA0) {
                // Ordinary blanks would collapse when the HTML is shown, so each is written as a
                // no-break one to keep the indentation.
                if (!g.body.endsWith(QLatin1String("<tt>")))
                    g.body += QStringLiteral("&nbsp;");
            } else if (c == '<') {
                // Code is shown as written: "a<b" is text, not the start of an element.
                g.body += QStringLiteral("&lt;");
            } else if (c == '>') {
                g.body += QStringLiteral("&gt;");
            } else if (c == '&') {
                g.body += QStringLiteral("&amp;");
            } else {
                character(c);
            }
            break;
        default:
            // An empty line ends a paragraph, a list or a table alike. All the line ends are
            // consumed, so several empty lines act as one.
            if (c == '\n' && p[1] == '\n') {
                while (*p == '\n')
                    ++p;
                g.start(DocGen::NoBlock);
            } else if (c == '<' && p[1] == '>') {
                // The pair "<>" is the markup's short form for a no-break space; a "<" followed by
                // something else is written as text.
                p += 2;
                g.body += QStringLiteral("&nbsp;");
            } else {
                ++p;
                character(c);
            }
            break;
        }
    }

    g.start(DocGen::NoBlock);
    // The flag still being set means that no split came after \here, so the marked line is on this
    // last page.
    if (here && g.pageMode == 1)
        previewResult = g.body;
    // An object without a region and without \ingroup still needs a group, because the summary
    // table lists objects by group.
    if (group.isEmpty()) {
        group = QStringLiteral("*** UNASSIGNED GROUP ***");
        if (!docGroups.contains(group))
            docGroups.append(group);
    }
    // Keyed by name: a second object of the same name replaces the row of the first.
    docObjects.insert(name, Obj{name, group, brief});
    if (g.outline && g.pageMode == 1)
        return previewResult;
    return g.body;
}

void DocGenMarkup::character(ushort c)
{
    // Text is text: the characters markup would read are written as references.
    if (c == 0xB7)
        g.body += QStringLiteral("&#160;");
    else if (c == '&')
        g.body += QStringLiteral("&amp;");
    else if (c == '<')
        g.body += QStringLiteral("&lt;");
    else if (c == '>')
        g.body += QStringLiteral("&gt;");
    else
        g.body += QChar(char16_t(c));
}

void DocGenMarkup::command()
{
    QString word;
    // Tested before the punctuation case, which would take the first dot alone as the word.
    if (startsWith(p, "...")) {
        word = QStringLiteral("hdots");
        p += 3;
    } else if (isAsciiPunctuation(*p)) {
        word = QChar(char16_t(*p++));
        // Lets "\--" form the word "--", the long dash, while "\-" with no second hyphen stays the
        // short one.
        if (*p == '-') {
            word += QLatin1Char('-');
            ++p;
        }
    } else {
        const ushort *begin = p;
        while (isAsciiLetterOrDigit(*p))
            ++p;
        word = QString::fromUtf16(reinterpret_cast<const char16_t *>(begin), p - begin);
    }
    // The word is empty when a blank, a line end or the end of the text follows the backslash. The
    // backslash then vanishes and the next character is read as usual.
    if (!word.isEmpty())
        commandWord(word);
}

void DocGenMarkup::commandWord(const QString &word)
{
    // The tables are tried in a fixed order, and the first match ends the search.
    for (const Symbol &symbol : symbols) {
        if (word == QLatin1String(symbol.word)) {
            inlineText(QString::fromLatin1(symbol.text));
            // "\pi~r" gives the symbol directly followed by r; with a blank instead of the tilde,
            // the blank is kept.
            if (symbol.tilde && *p == '~')
                ++p;
            return;
        }
    }
    for (const Style &style : styles) {
        if (word == QLatin1String(style.word)) {
            const QString argument = wordArg();
            inlineText(QLatin1String(style.before) + xmlEscapeEntities(argument) + QLatin1String(style.after));
            return;
        }
    }
    for (const Label &label : labels) {
        if (word == QLatin1String(label.word)) {
            g.start(DocGen::NoBlock);
            if (label.always || g.pageMode == 1)
                g.body += QLatin1String(label.label);
            // The declaration is written in both page modes, even where the label above it is left
            // out. Macros get no semicolon, as a macro definition has none.
            if (word == QLatin1String("synopsis") && object) {
                QString declaration = object->asString(23);
                if (!dynamic_cast<SourceBrowserMacro *>(object))
                    declaration += QLatin1Char(';');
                g.body += QStringLiteral("<pre>") + xmlEscapeEntities(declaration) + QStringLiteral("</pre>");
            }
            return;
        }
    }

    const auto found = commands().constFind(word);
    if (found == commands().constEnd())
        return; // unknown words vanish; what follows stays text

    switch (*found) {
    case Document:
    case Subtitle: {
        const QString line = lineArg();
        const QString element = *found == Document ? QStringLiteral("document") : QStringLiteral("subtitle");
        g.start(DocGen::NoBlock);
        g.body += QStringLiteral("<%1>%2</%1>").arg(element, xmlEscapeEntities(line));
        break;
    }
    case Choose: {
        const QString argument = wordArg();
        g.body += QStringLiteral("Choose <b>%1</b>").arg(DocGen::menuPath(argument));
        // Shortcuts are stored under the command's name plus ".key", so the argument "open" looks
        // up "open.key". Without an entry the phrase ends after the menu path.
        const QString key = DocGen::m_messageMap.value(argument + QStringLiteral(".key"));
        if (!key.isEmpty())
            g.body += QStringLiteral(" or press <b>%1</b>").arg(key);
        break;
    }
    case Include: {
        // The file name is an attribute's value: written with references like any text.
        const QString file = lineArg();
        // These entries go to the table of contents, not to the page. A name with neither ending
        // is consumed and adds nothing.
        if (file.endsWith(QLatin1String(".xml"))) {
            if (file.startsWith(QLatin1String("gnu_")))
                g.contents.append(QStringLiteral("<include filename=\"%1\" />").arg(xmlEscapeEntities(file)));
            else
                g.contents.append(QStringLiteral("<include filename=\"%1\" no_root=\"1\" />").arg(xmlEscapeEntities(file)));
        } else if (file.endsWith(QLatin1String(".htm"))) {
            g.contents.append(QStringLiteral("<content url=\"%1\" />").arg(xmlEscapeEntities(file)));
        }
        break;
    }
    case Brief:
        // The brief text is not written to the page; it becomes the description in the summary
        // table.
        brief = lineArg().simplified();
        g.blockKind = DocGen::NoBlock;
        break;
    case Line:
        g.sourceLine = wordArg().toInt();
        break;
    case Here:
        here = true;
        if (g.outline) {
            // Opens the row at the current level and the rows above it, so that the marked place
            // can be seen. The start is capped because \contents down raises the level without a
            // limit, while the array has outlineLevels entries; levels without a row are skipped.
            for (int at = qMin(g.level, DocGen::outlineLevels - 1); at >= 0; --at) {
                if (g.outlineItems[at])
                    g.outline->setOpen(g.outlineItems[at]);
            }
        }
        break;
    case InGroup:
        // Replaces the group taken from the object's region.
        group = lineArg().simplified();
        if (!docGroups.contains(group))
            docGroups.append(group);
        g.blockKind = DocGen::NoBlock;
        break;
    case Img: {
        QString file = wordArg();
        // "logo" becomes "logo.png", while "logo.gif" stays as it is.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".png");
        inlineText(QStringLiteral("<img src=\"%1\" />").arg(xmlEscapeEntities(file)));
        break;
    }
    case Code:
        g.start(DocGen::CodeBlock);
        break;
    case EndCode:
    case EndTable:
        g.start(DocGen::NoBlock);
        break;
    case TableCmd:
        table(wordArg());
        break;
    case Term:
        // The first term opens the list. A later one ends the previous definition and begins a new
        // term, so a source alternates \term and \item.
        if (g.blockKind == DocGen::DefinitionList)
            g.body += QStringLiteral("</dd>\n<dt>");
        else
            g.start(DocGen::DefinitionList);
        skipBlanksAndBreaks();
        break;
    case Item: {
        QString label;
        // The optional label in braces is read first, because p still stands directly behind the
        // command.
        if (*p == '{')
            label = wordArg();
        // The same command serves two lists: in a definition list it closes the term and begins
        // its definition, otherwise it continues or opens a bullet list.
        if (g.blockKind == DocGen::BulletList)
            g.body += QStringLiteral("</li>\n<li>");
        else if (g.blockKind == DocGen::DefinitionList)
            g.body += QStringLiteral("</dt>\n<dd>");
        else
            g.start(DocGen::BulletList);
        skipBlanksAndBreaks();
        if (!label.isEmpty())
            g.body += QStringLiteral("<i>%1</i>:&nbsp;&nbsp;").arg(xmlEscapeEntities(label));
        break;
    }
    case Step:
        if (g.blockKind == DocGen::NumberedList)
            g.body += QStringLiteral("</li>\n<li>");
        else
            g.start(DocGen::NumberedList);
        break;
    case Param: {
        const QString argument = wordArg();
        // Closing first and then starting gives the parameter a paragraph of its own, even when
        // the previous one is still open.
        g.start(DocGen::NoBlock);
        g.start(DocGen::Paragraph);
        g.body += QStringLiteral("<b>%1</b> &mdash;").arg(xmlEscapeEntities(argument));
        break;
    }
    case Return:
        g.start(DocGen::NoBlock);
        g.start(DocGen::Paragraph);
        if (object)
            g.body += QStringLiteral("<b>%1</b> returns &mdash;").arg(name);
        else
            g.body += QStringLiteral("<b>Returns</b> &mdash;");
        break;
    case Xref:
        link(wordArg());
        break;
    case Show:
        show(wordArg());
        break;
    case Begin:
        // Opens an element in the contents that \end closes, so a source has to use the two in
        // pairs.
        g.contents.append(QStringLiteral("<content title=\"%1\">").arg(xmlEscapeEntities(lineArg())));
        break;
    case End:
        g.contents.append(QStringLiteral("</content>"));
        break;
    case Contents: {
        const QString line = lineArg();
        const QString control = line.trimmed();
        // "down" changes nothing but the level. The other three words also bring the contents in
        // line with the level and flush the page; a line starting with "<" is copied to the
        // contents as it stands, and other lines are ignored.
        if (control == QLatin1String("down")) {
            ++g.level;
        } else if (control == QLatin1String("up") || control == QLatin1String("top") ||
                   control == QLatin1String("sync")) {
            if (control == QLatin1String("up"))
                g.level = qMax(0, g.level - 1);
            else if (control == QLatin1String("top"))
                g.level = 0;
            g.syncContentsLevel();
            g.flush();
        } else if (line.startsWith(QLatin1Char('<'))) {
            g.contents.append(line);
        }
        break;
    }
    case Menu: {
        const QString argument = wordArg();
        g.start(DocGen::Paragraph);
        // An argument with ">" is already a path such as "File>Open" and is shown as given; others
        // are looked up by name.
        if (argument.contains(QLatin1Char('>'))) {
            g.body += QStringLiteral("<b>%1</b>").arg(xmlEscapeEntities(argument));
            break;
        }
        const QString path = DocGen::menuPath(argument);
        if (path.isEmpty())
            qDebug().noquote() << QStringLiteral("\\menu Can't find ") + argument;
        g.body += QStringLiteral("<b>%1</b>").arg(xmlEscapeEntities(path));
        break;
    }
    case Key: {
        const QString argument = wordArg();
        const QString key = DocGen::m_messageMap.value(argument + QStringLiteral(".key"));
        // An argument without a stored shortcut is shown itself, so a key can also be written out
        // in the source.
        inlineText(QStringLiteral("<b>%1</b>").arg(xmlEscapeEntities(key.isEmpty() ? argument : key)));
        break;
    }
    case PropertyCmd: {
        const QString argument = wordArg();
        QString description;
        // An unknown name is reported in red on the page itself, where the writer of the text will
        // see it.
        if (docGenSettings()->findProperty(argument, description))
            g.body += QStringLiteral("<b>%1</b>").arg(xmlEscapeEntities(description));
        else
            g.body += QStringLiteral("<font color=\"red\">Unknown property %1</font>").arg(xmlEscapeEntities(argument));
        break;
    }
    case EnvPage:
        envPage(wordArg());
        break;
    case Section:
    case Overview: {
        // An overview has a fixed heading and does not call lineArg, so the rest of its line is
        // read as page text.
        const QString text = *found == Overview ? QStringLiteral("Overview") : lineArg();
        g.start(DocGen::NoBlock);
        // At level 0 the heading has rank 1, or 2 in mode 1, where the rank does not depend on the
        // level. A subsection is one rank below in both modes.
        g.body += heading(g.pageMode == 1 ? 2 : g.level + 1, text);
        if (g.outline) {
            g.clearOutline(g.level + 2, DocGen::outlineLevels - 1);
            g.createPhantom(g.level);
            g.addOutlineRow(g.level, DocGenOutline::Section, text);
        }
        break;
    }
    case Subsection: {
        const QString text = lineArg();
        if (g.outline) {
            // The same outline steps as for a section, one level deeper: at level 0, clearing
            // starts at 3 instead of 2 and the row is added at 1 instead of 0.
            g.clearOutline(g.level + 3, DocGen::outlineLevels - 1);
            g.createPhantom(g.level + 1);
            g.addOutlineRow(g.level + 1, DocGenOutline::Section, text);
        }
        g.start(DocGen::NoBlock);
        g.body += heading(g.pageMode == 1 ? 3 : g.level + 2, text);
        break;
    }
    case StyleCmd:
        paraStyle = wordArg();
        g.start(DocGen::Paragraph);
        break;
    case Title:
        g.setTitle(lineArg());
        break;
    case Task:
        task(lineArg(), false);
        break;
    case Side:
        task(lineArg(), true);
        break;
    case Remark:
        // The line is read and thrown away; without the call, the remark would appear as page
        // text.
        lineArg();
        break;
    case Split: {
        const QString page = wordArg();
        g.start(DocGen::NoBlock);
        // The body is saved after its last block is closed and before split moves on to the next
        // page. Clearing the flag afterwards keeps later pages from replacing the saved one.
        if (here && g.pageMode == 1)
            previewResult = g.body;
        g.split(page, false);
        here = false;
        break;
    }
    }
}

void DocGenMarkup::table(const QString &argument)
{
    const QStringList pieces = argument.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A star takes what the widths before it have left: "1.1in,*" gives 1.1in and 3.9in. Fixed
    // widths therefore belong in front of the star, and a second star gets 0.
    double available = 5.0; // inches
    QStringList widths;
    for (const QString &raw : pieces) {
        const QString piece = raw.trimmed();
        double width = 0;
        if (piece == QLatin1String("*"))
            width = available;
        else if (piece.endsWith(QLatin1String("in")))
            width = piece.chopped(2).toDouble();
        else if (piece.endsWith(QLatin1String("cm")))
            width = piece.chopped(2).toDouble() / 2.54;
        else
            width = piece.toDouble();
        available -= width;
        // Six significant digits keep rounding remainders of the subtraction out of the attribute.
        widths.append(QString::number(width, 'g', 6) + QStringLiteral("in"));
    }
    // Fragment pages carry the same attributes as complete pages.
    g.start(DocGen::Table, QString::number(pieces.size()), widths.join(QLatin1Char(',')));
    // The count starts again so that the next "||" is treated as the first row of this table.
    rows = 0;
}

void DocGenMarkup::link(const QString &argument)
{
    const QString simplified = argument.simplified();
    const int blank = simplified.indexOf(QLatin1Char(' '));
    // The first word is the target and the rest the link text: "intro See this" links to intro and
    // shows "See this".
    QString target = blank < 0 ? simplified : simplified.left(blank);
    QString text = blank < 0 ? QString() : simplified.mid(blank + 1);
    // Without a text, the title collected for that page is used: with "Getting Started" stored
    // under intro, the link goes to intro.htm and shows "Getting Started".
    if (text.isEmpty() && g.pageTitles.contains(target)) {
        text = g.pageTitles.value(target);
        if (!target.endsWith(QLatin1String(".htm")))
            target += QStringLiteral(".htm");
    }
    // A colon marks a full address, which gets no ending. For a page name, the text is taken
    // before .htm is added, so the reader sees the bare name.
    if (!target.contains(QLatin1Char(':')) && !target.endsWith(QLatin1String(".htm"))) {
        if (text.isEmpty())
            text = target;
        target += QStringLiteral(".htm");
    }
    if (text.isEmpty())
        text = target;
    g.start(DocGen::Paragraph);
    if (target.startsWith(QLatin1String("http:")))
        g.body += QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>")
                      .arg(xmlEscapeEntities(target), xmlEscapeEntities(text));
    else
        g.body += QStringLiteral("<a href=\"%1\">%2</a>").arg(xmlEscapeEntities(target), xmlEscapeEntities(text));
}

void DocGenMarkup::envPage(const QString &page)
{
    g.body += QStringLiteral("<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" "
                             "border=\"0\" cols=\"200pt 200pt\">\n");
    g.body += QStringLiteral("<tr> <td valign=\"center\" bgcolor=\"#cccccc\"><b>Property</b></td> "
                             "<td valign=\"center\" bgcolor=\"#cccccc\"><b>Description</b></td></tr>\n");
    const QList<DocGenSettings::Property> properties = docGenSettings()->pageProperties(page);
    for (const DocGenSettings::Property &property : properties) {
        // The four values are filled in by one call, so a percent sign inside a description is not
        // taken for a placeholder.
        g.body += QStringLiteral("<tr><td>%1<small><tt>%2</tt>&nbsp;&ndash;&nbsp;%3</small></td><td>%4</td></tr>\n")
                      .arg(property.shortDescription, property.saveName, QString::number(property.type),
                           property.longDescription);
    }
    g.body += QStringLiteral("</table>");
}

void DocGenMarkup::show(const QString &symbol)
{
    // The drivers for headers keep the database while they interpret comments; without one the
    // command writes nothing.
    SourceBrowserDatabase *database = g.sourceContainer;
    if (!database)
        return;
    SourceBrowserObject *found = database->findClass(symbol);
    if (!found)
        found = database->findMacro(symbol);
    if (!found)
        found = database->findVariable(symbol);
    if (!found)
        found = database->findTypedef(symbol);
    if (!found) {
        const QList<SourceBrowserMethod *> methods = database->findMethods(symbol);
        // Methods come last and count when the name is unique; with several of that name there is
        // no way to tell which is meant, so nothing is shown.
        if (methods.size() == 1)
            found = methods.first();
    }
    if (found)
        g.body += QStringLiteral("<pre>") + xmlEscapeEntities(found->asString(23)) + QStringLiteral(";</pre>");
}

// The heading is written in any case; the outline row needs an outline and an occupied level to
// attach to.
void DocGenMarkup::task(const QString &text, bool side)
{
    g.start(DocGen::NoBlock);
    g.body += (side ? QStringLiteral("<h6>%1</h6>") : QStringLiteral("<h5>%1</h5>")).arg(xmlEscapeEntities(text));
    if (!g.outline)
        return;
    int taken = -1;
    // Looks for the deepest occupied level, from three below the current one up to the current one
    // itself.
    for (int at = g.level + 3; at >= g.level; --at) {
        if (g.outlineAt(at)) {
            taken = at;
            break;
        }
    }
    if (taken < 0)
        return;
    if (side) {
        // A side note steps up past tasks and other side notes until it meets another kind of row
        // or a free level. The kind is read after outlineAt has confirmed a row at that level.
        while (taken >= 0 && g.outlineAt(taken) &&
               (g.outlineKinds[taken] == DocGenOutline::Task || g.outlineKinds[taken] == DocGenOutline::SideNote))
            --taken;
    } else if (g.outlineKinds[taken] == DocGenOutline::Task) {
        // A task after a task goes one level up: with a task found at level 2, the new row is
        // added at level 1.
        --taken;
    }
    g.addOutlineRow(taken, side ? DocGenOutline::SideNote : DocGenOutline::Task, text);
}
