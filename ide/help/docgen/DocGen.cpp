/*
 * Builds documentation pages from blocks of markup text, keeping the page in progress in the
 * DocGen object until it becomes a GeneratedFile record. Block changes go through start(), which
 * appends closing and opening tags to body. split() moves from one page to the next: it brings the
 * contents tree to the new level, has flush() turn the finished body into a record, then sets the
 * new page name. Titles also feed a preview outline when one is set, with outlineItems holding the
 * latest row of each level. The free functions at the end read markup arguments by advancing the
 * caller's pointer.
 */
#include "ide/help/docgen/DocGen.h"

#include "foundation/Release.h"
#include "foundation/TextUtils.h"
#include "ide/navigation/SourceBrowserDatabase.h"

QStringList docGroups;
QMap<QString, Obj> docObjects;
QString paraStyle = QStringLiteral("p");

namespace {

DocGenSettings defaultSettings;
DocGenSettings *installedSettings = nullptr;

QString paragraphElement()
{
    // The closing tag reads paraStyle again, so a style must be set before its paragraph opens and
    // stay unchanged until it closes. Closing then puts it back to "p", which makes a style last
    // for one paragraph.
    if (paraStyle.isEmpty())
        paraStyle = QStringLiteral("p");
    return paraStyle;
}

} // namespace

bool DocGenSettings::findProperty(const QString &, QString &) const
{
    // The output parameter is left untouched, so a caller may use it after a true result only.
    return false;
}

QList<DocGenSettings::Property> DocGenSettings::pageProperties(const QString &) const
{
    return {};
}

DocGenSettings *docGenSettings()
{
    return installedSettings ? installedSettings : &defaultSettings;
}

void setDocGenSettings(DocGenSettings *settings)
{
    installedSettings = settings;
}

DocGen::DocGen() = default;

DocGen::~DocGen()
{
    // The generator owns the database; deleting a null pointer is harmless when none was loaded.
    delete sourceContainer;
}

void DocGen::start(unsigned kind, const QString &cols, const QString &widths)
{
    // Text inside a list, code block or table needs no paragraph of its own.
    if (kind == Paragraph && blockKind >= BulletList && blockKind <= Table)
        return;
    // Asking for the block already open does nothing, so two paragraphs in a row need a
    // start(NoBlock) between them, and new table arguments are ignored while a table is open.
    if (kind == blockKind)
        return;

    // The texts that open and close each kind of block (%1: the paragraph element, or the
    // table's column count and widths); a code block also loses its trailing blanks and breaks.
    static const struct
    {
        const char *open;
        const char *close;
    } texts[] = {
        {"", ""},
        {"<%1>", "</%1>"},
        {"<ul><li>", "</li></ul>"},
        {"<dl><dt>", "</dd></dl>"},
        {"<ol><li>", "</li></ol>"},
        {"<p><tt>", "</tt></p>"},
        {"<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"3\" border=\"3\" "
         "cols=\"%1\" fm_widths=\"%2\">\n",
         "</td></tr></table>"},
    };
    // The table is indexed by BlockKind, so its rows must stay in the order of that enum. A kind
    // past the end writes no tags but is still remembered in blockKind.
    constexpr unsigned kinds = sizeof texts / sizeof texts[0];

    // Trimming has to come before the closing tags are added, since it looks at the end of body.
    // The loop handles any mixture: "x&nbsp;<br/>&nbsp;" shrinks to "x".
    if (blockKind == CodeBlock) {
        for (;;) {
            if (body.endsWith(QLatin1String("&nbsp;")))
                body.chop(6);
            else if (body.endsWith(QLatin1String("<br/>")))
                body.chop(5);
            else
                break;
        }
    }
    if (blockKind < kinds) {
        const QString close = QString::fromLatin1(texts[blockKind].close);
        body += blockKind == Paragraph ? close.arg(paragraphElement()) : close;
        if (blockKind == Paragraph)
            paraStyle = QStringLiteral("p");
    }
    if (kind < kinds) {
        const QString open = QString::fromLatin1(texts[kind].open);
        if (kind == Paragraph)
            body += open.arg(paragraphElement());
        else if (kind == Table)
            body += open.arg(cols, widths);
        else
            body += open;
    }
    blockKind = kind;
}

