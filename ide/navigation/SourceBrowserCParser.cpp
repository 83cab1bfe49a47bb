// The parser's frame: the file driver, the token stream, the top level, namespaces, classes,
// enumerations, templates and the generic words. Declarations are in
// SourceBrowserCDeclarations.cpp.
#include "ide/navigation/SourceBrowserCParser.h"

#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "ide/langs/CodeEditLineIterator.h"

using namespace CTokenKind;

// Empty defaults, which let NullReceiver stand in as a receiver without overriding anything.
void SourceBrowserEventInterface::preprocessorLine(const QString &, int) {}
void SourceBrowserEventInterface::fixmeComment(const QString &, int) {}
void SourceBrowserEventInterface::declareContainer(SourceBrowserObject::Phylum, const QString &,
                                                   const QString &, const QString &, int) {}
void SourceBrowserEventInterface::endContainer() {}
void SourceBrowserEventInterface::declareObject(SourceBrowserObject::Phylum, const QString &,
                                                const QString &, int) {}
void SourceBrowserEventInterface::visibilityChange(SourceBrowserObject::Access, int) {}

class SourceBrowserCParser::NullReceiver final : public SourceBrowserEventInterface
{
public:
    ~NullReceiver() = default;
};

// Renders one token for names pieced together from several, such as base classes and template
// arguments. Keywords other than const and volatile, constants and literals give an empty string,
// so in 'public virtual Base' the word virtual leaves no trace in the name.
QString SourceBrowserCToken::text() const
{
    if (kind >= 32 && kind <= 255)
        return QString(QChar(kind));
    switch (kind) {
    case Const:
        return QStringLiteral("const");
    case Volatile:
        return QStringLiteral("volatile");
    case Ellipsis:
        return QStringLiteral("...");
    case Identifier:
        return word;
    case ScopeOperator:
        return QStringLiteral("::");
    default:
        return QString();
    }
}

SourceBrowserCParser::SourceBrowserCParser(SourceBrowserDatabase *symbols, SourceBrowserLog *diagnostics,
                                           SourceBrowserEventInterface *receiver)
    : database(symbols), log(diagnostics), events(receiver)
{
    if (!events) {
        ownReceiver.reset(new NullReceiver);
        events = ownReceiver.get();
    }
    reset();
}

SourceBrowserCParser::~SourceBrowserCParser() = default;

void SourceBrowserCParser::reset()
{
    metrics = Metrics();
    token = -1;
    access = SourceBrowserObject::GlobalAccess;
    staticPending = false;
    declStartLine = -1;
    if (lexer) {
        lexer->globalComments.clear();
        lexer->commentFirstLine = -1;
        lexer->commentLastLine = -1;
    }
}

void SourceBrowserCParser::clear()
{
    database->clear();
    reset();
}

bool SourceBrowserCParser::parseFile(const Path &file)
{
    lineIterator = std::make_unique<CodeEditLineIterator>(file);
    path = file.canonicalPathQString();
    // Only a parse puts a file's name into entries, and every parse ends by storing the file's
    // counts: a file without them has nothing to withdraw, which spares a walk over the whole
    // database for each file when a project is read for the first time.
    if (database->metrics.contains(path))
        database->removeReferences(path);
    if (log)
        log->beginGroup(QStringLiteral("Parsing ") + file.fileName(), SourceBrowserLog::TimeStamped);
    // The counts and the withdrawal of old entries have to be settled before the lexer is built:
    // its constructor already reads the first line, which adds to `metrics` and may put a macro
    // into the database.
    metrics = Metrics();
    access = SourceBrowserObject::GlobalAccess;
    token = -1;
    staticPending = false;
    declStartLine = -1;
    nesting = 0;
    tokenStack.clear();
    {
        SourceBrowserCLexer fileLexer(lineIterator.get(), events, database, metrics);
        if (linesRead)
            fileLexer.setLinesRead(&linesRead, linesReadInterval);
        lexer = &fileLexer;
        parseTopLevel();
        fileComments = fileLexer.globalComments;
        // The lexer is local to this block, so its global comments are copied out first and the
        // pointer is cleared before the object goes; commentReaches tests it for null.
        lexer = nullptr;
    }
    tokenStack.clear();
    if (log)
        log->endGroup(QString());
    database->setMetrics(path, metrics);
    return true;
}

