// Search-order words, parsing and conditional-compilation words, locals, exception words.
#include "forth/ForthWordsPrivate.h"

#include "forth/ForthInterpreter.h"

#include <algorithm>

using namespace forthwords;

namespace {

// ---- search order ----

WordList *listOf(FSContext *context, std::int64_t id)
{
    // The casts let one comparison reject both ends: -1 becomes 2^64-1, which is above any count.
    // Valid ids run from 0 to wordListCount - 1.
    if (std::uint64_t(id) >= std::uint64_t(context->wordListCount))
        throw ForthException(-266);
    return context->wordLists[std::size_t(id)];
}

// Returns a reference to the array slot, so assigning to it replaces the top entry of the search
// order. The order must not be empty, since a depth of 0 would index far outside the array;
// callers test orderDepth first.
WordList *&top(FSContext *context)
{
    return context->order[std::size_t(context->orderDepth - 1)];
}

// Entries above index 0 keep their old pointers, but they lie beyond orderDepth and no longer
// count. ONLY, SET-ORDER with -1 and setOnlyForth all end here.
void only(FSContext *context)
{
    context->order[0] = context->forthList;
    context->orderDepth = 1;
}

// The code list of a vocabulary word: makes its list the top of the search order.
class FVocabularyChild : public pcode
{
public:
    explicit FVocabularyChild(WordList *list) : wordList(list) {}
    void execute(FSContext *context) override
    {
        if (context->orderDepth == 0)
            throw ForthException(-50, QStringLiteral("No search order (VOCABULARY)"));
        // The top entry is replaced, not pushed: with lists A B in the order, running the word for
        // C gives A C. ALSO beforehand keeps B, giving A B C.
        top(context) = wordList;
    }
    WordList *wordList;
};

FORTH_PRIMITIVE(FForth)
{
    if (context->orderDepth == 0)
        throw ForthException(-50);
    top(context) = context->forthList;
}

FORTH_PRIMITIVE(FDefinitions)
{
    // An empty order is no error here; new definitions then go to the FORTH list.
    context->current = context->orderDepth ? top(context) : context->forthList;
}

FORTH_PRIMITIVE(FForthWordList)
{
    ds(context).push(X(context->forthList->id));
}

FORTH_PRIMITIVE(FGetCurrent)
{
    ds(context).push(X(context->current->id));
}

FORTH_PRIMITIVE(FSetCurrent)
{
    // listOf raises -266 for an unknown id before the assignment, so current keeps its old list.
    context->current = listOf(context, ds(context).pop().lit());
}

FORTH_PRIMITIVE(FGetOrder)
{
    // Ids go out from the bottom of the order to its top, followed by the count. An order holding
    // ids 0 and 2 leaves 0 2 2, which SET-ORDER accepts unchanged.
    for (int i = 0; i < context->orderDepth; ++i)
        ds(context).push(X(context->order[std::size_t(i)]->id));
    ds(context).push(X(context->orderDepth));
}

// The order changes only when every id has been popped and is valid: a half-set order would
// hold entries that name no list.
FORTH_PRIMITIVE(FSetOrder)
{
    const std::int64_t n = ds(context).pop().lit();
    // -1 is a request for the minimum order, so it must be handled before the test that rejects
    // negative counts.
    if (n == -1) {
        only(context);
        return;
    }
    // This bound protects the fixed array below, which has maxOrder slots.
    if (n > FSContext::maxOrder)
        throw ForthException(-49);
    if (n < 0)
        throw ForthException(-50);
    std::array<WordList *, FSContext::maxOrder> entries{};
    // The id nearest the top of the stack belongs to the top of the order, so filling runs
    // downwards. For 0 2 2, n is 2, slot 1 gets id 2 and slot 0 gets id 0. With n = 0 the loop
    // does not run and the order becomes empty.
    for (std::int64_t i = n - 1; i >= 0; --i)
        entries[std::size_t(i)] = listOf(context, ds(context).pop().lit());
    context->order = entries;
    context->orderDepth = int(n);
}

FORTH_PRIMITIVE(FAlso)
{
    if (context->orderDepth == 0)
        throw ForthException(-50);
    if (context->orderDepth >= FSContext::maxOrder)
        throw ForthException(-49);
    // The top entry is doubled, A B becoming A B B, so that a vocabulary word run next overwrites
    // the copy. The depth is raised afterwards because top() finds its slot through orderDepth.
    context->order[std::size_t(context->orderDepth)] = top(context);
    ++context->orderDepth;
}

FORTH_PRIMITIVE(FOnly)
{
    only(context);
}

FORTH_PRIMITIVE(FPrevious)
{
    WordList::popWordList(context);
}

FORTH_PRIMITIVE(FOrder) {}

FORTH_PRIMITIVE(FWordList)
{
    // A list made by WORDLIST has no word that names it, hence the null pointer; VOCABULARY passes
    // its new word there.
    ds(context).push(X(context->make<WordList>(context, nullptr)->id));
}

FORTH_PRIMITIVE(FVocabulary)
{
    const QString name = parseWord(context, ' ', false, false);
    PColonChild *w = context->make<PColonChild>();
    w->name = name;
    // The list is made before the word enters the dictionary, so a full table leaves no vocabulary
    // word behind.
    WordList *list = context->make<WordList>(context, w); // -49 when the table is full
    w->addPcode(context->make<FVocabularyChild>(list));
    w->close();
    // Adding comes last: the word can be found only once its code is in place and closed.
    context->current->add(context, w);
}

FORTH_PRIMITIVE(FWords)
{
    if (context->orderDepth == 0)
        throw ForthException(-50);
    if (!context->messages)
        return;
    int column = 1;
    const QStringList names = top(context)->words.keys();
    for (const QString &name : names) {
        // The extra 1 is the blank after each name. At column 1 a name of 78 characters still fits
        // (1 + 78 + 1 = 80), while one of 79 first starts a new line.
        if (column + name.size() + 1 > 80) {
            context->messages->output(QStringLiteral("\n"));
            column = 1;
        }
        context->messages->output(name + QLatin1Char(' '));
        column += int(name.size()) + 1;
    }
    context->messages->output(QStringLiteral("\n"));
}

// The flag above the execution token is 1 for an immediate word and -1 for any other. A caller
// that finds nothing pushes 0 instead, so the three cases stay distinct.
void pushFound(FSContext *context, PCFA *w)
{
    ds(context).push(w->getCFA());
    ds(context).push(X(w->isImmediate() ? 1 : -1));
}

FORTH_PRIMITIVE(FSearchWordList)
{
    const std::int64_t id = ds(context).pop().lit();
    X name = ds(context).pop();
    // The id is checked before the name is read as a string, so a bad id is reported first.
    WordList *list = listOf(context, id);
    PCFA *w = list->find(name.str());
    if (w)
        pushFound(context, w);
    else
        ds(context).push(X(0));
}

FORTH_PRIMITIVE(FFind)
{
    const QString name = ds(context).pop().str();
    PCFA *w = WordList::findWord(context, name);
    if (w) {
        pushFound(context, w);
    } else {
        ds(context).push(X(name));
        ds(context).push(X(0));
    }
}

// ---- parsing and conditional compilation ----

FORTH_PRIMITIVE(PParen)
{
    // A comment may span lines: while no closing parenthesis is found, the next line is loaded and
    // searched. When the source runs out first, -39 is raised. A StringSource never refills, so
    // there the parenthesis must close within the text.
    for (;;) {
        Source *source = context->source;
        if (!source)
            throw ForthException(-39);
        // The clamp keeps the start of the search inside the current line, whatever value the
        // parse position has.
        const qsizetype at = source->buffer.indexOf(')', qsizetype(std::clamp<std::int64_t>(context->in, 0, source->buffer.size())));
        if (at >= 0) {
            // The position is kept in both the context and the source, and the two must move
            // together. The +1 steps over the parenthesis.
            context->in = at + 1;
            source->pos = int(at + 1);
            return;
        }
        if (!source->refill(context))
            throw ForthException(-39);
    }
}

FORTH_PRIMITIVE(PBackslash)
{
    if (context->source) {
        // Moving to the end of the line makes the next parse find nothing there. Without a source
        // the word does nothing.
        context->in = context->source->buffer.size();
        context->source->pos = int(context->in);
    }
}

FORTH_PRIMITIVE(PChar)
{
    // Case is kept, so a lower-case a yields 97 and not 65. At the end of the line the name is
    // empty and the result is 0.
    const QString name = parseWord(context, ' ', false, true);
    ds(context).push(X(name.isEmpty() ? 0 : int(std::int8_t(name[0].toLatin1()))));
}

// The compiling counterpart of CHAR: it reads the character now and compiles it as a literal, so
// the finished word does no parsing.
FORTH_PRIMITIVE(PBracketChar)
{
    if (context->state == 0)
        throw ForthException(-14);
    const QString name = parseWord(context, ' ', false, true);
    context->compile(context->make<PLiteralChild>(X(name.isEmpty() ? 0 : int(name[0].unicode()))));
}

FORTH_PRIMITIVE(PSQuote)
{
    const QString text = parseTo(context, '"');
    // When interpreting, the string is pushed at once; when compiling, it becomes a literal of the
    // open definition. This is unlike .", which refuses to run while interpreting.
    if (context->state == 0) {
        ds(context).push(X(text));
        return;
    }
    context->checkDefinitionOpen();
    context->compile(context->make<PLiteralChild>(X(text)));
}

FORTH_PRIMITIVE(PWord)
{
    // Only the low byte selects the delimiter, so 32 and 288 both mean a blank. The word read is
    // upper-cased; PARSE goes through parseTo and takes the characters as they stand.
    const char delimiter = char(ds(context).pop().lit() & 0xff);
    ds(context).push(X(parseWord(context, delimiter, false, false)));
}

FORTH_PRIMITIVE(PParse)
{
    const char delimiter = char(ds(context).pop().lit() & 0xff);
    ds(context).push(X(parseTo(context, delimiter)));
}

FORTH_PRIMITIVE(PRefill)
{
    // Having no source counts the same as an exhausted one: both leave 0.
    const bool read = context->source && context->source->refill(context);
    ds(context).push(X(read ? 1 : 0));
}

FORTH_PRIMITIVE(PSourceId)
{
    ds(context).push(X((long long)context->sourceId));
}

FORTH_PRIMITIVE(PQuery)
{
    throw ForthException(-30);
}

FORTH_PRIMITIVE(PSaveInput)
{
    throw ForthException(-267);
}

FORTH_PRIMITIVE(PRestoreInput)
{
    throw ForthException(-267);
}

FORTH_PRIMITIVE(PBracketIf)
{
    // A zero flag skips to whichever comes first at this level, [ELSE] or [THEN], hence mask 3.
    // Any other flag skips nothing, and interpretation simply goes on with the next word.
    if (ds(context).pop() == X(0))
        discard_to(context, 3);
}

FORTH_PRIMITIVE(PBracketElse)
{
    // Being interpreted at all means that the true part has just been run, so the part up to
    // [THEN] has to be skipped. Mask 1 makes it the only stop.
    discard_to(context, 1);
}

// [THEN] only marks a place for discard_to; when it is reached in the normal way there is nothing
// left to do.
FORTH_PRIMITIVE(PBracketThen) {}

FORTH_PRIMITIVE(PBracketDefined)
{
    const QString name = parseWord(context, ' ', false, false);
    pushFlag(context, WordList::findWord(context, name) != nullptr);
}

FORTH_PRIMITIVE(PBracketUndefined)
{
    const QString name = parseWord(context, ' ', false, false);
    pushFlag(context, WordList::findWord(context, name) == nullptr);
}

// ---- locals ----

PCFA *declareLocal(FSContext *context, const QString &name)
{
    if (!context->definition)
        throw ForthException(-256);
    return createTemp(context, name);
}

// Takes the local's name from a string cell instead of the source, so another word can supply it.
// The definition is checked before the pop, so a refused call leaves the name on the stack.
class PParenLocalParen : public pcode
{
public:
    void execute(FSContext *context) override
    {
        if (!context->definition)
            throw ForthException(-256);
        const QString name = ds(context).pop().str();
        PCFA *local = declareLocal(context, name);
        context->compile(context->make<PCall>(local->getToMethod()));
    }
};

// Reads names up to the bar or the end of the line; the list does not continue on the next line.
// With initialised set, each name also gets a compiled call to its store method, and those calls
// later run in the order in which the names were written.
template<bool initialised>
void declareLocals(FSContext *context)
{
    // Checked here as well as in declareLocal, so that an empty list outside a definition is
    // refused too.
    if (!context->definition)
        throw ForthException(-256);
    for (;;) {
        const QString name = parseWord(context, ' ', false, false);
        if (name.isEmpty() || name == QLatin1String("|"))
            return;
        PCFA *local = declareLocal(context, name);
        if (initialised)
            context->compile(context->make<PCall>(local->getToMethod()));
    }
}

FORTH_PRIMITIVE(PLocalsBar)
{
    declareLocals<true>(context);
}

FORTH_PRIMITIVE(PTempsBar)
{
    declareLocals<false>(context);
}

// ---- exceptions ----

FORTH_PRIMITIVE(PCatch)
{
    // The depth is taken without the execution token: with 10 20 and a token on the stack it is 2.
    // The max covers an empty stack, where the pop inside the try block then fails.
    const int depth = std::max(0, ds(context).depth() - 1);
    const int returnDepth = context->returnStack.depth();
    pcode *ip = context->ip;
    const std::size_t loops = context->loops.size();
    try {
        // The pop belongs inside the try block, so that an error in fetching the token is reported
        // as a code like an error in the word itself.
        context->call(ds(context).pop().getCFA());
        ds(context).push(X(0));
    } catch (const ForthException &e) {
        // Depths are restored, not contents: cells that the word overwrote keep their new values.
        // In the example, the stack returns to two cells and the code becomes the third.
        ds(context).set_depth(depth);
        context->returnStack.set_depth(returnDepth);
        // The failed word may have left ip inside its own code; restoring it lets the caller go on
        // after CATCH.
        context->ip = ip;
        // The loops that the exception left end with it.
        if (context->loops.size() > loops)
            context->loops.resize(loops);
        ds(context).push(X(e.code));
    }
}

FORTH_PRIMITIVE(PThrow)
{
    const std::int64_t n = ds(context).pop().lit();
    // Zero is consumed without effect, so a status code can be thrown unconditionally.
    if (n != 0)
        throw ForthException(int(std::int32_t(n)));
}

FORTH_PRIMITIVE(PAbort)
{
    // The same exception as throwing -1, so CATCH can intercept it and leaves -1.
    throw ForthException(-1);
}

} // namespace