void DocGen::flush()
{
    // Closes the open block first, so that its end tags are part of the stored page.
    start(NoBlock);
    if (!body.isEmpty() && !pageName.isEmpty()) {
        GeneratedFile file;
        file.fileName = pageName.endsWith(QLatin1String(".htm")) ? pageName : pageName + QStringLiteral(".htm");
        file.title = title;
        file.content = pageMode == 1 ? htmlWrap(title, body, QString()) : body;
        if (generatedFiles)
            generatedFiles->append(file);
    }
    // The page state is reset even when nothing was stored; a body without a page name is dropped
    // here.
    pageName.clear();
    title.clear();
    body.clear();
}

void DocGen::split(const QString &name, bool noContents)
{
    if (!noContents) {
        // This must run before flush(), because it reads the name of the previous page, which
        // flush() clears.
        syncContentsLevel();
        if (!name.isEmpty())
            contents.append(QStringLiteral("<content url=\"%1.htm\">").arg(name));
    }
    flush();
    pageName = name;
}

void DocGen::syncContentsLevel()
{
    // A deeper page leaves the previous entry open and so nests inside it. For example, going from
    // level 1 to 2 closes nothing; going back from 2 to 1 closes the level 2 entry and then, in
    // one turn of the loop, its parent.
    if (!pageName.isEmpty() && level > contentsLevel) {
        contentsLevel = level;
        return;
    }
    if (!pageName.isEmpty())
        contents.append(QStringLiteral("</content>"));
    for (int l = contentsLevel; l > level; --l)
        contents.append(QStringLiteral("</content>"));
    contentsLevel = level;
}

DocGenOutline::Row *DocGen::outlineAt(int at) const
{
    return at >= 0 && at < outlineLevels ? outlineItems[at] : nullptr;
}

void DocGen::storeOutline(int at, DocGenOutline::Row *row, int kind)
{
    if (at >= 0 && at < outlineLevels) {
        outlineItems[at] = row;
        outlineKinds[at] = kind;
    }
}

void DocGen::clearOutline(int from, int to)
{
    // Only the handles are forgotten, as the outline owns the rows. The range is clamped to the
    // table: 9 to 12 clears just slot 9.
    for (int at = qMax(from, 0); at <= qMin(to, outlineLevels - 1); ++at)
        outlineItems[at] = nullptr;
}

void DocGen::addOutlineRow(int parentLevel, int kind, const QString &text)
{
    const int at = parentLevel + 1;
    if (!outline || at < 0 || at >= outlineLevels)
        return;
    DocGenOutline::Row *parent = parentLevel >= 0 ? outlineItems[parentLevel] : nullptr;
    if (parentLevel >= 0 && !parent)
        return;
    // The row now in the slot is passed as the preceding sibling, then replaced by the new one, so
    // rows of a level stay in source order.
    storeOutline(at, outline->createRow(parent, outlineItems[at], kind, text, sourceLine), kind);
}

void DocGen::setTitle(const QString &text)
{
    title = text;
    if (outline) {
        // Without this, rows below the new title would be placed after siblings that belong to the
        // previous title.
        clearOutline(level + 1, level + 4);
        // addOutlineRow() gives up when the parent slot is empty, so missing ancestors are filled
        // in first. With only slot 0 taken, a level 2 title gets a placeholder in slot 1 and lands
        // in slot 2.
        createPhantom(level - 1);
        addOutlineRow(level - 1, DocGenOutline::Title, text);
    }
    start(NoBlock);
    if (pageMode == 0)
        body += heading(level, text);
}

void DocGen::createPhantom(int upTo)
{
    if (!outline)
        return;
    for (int at = 0; at <= qMin(upTo, outlineLevels - 1); ++at) {
        if (outlineItems[at])
            continue;
        DocGenOutline::Row *parent = at > 0 ? outlineItems[at - 1] : nullptr;
        storeOutline(at,
                     outline->createRow(parent, nullptr, DocGenOutline::Placeholder,
                                        QStringLiteral("*** PHANTOM ***"), -1),
                     DocGenOutline::Placeholder);
    }
}