// A comment ending on the line before the reference line, or with one line between, belongs to
// the entry; it stays pending, so the next declaration may take it too.
bool SourceBrowserCParser::commentReaches(int referenceLine) const
{
    if (!lexer || lexer->commentLastLine < 0)
        return false;
    const int distance = referenceLine - lexer->commentLastLine;
    return distance == 0 || distance == 1;
}

bool SourceBrowserCParser::commentInRange(const SourceBrowserObject *object) const
{
    return commentReaches(object->declarationLine);
}

bool SourceBrowserCParser::commentInRangeOfDefinition(const SourceBrowserObject *object) const
{
    return commentReaches(object->definitionLine);
}

// With no comment in reach the object keeps the one it has, which matters for a class that is
// declared again and reuses its older entry.
void SourceBrowserCParser::attachComment(SourceBrowserObject *object, int referenceLine) const
{
    if (commentReaches(referenceLine))
        object->comment = lexer->comment;
}

// The line is one-based here, while line() and the stored declaration lines are zero-based, so a
// caller holding one of those adds 1.
void SourceBrowserCParser::report(const QString &message, int oneBasedLine)
{
    if (!log)
        return;
    log->addResult(Bookmark(path, oneBasedLine, -1, message, Bookmark::Error), SourceBrowserLog::ErrorLevel);
}

// Compiler-specific words are dropped here; attribute and assembler groups after them go too.
void SourceBrowserCParser::getToken()
{
    static constexpr int maximumDroppedWords = 64;
    int dropped = 0;
    token = lexer->gettok();
    // In 'void f() __attribute__((unused));' the word is dropped, skipBracketGroup runs to the
    // outer ')', and the next gettok delivers ';' as the current token. After 64 dropped words in
    // one call the next is let through as a plain identifier, which bounds the loop.
    while (token == Identifier && dropped < maximumDroppedWords) {
        // A reference to the lexer's own text, so it must not be read after the next gettok as if
        // it were still the same word.
        const QString &word = lexer->tokenText;
        if (word == QLatin1String("__interrupt") || word == QLatin1String("__dtl_interrupt") ||
            word == QLatin1String("__attribute__") || word == QLatin1String("asm") ||
            word == QLatin1String("__asm")) {
            ++dropped;
            token = lexer->gettok();
            if (token == '(' || token == '[' || token == '{') {
                skipBracketGroup();
                token = lexer->gettok();
            }
            continue;
        }
        if (word == QLatin1String("__monitor") || word == QLatin1String("__toplevel")) {
            ++dropped;
            token = lexer->gettok();
            continue;
        }
        break;
    }
}

// Words handed to parseGenericToken before the declaration proper. It does nothing for Extern and
// Throw, which are thereby just stepped over: 'extern int x;' goes on at 'int'.
bool SourceBrowserCParser::isGenericToken() const
{
    switch (token) {
    case Extern: case Register: case Static: case Enum: case Typedef: case Template: case Throw:
        return true;
    default:
        return false;
    }
}

bool SourceBrowserCParser::isEndOfVarDecl() const
{
    return token == EndOfInput || token == ')' || token == ',' || token == ';';
}

// Returns false and moves nothing when the current token opens no group; after true the current
// token is the closer, or EndOfInput.
bool SourceBrowserCParser::skipBlock()
{
    if (token != '{' && token != '[' && token != '(')
        return false;
    skipBracketGroup();
    return true;
}

// The closer of the same kind at depth zero stays the current token. Only openers of the same
// kind count, so no depth limit is needed.
void SourceBrowserCParser::skipBracketGroup()
{
    // The current token must be one of the three openers. The first pass of the loop counts it, so
    // depth is 1 before anything new is read.
    const int opener = token;
    const int closer = opener == '{' ? '}' : opener == '[' ? ']' : ')';
    int depth = 0;
    // Words now come back as Identifier without their text. Both ways out of the loop lead to the
    // line that switches this off; if it stayed on, later names would be lost.
    lexer->setSkipping(true);
    for (;;) {
        if (token == opener) {
            ++depth;
        } else if (token == closer) {
            if (--depth == 0)
                break;
        } else if (token == EndOfInput) {
            break;
        }
        // Read straight from the lexer, because getToken itself calls this method.
        token = lexer->gettok();
    }
    lexer->setSkipping(false);
}