namespace forthwords {

void registerSearchWords(FSContext *context)
{
    add<FDefinitions>(context, "DEFINITIONS");
    add<FForthWordList>(context, "FORTH-WORDLIST");
    add<FGetCurrent>(context, "GET-CURRENT");
    add<FSetCurrent>(context, "SET-CURRENT");
    add<FGetOrder>(context, "GET-ORDER");
    add<FSetOrder>(context, "SET-ORDER");
    add<FAlso>(context, "ALSO");
    add<FOnly>(context, "ONLY");
    add<FPrevious>(context, "PREVIOUS");
    add<FOrder>(context, "ORDER");
    add<FWordList>(context, "WORDLIST");
    add<FVocabulary>(context, "VOCABULARY");
    add<FWords>(context, "WORDS");
    add<FSearchWordList>(context, "SEARCH-WORDLIST");
    add<FFind>(context, "FIND");
}

// [DEFINED] and [UNDEFINED] are registered early, with the search-order words.
void registerParsingWords(FSContext *context, bool early)
{
    // Both kinds of call are needed for the full set; the early one returns before the other words
    // are added.
    if (early) {
        add<PBracketDefined>(context, "[DEFINED]", immediate);
        add<PBracketUndefined>(context, "[UNDEFINED]", immediate);
        return;
    }
    // Comments are immediate so that they also work inside a definition, where they must consume
    // source text and compile nothing.
    add<PParen>(context, "(", immediate);
    add<PBackslash>(context, "\\", immediate);
    add<PChar>(context, "CHAR");
    add<PBracketChar>(context, "[CHAR]", immediate);
    add<PSQuote>(context, "S\"", immediate);
    add<PWord>(context, "WORD");
    add<PParse>(context, "PARSE");
    add<PQuery>(context, "QUERY");
    add<PRefill>(context, "REFILL");
    add<PSaveInput>(context, "SAVE-INPUT");
    add<PRestoreInput>(context, "RESTORE-INPUT");
    add<PSourceId>(context, "SOURCE-ID");
    // The conditional words are immediate so that they select source text inside a definition as
    // well.
    add<PBracketIf>(context, "[IF]", immediate);
    add<PBracketElse>(context, "[ELSE]", immediate);
    add<PBracketThen>(context, "[THEN]", immediate);
}

void registerLocalsWords(FSContext *context)
{
    add<PParenLocalParen>(context, "(LOCAL)");
    add<PParenLocalParen>(context, "(TEMP)");
    add<PLocalsBar>(context, "LOCALS|", immediate);
    add<PTempsBar>(context, "TEMPS|", immediate);
}

void registerExceptionWords(FSContext *context)
{
    add<PCatch>(context, "CATCH");
    add<PThrow>(context, "THROW");
    add<PAbort>(context, "ABORT");
}

// FORTH itself comes first: its entry names the FORTH word list.
PCFA *registerForth(FSContext *context)
{
    return addDictionary(context, context->make<FForth>(), "FORTH", 0);
}

// Gives code outside this file access to the file-local helper. forthList must be set by then,
// since it becomes the only entry.
void setOnlyForth(FSContext *context)
{
    only(context);
}

} // namespace forthwords