QString DocGen::htmlWrap(const QString &pageTitle, const QString &pageBody, QString style)
{
    // The title is escaped here, but the body is inserted as it stands and must already be markup.
    // It is concatenated instead of passed through arg(), so percent signs in it are kept.
    const QString product = QString::fromLatin1(Get_OMBREL_NAME());
    QStringList lines;
    lines << QStringLiteral("<html>") << QStringLiteral("<!--")
          << QStringLiteral("  This page is part of the documentation of %1.").arg(product)
          << QStringLiteral("  It was generated from documentation markup by the documentation")
          << QStringLiteral("  generator; edit the markup, not this page, and generate it again.")
          << QString()
          << QStringLiteral("  %1").arg(QString::fromLatin1(Get_COPYRIGHT()))
          << QString()
          << QStringLiteral("  The pages may be copied and distributed with the software they")
          << QStringLiteral("  describe, unchanged and with this notice.")
          << QStringLiteral("  Release %1.").arg(QString::fromLatin1(Get_FULL_BUILD_VERSION()))
          << QStringLiteral("-->") << QStringLiteral("<head>")
          << QStringLiteral("<link rel=\"stylesheet\" href=\"default.css\" />")
          << QStringLiteral("<title style=\"%1\">%2</title>").arg(style, xmlEscapeEntities(pageTitle))
          << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />")
          << QStringLiteral("</head>") << QStringLiteral("<body>")
          << pageBody + QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString heading(int depth, const QString &text)
{
    return QStringLiteral("<h%1>%2</h%3>").arg(depth + 1).arg(xmlEscapeEntities(text)).arg(depth + 1);
}

QString special(unsigned code)
{
    if (code == 0xB7)
        return QStringLiteral("&#160;");
    return QString(QChar(char16_t(code)));
}

namespace {

bool isBlank(ushort c)
{
    return c == ' ';
}

bool isWordCharacter(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isWhiteSpace(ushort c)
{
    return QChar(c).isSpace();
}

// "{" at the read position: the text up to "}", a line break or the end; the closing brace or
// line break is consumed.
QString bracedArg(const ushort **position)
{
    const ushort *p = *position + 1;
    const ushort *begin = p;
    while (*p && *p != '}' && *p != '\n')
        ++p;
    QString argument = QString::fromUtf16(reinterpret_cast<const char16_t *>(begin), p - begin);
    // The terminating zero is never stepped over, so a missing brace leaves the position at the
    // end of the text.
    if (*p)
        ++p;
    *position = p;
    return argument;
}

} // namespace

QString getLineArg(const ushort **position)
{
    // A brace counts only at the very first position; after leading blanks it is ordinary text.
    if (**position == '{')
        return bracedArg(position);
    const ushort *p = *position;
    while (isBlank(*p))
        ++p;
    const ushort *begin = p;
    // The backslash is left unread for the caller. "  Title \b" gives "Title " with its trailing
    // blank and stops at the backslash, whereas a line break is consumed.
    while (*p && *p != '\n' && *p != '\\')
        ++p;
    QString argument = QString::fromUtf16(reinterpret_cast<const char16_t *>(begin), p - begin);
    if (*p == '\n')
        ++p;
    *position = p;
    return argument;
}

QString getWordArg(const ushort **position)
{
    if (**position == '{')
        return bracedArg(position);
    const ushort *p = *position;
    while (isBlank(*p))
        ++p;
    const ushort *begin = p;
    // The first character decides where the word ends: "foo_1, x" gives "foo_1" and leaves the
    // comma, while "+=a b" runs to the blank and gives "+=a". At a line break, a backslash or the
    // end the result is empty.
    if (isWordCharacter(*p)) {
        while (isWordCharacter(*p))
            ++p;
    } else {
        while (*p && !isWhiteSpace(*p) && *p != '\\')
            ++p;
    }
    *position = p;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(begin), p - begin);
}