void SourceBrowserCParser::skipThrowClause()
{
    while (token != ')' && token != EndOfInput)
        getToken();
}

// Nothing is recorded: the optional tag and the body are passed over. The current token is then
// the closing brace or, without a body, whatever follows the tag.
void SourceBrowserCParser::parseUnion()
{
    getToken();
    if (token == Identifier)
        getToken();
    if (token == '{')
        skipBracketGroup();
}

void SourceBrowserCParser::parseTopLevel()
{
    token = -1;
    getToken();
    for (;;) {
        if (token == EndOfInput)
            return;
        // Several using lines may follow one another, hence a loop; each is dropped up to and
        // including its semicolon.
        while (token == Using) {
            do
                getToken();
            while (token != ';' && token != EndOfInput);
            if (token == EndOfInput)
                return;
            getToken();
        }
        if (token == EndOfInput)
            return;
        declStartLine = line();
        if (isGenericToken())
            parseGenericToken(&database->root);
        else
            parseTopLevelToken(&database->root);
        // The parsing methods stop on a token that is done with, such as a closing brace or a
        // semicolon, and this steps past it. The loops in parseClass and parseNamespace work the
        // same way.
        getToken();
        // Handles linkage blocks: after 'extern' the literal "C" and the brace are dropped, and
        // the contents are read as ordinary top-level code. The block's closing brace later falls
        // into the default case of parseTopLevelToken.
        if (token == StringLiteral) {
            getToken();
            if (token == '{')
                getToken();
        }
    }
}

void SourceBrowserCParser::parseTopLevelToken(SourceBrowserContainer *container)
{
    switch (token) {
    case Class:
    case Struct:
        parseClassDeclaration(container, false);
        break;
    case Namespace:
        parseNamespace(container);
        break;
    case Identifier:
        parseMethodsAndVariables(container);
        break;
    case '{':
        skipBracketGroup();
        break;
    default:
        break;
    }
}

// Reads the class or struct keyword and the name, and stops on ':' or '{'. The caller owns the new
// container. Null means there is no body to read, as for 'class X;', and then nothing has been
// created.
SourceBrowserContainer *SourceBrowserCParser::parseClassHeader()
{
    SourceBrowserObject::Phylum phylum = SourceBrowserObject::StructPhylum;
    if (token == Class) {
        phylum = SourceBrowserObject::ClassPhylum;
        getToken();
    } else if (token == Struct) {
        getToken();
    }
    // Taken after the keyword has been consumed, so it is the line of the name, or of the brace
    // when there is none.
    const int headLine = line();
    tokenStack.clear();
    while (token == Identifier || token == ScopeOperator) {
        push();
        getToken();
    }
    QString className = QStringLiteral("(Anonymous)");
    if (!tokenStack.isEmpty())
        className = tokenStack.first().text();
    tokenStack.clear();
    if (token != ':' && token != '{')
        return nullptr;
    auto *klass = new SourceBrowserContainer;
    klass->phylum = phylum;
    klass->region = lexer->regionName;
    klass->declarationLine = headLine;
    klass->declarationFile = path;
    klass->definitionFile = path;
    klass->name = className;
    return klass;
}

void SourceBrowserCParser::parseClassDeclaration(SourceBrowserContainer *container, bool nested)
{
    if (nesting >= MaximumNesting) {
        // Too deep to follow: the body is passed over as one bracket group.
        while (token != '{' && token != ';' && token != EndOfInput)
            getToken();
        if (token == '{')
            skipBracketGroup();
        return;
    }
    SourceBrowserContainer *klass = parseClassHeader();
    if (!klass)
        return;
    if (nested)
        klass->scopePath = container->path();
    // Sent only once a header with a body is certain. No return lies between here and endContainer
    // below, so the two events stay paired for the receiver.
    events->declareContainer(SourceBrowserObject::ClassPhylum, klass->name, klass->name, QString(),
                             klass->declarationLine);
    if (!nested)
        klass->scopePath = container->path();
    const QString classPath = klass->path();
    // A class already known under this path is reused, so what was gathered for it earlier stays
    // with it; only its declaration place is renewed. The path includes the scope, which is why
    // scopePath has to be set before the lookup.
    if (database->hasClass(classPath)) {
        SourceBrowserContainer *existing = database->findClass(classPath);
        existing->declarationLine = klass->declarationLine;
        existing->declarationFile = klass->declarationFile;
        if (nested)
            existing->scopePath = klass->scopePath;
        delete klass;
        klass = existing;
    } else {
        database->addObject(klass);
    }
    if (nested) {
        // The class is listed in its enclosing class or namespace as well as in the database; a
        // class directly under the root goes into the database alone and has an empty scope path.
        container->addObject(klass);
    } else if (container != &database->root && !container->path().isEmpty()) {
        klass->scopePath = container->path();
        container->addObject(klass);
    } else {
        klass->scopePath.clear();
    }
    if (token == ':')
        parseClassInheritance(klass);
    ++nesting;
    // `nesting` is shared with parseNamespace, so the limit applies to classes and namespaces
    // together.
    parseClass(klass);
    --nesting;
    events->endContainer();
}

void SourceBrowserCParser::parseClassInheritance(SourceBrowserContainer *klass)
{
    int baseAccess = -1;
    // Each pass starts on the ':' or ',' before a base. For ': public A<int>, private B {' the
    // first pass consumes 'public' and collects 'A' and '<int>' up to the comma, the second
    // collects 'B' and stops on the brace, which stays current for parseClass.
    while (token != EndOfInput && token != '{') {
        getToken();
        if (token == Identifier) {
            baseAccess = Private;
        } else if (token == Public || token == Protected || token == Private) {
            baseAccess = token;
            getToken();
        }
        QString baseName;
        while (token != ',' && token != '{' && token != EndOfInput) {
            if (token == '<')
                baseName += parseTemplate();
            else
                baseName += SourceBrowserCToken{lexer->tokenText, token}.text();
            getToken();
        }
        if (baseAccess >= 0) {
            auto *base = new SourceBrowserBaseClass;
            base->setName(baseName);
            base->setAccess(baseAccess);
            klass->addBaseClass(base);
        }
    }
}

// Entered on '<', it returns the text with both brackets and leaves the matching '>' current. For
// '<A<int>>' the depth goes 1, 2, 1, 0. A space is added after each comma; the end of input stops
// the loop too.
QString SourceBrowserCParser::parseTemplate()
{
    QString text = SourceBrowserCToken{lexer->tokenText, token}.text();
    int depth = token == '<' ? 1 : 0;
    for (;;) {
        getToken();
        if (token == EndOfInput)
            break;
        text += SourceBrowserCToken{lexer->tokenText, token}.text();
        if (token == ',')
            text += QLatin1Char(' ');
        else if (token == '<')
            ++depth;
        else if (token == '>')
            --depth;
        if (depth <= 0)
            break;
    }
    return text;
}

void SourceBrowserCParser::parseClass(SourceBrowserContainer *klass)
{
    // Restored at the end, so that after a nested class the members of the outer one continue with
    // the access that was in force before it.
    const SourceBrowserObject::Access saved = access;
    // Has to come before the body is read, as a block comment inside it would replace the pending
    // one.
    attachComment(klass, klass->declarationLine);
    access = SourceBrowserObject::PrivateAccess;
    for (;;) {
        getToken();
        declStartLine = line();
        if (token == Identifier &&
            (lexer->tokenText == QLatin1String("Q_PROPERTY") || lexer->tokenText == QLatin1String("Q_ENUM") ||
             lexer->tokenText == QLatin1String("Q_OVERRIDE"))) {
            // Stops on the ')' of the macro, and the loop's own getToken steps past it, so its
            // arguments are not taken for members.
            while (token != ')' && token != EndOfInput)
                getToken();
            if (token == EndOfInput)
                break;
            continue;
        }
        if (isGenericToken()) {
            parseGenericToken(klass);
            continue;
        }
        if (parseClassToken(klass))
            break;
    }
    access = saved;
}

// Handles one member or access word; true means that the class body is over, by its closing brace
// or by the end of input. Unlisted tokens are ignored: in 'friend class X;' the first word is
// dropped and the rest is a class header without a body.
bool SourceBrowserCParser::parseClassToken(SourceBrowserContainer *klass)
{
    switch (token) {
    case Protected:
        access = SourceBrowserObject::ProtectedAccess;
        events->visibilityChange(access, line());
        return false;
    case Public:
        access = SourceBrowserObject::PublicAccess;
        events->visibilityChange(access, line());
        return false;
    case Private:
        access = SourceBrowserObject::PrivateAccess;
        events->visibilityChange(access, line());
        return false;
    case '}':
        klass->declarationEndLine = line();
        return true;
    case EndOfInput:
        return true;
    case Class:
    case Struct:
        parseClassDeclaration(klass, true);
        return false;
    case Virtual: {
        getToken();
        SourceBrowserMethod *method = parseMethodDeclaration();
        if (method) {
            // The same method may already be known along with its definition. That place is copied
            // over before the older entry is removed, since the new one has only seen the
            // declaration.
            if (SourceBrowserMethod *older = klass->getMethod(method)) {
                method->definitionFile = older->definitionFile;
                method->definitionLine = older->definitionLine;
                method->definitionEndLine = older->definitionEndLine;
                klass->removeMethod(older);
            }
            method->setVirtual(true);
            klass->addObject(method);
        }
        return false;
    }
    case Const:
    case Identifier:
        if (access != SourceBrowserObject::GlobalAccess) {
            parseMethodsAndVariables(klass);
            // A static or register seen before this member must not carry over to the next one.
            staticPending = false;
        }
        return false;
    default:
        return false;
    }
}

void SourceBrowserCParser::parseNamespace(SourceBrowserContainer *container)
{
    auto *scope = new SourceBrowserContainer;
    scope->phylum = SourceBrowserObject::NamespacePhylum;
    scope->region = lexer->regionName;
    scope->declarationLine = declStartLine;
    scope->declarationFile = path;
    scope->definitionFile = path;
    // Before the next getToken, which may scan a block comment inside the namespace and replace
    // the pending one.
    attachComment(scope, scope->declarationLine);
    getToken();
    if (token == '{') {
        // Named after the file: in /src/a.cpp it becomes '(a.cpp)'. Several unnamed namespaces in
        // one container of that file are thus merged by findScope below, while those of files with
        // other names stay apart.
        scope->name = QLatin1Char('(') + path.section(QLatin1Char('/'), -1) + QLatin1Char(')');
    } else {
        scope->name = lexer->tokenText;
        const int headLine = declStartLine;
        for (;;) {
            getToken();
            if (token == '{' || token == EndOfInput)
                break;
            // Reported once for each token between the name and the brace, at the line where the
            // namespace began.
            report(QStringLiteral("Bad namespace identifier"), headLine + 1);
        }
    }
    getToken();
    // A reopened namespace goes on filling its first entry, which keeps its own declaration line
    // and comment; the new object is discarded.
    if (SourceBrowserContainer *existing = container->findScope(scope->name)) {
        delete scope;
        scope = existing;
    } else {
        container->addObject(scope);
    }
    if (nesting >= MaximumNesting) {
        // Too deep to follow: the rest of the body is passed over, braces counted.
        int depth = 1;
        // The opening brace has already been consumed, so the count starts at 1 and the loop stops
        // on the namespace's own closing brace, just where the normal path would leave it.
        while (token != EndOfInput) {
            if (token == '{')
                ++depth;
            else if (token == '}' && --depth == 0)
                break;
            getToken();
        }
        return;
    }
    ++nesting;
    // Classes and stray blocks consume their own braces, so a '}' seen here belongs to the
    // namespace. It stays current for the caller to step past.
    while (token != '}' && token != EndOfInput) {
        declStartLine = line();
        if (isGenericToken())
            parseGenericToken(scope);
        else
            parseTopLevelToken(scope);
        getToken();
    }
    --nesting;
    if (token == '}')
        scope->declarationEndLine = line();
}

void SourceBrowserCParser::parseGenericToken(SourceBrowserContainer *container)
{
    switch (token) {
    case Static:
    case Register:
        // Only noted here; the declaration that follows is read in a later round of the caller's
        // loop.
        staticPending = true;
        break;
    case Enum:
        // An enum outside a typedef is read just to get past it, and the result is thrown away.
        delete parseEnum();
        break;
    case Template:
        getToken();
        // Leaves the closing '>' current, so the caller goes on with the templated declaration as
        // if it stood alone.
        if (token == '<')
            parseTemplate();
        break;
    case Typedef:
        getToken();
        if (token == Const || token == Volatile || token == Identifier) {
            SourceBrowserVariable *alias = parseVariable(false, SourceBrowserObject::TypedefPhylum);
            if (alias && !alias->name.isEmpty())
                container->addObject(alias);
            else
                delete alias;
        } else if (token == Union || token == Struct) {
            // Null means there is no structure to keep; the rest of the typedef is then passed
            // over up to its semicolon.
            SourceBrowserContainer *structure = parseStruct(container);
            if (!structure) {
                while (token != ';' && token != EndOfInput)
                    getToken();
            } else {
                if (token == Identifier) {
                    // An untagged structure takes the typedef's name: 'typedef struct { int a; }
                    // Point;' is stored as 'Point'. One that already has a name keeps it.
                    if (structure->name.isEmpty()) {
                        structure->name = lexer->tokenText;
                        container->addObject(structure);
                    }
                }
                // Zero links means that no container took the structure, so it is still owned
                // here.
                if (structure->links == 0)
                    delete structure;
                while (token != ';' && token != EndOfInput)
                    getToken();
            }
        } else if (token == Enum) {
            SourceBrowserEnum *enumeration = parseEnum();
            // parseEnum has stepped past the closing brace, so in 'typedef enum { Red, Green }
            // Color;' the current token is 'Color'. Without a name there the enumeration is not
            // kept.
            if (token == Identifier) {
                enumeration->name = lexer->tokenText;
                container->addObject(enumeration);
            } else {
                delete enumeration;
            }
            while (token != ';' && token != EndOfInput)
                getToken();
        }
        // Parsing a typedef may leave tokens behind, and the next declaration has to start with an
        // empty stack.
        tokenStack.clear();
        break;
    default:
        break;
    }
}

// Does not return null, and the caller owns the result: it has to store or delete it. The tag is
// not recorded; a name can only come from a typedef.
SourceBrowserEnum *SourceBrowserCParser::parseEnum()
{
    auto *enumeration = new SourceBrowserEnum(SourceBrowserObject::EnumPhylum);
    enumeration->region = lexer->regionName;
    enumeration->declarationLine = line();
    enumeration->definitionLine = line();
    enumeration->declarationFile = path;
    enumeration->definitionFile = path;
    attachComment(enumeration, enumeration->declarationLine);
    getToken();
    // The tag and any base type come before the body. A declaration without a body ('enum
    // mode m;') ends at its semicolon rather than reading on into the next declaration.
    while (token != '{' && token != ';' && token != EndOfInput)
        getToken();
    if (token != '{')
        return enumeration;
    getToken();
    while (token != '}' && token != EndOfInput) {
        // Only the first token of each entry is kept, and the rest is passed over up to the comma:
        // '{ A, B = 2, C }' gives A, B and C. A comma before the closing brace adds nothing.
        if (token == Identifier)
            enumeration->values.append(lexer->tokenText);
        while (token != ',' && token != '}' && token != EndOfInput)
            getToken();
        if (token == ',')
            getToken();
    }
    // Unlike the other parsing methods this moves on past the brace, since a typedef's name stands
    // there. For a plain enum it is the semicolon, which the caller's next getToken leaves behind.
    if (token == '}')
        getToken();
    return enumeration;
}
