// The declaration half of the parser: functions, methods and their out-of-class
// implementations, argument lists, declarators (pointers, arrays, pointers to functions,
// bit-fields), type texts and plain C structures. The tokens of a declaration are pushed as
// they are read and analysed from the end of the declaration backwards.
#include "ide/navigation/SourceBrowserCParser.h"

using namespace CTokenKind;

// Reads one declaration up to the token that tells its kind: '(' for a function, ';' or '=' for a
// variable. The front of the stack is the token read last, so the helpers take the name first and
// find the type in what remains. The flags remember what was passed on the way: a comma means
// several variables, '::' an implementation outside its class.
void SourceBrowserCParser::parseMethodsAndVariables(SourceBrowserContainer *container)
{
    bool comma = false;
    bool operatorName = false;
    bool qualified = false;
    for (;;) {
        switch (token) {
        case Operator:
            operatorName = true;
            push();
            break;
        case ',':
            comma = true;
            push();
            break;
        case ScopeOperator:
            qualified = true;
            push();
            break;
        case '<':
            // After the word operator a '<' is part of the name, as in 'operator<', and must stay
            // on the stack for takeName().
            if (operatorName)
                push();
            else
                parseTemplate(); // template arguments do not reach the type text
            break;
        default:
            push();
            break;
        }
        getToken();
        // A lone word before a declaration keyword at file or namespace level is a macro such
        // as _BEGIN_STD_C or __BEGIN_DECLS, not the start of this declaration: drop it and
        // read the declaration that the keyword begins.
        if (tokenStack.size() == 1 && tokenStack.first().kind == Identifier &&
            (container == &database->root || container->phylum == SourceBrowserObject::NamespacePhylum) &&
            (token == Typedef || token == Struct || token == Class || token == Enum || token == Extern ||
             token == Static || token == Namespace || token == Template)) {
            // The stack has to be empty and the start line moved on, or the macro's name would end
            // up in the type of the declaration that follows.
            tokenStack.clear();
            declStartLine = line();
            if (isGenericToken())
                parseGenericToken(container);
            else
                parseTopLevelToken(container);
            return;
        }
        // In an operator's name '=' and ';' do not end the loop, so 'operator==' is read whole. A
        // '(' straight after the word operator belongs to the name: in 'operator()(int)' the first
        // '(' is pushed and the second one, which follows ')', ends the loop.
        if (operatorName) {
            if (token == EndOfInput || (token == '(' && frontKind() != Operator))
                break;
        } else if (token == EndOfInput || token == ';' || token == '=' || token == '(') {
            break;
        }
    }

    if (token == '(' && !qualified) {
        // Saved because the look-ahead below replaces the lexer's token text, and the '(' may have
        // to be pushed back with it.
        const QString remembered = lexer->tokenText;
        getToken();
        if (token == '*') {
            // 'R (*name)(...)': a pointer to a function, read as a variable.
            lexer->pushBack('*', QStringLiteral("*"));
            lexer->pushBack('(', QStringLiteral("("));
            getToken();
            SourceBrowserVariable *variable = parseVariable(false, SourceBrowserObject::VariablePhylum);
            if (variable && !variable->name.isEmpty())
                container->addObject(variable);
            else
                delete variable;
        } else {
            // Pushed back in reverse order: the next getToken() gives '(' again and the one after
            // it the token looked at, so fillInParsedMethod() starts at the parenthesis as it
            // expects.
            lexer->pushBack(token, lexer->tokenText);
            lexer->pushBack('(', remembered);
            getToken();
            auto *method = new SourceBrowserMethod;
            method->region = lexer->regionName;
            fillInParsedMethod(method, operatorName, QString());
            addMethod(container, method);
        }
    } else if (token == '(') {
        parseMethodImpl(operatorName, container);
    } else if ((token == ';' || token == '=') && !qualified) {
        // Only unqualified names get here. A qualified one without '(', such as 'int A::count =
        // 0;', adds no object; its tokens are cleared below.
        if (!comma) {
            auto *variable = new SourceBrowserVariable(SourceBrowserObject::VariablePhylum);
            variable->region = lexer->regionName;
            fillInParsedVariable(variable, false);
            if (!variable->name.isEmpty())
                container->addObject(variable);
            else
                delete variable;
        } else {
            fillInMultipleVariable(container);
        }
    }
    tokenStack.clear();
    staticPending = false;
}

// A prototype followed later by the definition in the same scope leaves one method that knows
// both places.
void SourceBrowserCParser::addMethod(SourceBrowserContainer *container, SourceBrowserMethod *method)
{
    // The method belongs to this function from the call on: it is either deleted here for want of
    // a name or handed to the container.
    if (method->name.isEmpty()) {
        delete method;
        return;
    }
    if (SourceBrowserMethod *older = container->getMethod(method)) {
        if (method->definitionLine < 0 && older->definitionLine >= 0) {
            method->definitionFile = older->definitionFile;
            method->definitionLine = older->definitionLine;
            method->definitionEndLine = older->definitionEndLine;
        }
        if (method->declarationLine < 0 && older->declarationLine >= 0) {
            method->declarationFile = older->declarationFile;
            method->declarationLine = older->declarationLine;
            method->declarationEndLine = older->declarationEndLine;
        }
        if (method->comment.isEmpty())
            method->comment = older->comment;
        // Removed only after its places and comment are copied, since older is not used past this
        // point.
        container->removeMethod(older);
    }
    container->addObject(method);
}

// The name from the front of the stack: one token, or with an operator everything back to the
// word operator ("==", "()", "new").
QString SourceBrowserCParser::takeName(bool operatorName)
{
    // The tokens of an operator's name are joined without blanks and the word operator itself is
    // dropped. 'bool operator()' therefore returns "()" and leaves only 'bool' on the stack for
    // the type. An empty stack gives an empty name.
    if (!operatorName)
        return tokenStack.isEmpty() ? QString() : pop().text();
    QString methodName;
    while (!tokenStack.isEmpty() && frontKind() != Operator)
        methodName.prepend(pop().text());
    if (!tokenStack.isEmpty())
        pop();
    return methodName;
}

// Expects the current token to be the '(' and the stack to hold the return type and the name.
// Taking the name and then the type empties the stack, which frees it for the arguments, as they
// are parsed through the same stack.
void SourceBrowserCParser::fillInParsedMethod(SourceBrowserMethod *method, bool operatorName,
                                              const QString &scope)
{
    method->name = takeName(operatorName);
    QString typeText;
    fillInParsedType(typeText);
    if (!typeText.isEmpty())
        method->setType(typeText);
    getToken();
    if (token != ')' && token != ';')
        parseFunctionArgs(method);
    // Sent before the body is passed over and matched by endContainer() at the end on both paths,
    // so a receiver sees where the method begins and ends.
    events->declareContainer(SourceBrowserObject::MethodPhylum, method->name, method->asString(0), scope,
                             declStartLine);
    method->accessKind = access;
    method->setStatic(staticPending);
    getToken();
    if (token == Const) {
        method->setConst(true);
        getToken();
    }
    // A constructor's initialiser list: nothing in it is recorded, the tokens are only read up to
    // a '{'.
    if (token == ':') {
        while (token != '{' && token != EndOfInput)
            getToken();
    }
    if (token == Throw)
        skipThrowClause();
    // The body is skipped, not parsed, so local variables do not become objects. Whatever else
    // follows the argument list makes this a declaration.
    if (token == '{') {
        skipBracketGroup();
        // The start is that of the whole declaration, so with the return type on a line of its own
        // it is that line and not the name's.
        method->definitionLine = declStartLine;
        method->definitionFile = path;
        method->definitionEndLine = line();
        attachComment(method, method->definitionLine);
    } else {
        method->declarationFile = path;
        method->declarationLine = declStartLine;
        method->declarationEndLine = line();
        attachComment(method, method->declarationLine);
    }
    events->endContainer();
}

namespace {

// The class a qualified name such as 'A::B::f' names, by its path "A.B": classes are kept under
// their own names, so a nested one is found among those of its last name.
SourceBrowserContainer *findClassByPath(const SourceBrowserDatabase &database, const QString &classPath)
{
    if (SourceBrowserContainer *found = database.findClass(classPath))
        return found;
    const QString last = classPath.section(QLatin1Char('.'), -1);
    // Without a dot the path is the plain class name, which the first lookup has already tried.
    if (last == classPath)
        return nullptr;
    // For "A.B" the candidates are the classes named B, and the full path picks the one inside A.
    for (SourceBrowserContainer *candidate : database.root.classList()) {
        if (candidate->name == last && candidate->path() == classPath)
            return candidate;
    }
    return nullptr;
}

} // namespace

// Handles a definition such as 'int A::B::f(...)'. From the front the stack is f, ::, B, ::, A,
// int: f becomes the method name, the loop builds the class path "A.B", and 'int' stays as the
// return type. The body's place is then stored in the method already declared in that class; no
// new method is added.
void SourceBrowserCParser::parseMethodImpl(bool operatorName, SourceBrowserContainer *container)
{
    const int implementationLine = line();
    const QString methodName = takeName(operatorName);
    // Tokens between the name and its '::' are dropped, so that the class name comes next.
    while (!tokenStack.isEmpty() && frontKind() != ScopeOperator)
        pop();
    if (!tokenStack.isEmpty())
        pop();
    QString className = tokenStack.isEmpty() ? QString() : pop().text();
    while (frontKind() == ScopeOperator) {
        pop();
        const QString outer = tokenStack.isEmpty() ? QString() : pop().text();
        className = outer + QLatin1Char('.') + className;
    }
    // The name goes back as a single token, even one made of several such as "()". That is why
    // fillInParsedMethod() is called with operatorName false.
    tokenStack.prepend(SourceBrowserCToken{methodName, Identifier});
    // A temporary that serves as the key for finding the declared method; it is never added to a
    // container.
    SourceBrowserMethod implementation;
    fillInParsedMethod(&implementation, false, className);
    if (token == ';')
        return; // a qualified declaration only

    QString searched = className;
    SourceBrowserContainer *klass = findClassByPath(*database, searched);
    // A class named without its namespace: inside N, 'A::f' is first looked up as "A" and then as
    // "N.A".
    if (!klass && !container->path().isEmpty()) {
        searched = container->path() + QLatin1Char('.') + className;
        klass = findClassByPath(*database, searched);
    }
    if (!klass) {
        // Stored line numbers are one lower than those shown in a report.
        report(QStringLiteral("Class ") + searched + QStringLiteral(" not found"), implementationLine + 1);
        return;
    }
    if (SourceBrowserMethod *declared = klass->getMethod(&implementation)) {
        klass->definitionFile = path;
        declared->definitionFile = path;
        // The line of the '(' where the implementation was recognised, which may be below the line
        // of its return type.
        declared->definitionLine = implementationLine;
        declared->definitionEndLine = line();
    } else {
        report(QStringLiteral("Method ") + methodName + QStringLiteral(" not found in class ") + className,
               implementationLine + 1);
    }
}

// The caller owns the returned method. Null means that ';' or the end of input came before an
// argument list; the stack is then cleared so that nothing leaks into the next declaration.
SourceBrowserMethod *SourceBrowserCParser::parseMethodDeclaration()
{
    auto *method = new SourceBrowserMethod;
    method->region = lexer->regionName;
    bool operatorName = false;
    for (;;) {
        // The first '(' of 'operator()' belongs to the name and is pushed like any other token.
        if (token == '(' && !(operatorName && frontKind() == Operator)) {
            fillInParsedMethod(method, operatorName, QString());
            return method;
        }
        if (token == ';' || token == EndOfInput) {
            tokenStack.clear();
            delete method;
            return nullptr;
        }
        if (token == Operator)
            operatorName = true;
        push();
        getToken();
    }
}

// Starts at the first token after '(' and stops at the first token after an argument that is not a
// comma, normally the ')', which is left for the caller.
void SourceBrowserCParser::parseFunctionArgs(SourceBrowserMethod *method)
{
    for (;;) {
        if (SourceBrowserVariable *variable = parseVariable(true, SourceBrowserObject::VariablePhylum)) {
            auto *argument = new SourceBrowserArgument;
            if (!variable->name.isEmpty())
                argument->setName(variable->name);
            if (!variable->type().isEmpty())
                argument->setType(variable->type());
            argument->setNamePos(variable->namePos());
            // 'f(void)' declares no parameters, so a lone void must not count as an argument.
            if (argument->type() == QLatin1String("void"))
                delete argument;
            else
                method->addArgument(argument);
            delete variable;
        }
        if (token != ',')
            break;
        getToken();
    }
}

// Pushes the tokens of one variable or argument until its end and then takes them apart. Returns
// null if there were none, as in an empty argument; otherwise the caller owns the result, which
// may have an empty name.
SourceBrowserVariable *SourceBrowserCParser::parseVariable(bool argumentMode, SourceBrowserObject::Phylum phylum)
{
    for (;;) {
        if (isEndOfVarDecl()) {
            if (tokenStack.isEmpty())
                return nullptr;
            auto *variable = new SourceBrowserVariable(phylum);
            variable->region = lexer->regionName;
            fillInParsedVariable(variable, argumentMode);
            variable->declarationEndLine = line();
            return variable;
        }
        if (token == '=') {
            // Parentheses in the initialiser are not balanced: 'int x = f(a, b)' ends at the comma.
            while (!isEndOfVarDecl())
                getToken();
            continue;
        }
        if (token == '(') {
            getToken();
            if (token != '*') {
                getToken(); // a '(' and the token after it are passed over
                continue;
            }
            // The current token has already moved on to '*', so the '(' before it is added by
            // hand. For 'int (*cb)(int)' the stack then holds the declarator exactly as written.
            tokenStack.prepend(SourceBrowserCToken{QStringLiteral("("), '('});
            push();
            getToken();
            while (token != ')' && token != ';' && token != EndOfInput) {
                push();
                getToken();
            }
            if (token != ')')
                continue;
            push();
            getToken();
            // The parameter list is pushed up to its matching ')', so commas between its
            // parameters do not end the variable.
            if (token == '(') {
                int depth = 0;
                for (;;) {
                    if (token == '(')
                        ++depth;
                    else if (token == ')')
                        --depth;
                    push();
                    getToken();
                    if (depth == 0 || token == ';' || token == EndOfInput)
                        break;
                }
            }
            continue;
        }
        push();
        getToken();
    }
}

// Splits the stack in two: the head takes the name and what follows it, and the rest is the base
// type. 'char *names[4]' gives the name names, the declarator "[]" and the base "char * ",
// together "char * []". The name position is 7, the length of the base, which is where the name
// would stand in the type.
void SourceBrowserCParser::fillInParsedVariable(SourceBrowserVariable *variable, bool argumentMode)
{
    fillInParsedVariableHead(variable);
    const QString declarator = variable->type();
    QString base;
    fillInParsedType(base);
    if (!base.isEmpty())
        variable->setType(base + declarator);
    variable->setNamePos(int(base.size()));
    // Arguments are not announced one by one; they are part of the text sent with their method.
    if (!argumentMode)
        events->declareObject(variable->phylum, variable->name, QString(), variable->declarationLine);
    if (token == '=') {
        while (token != ';' && token != EndOfInput)
            getToken();
    }
    // An unfinished declaration loses its name, and parseMethodsAndVariables() deletes variables
    // without one.
    if (token == EndOfInput)
        variable->name.clear();
    else
        variable->declarationEndLine = line();
    attachComment(variable, variable->declarationLine);
}

void SourceBrowserCParser::fillInParsedVariableHead(SourceBrowserVariable *variable)
{
    while (frontKind() == Const || frontKind() == Volatile)
        pop();
    QString declarator;
    // The front is ')' for a pointer to a function. For 'int (*cb)(int x)' the loop takes "(int
    // x)" back to its '(' and renders "(int ) "; the ')' after cb is added in front, which leaves
    // cb as the next token. The final type is "int ( * ) (int ) ", without either name.
    if (frontKind() == ')') {
        int depth = 0;
        bool inDimension = false;
        int previous = -1; // the token popped before, which follows in the source
        while (!tokenStack.isEmpty()) {
            const SourceBrowserCToken popped = pop();
            const int before = frontKind(); // towards the start of the declaration
            bool render = true;
            if (popped.kind == ']') {
                inDimension = true;
            } else if (popped.kind == '[') {
                inDimension = false;
            } else if (inDimension) {
                // Array sizes are left out, so a parameter's '[4]' shows as empty brackets.
                render = false;
            } else if (popped.kind == Identifier && popped.word == QLatin1String("void") && previous == ')') {
                // A parameter list of just void is shown as empty parentheses; 'void *' is kept,
                // because there the next token is '*'.
                render = false;
            } else if (popped.kind == Identifier &&
                       (before == Identifier || before == '*' || before == '}' || before == '&')) {
                render = false; // a parameter name
            }
            if (popped.kind == ')')
                ++depth;
            else if (popped.kind == '(')
                --depth;
            if (render) {
                if (popped.kind == '(')
                    declarator.prepend(popped.text());
                else
                    declarator.prepend(popped.text() + QLatin1Char(' '));
            }
            previous = popped.kind;
            if (depth == 0)
                break;
        }
        if (frontKind() == ')')
            declarator.prepend(pop().text() + QLatin1Char(' '));
    }
    // Each dimension becomes "[]", so 'm[2][3]' adds "[][]". The depth count gets past brackets
    // inside a size, as in 'a[b[1]]'.
    while (frontKind() == ']') {
        int depth = 0;
        while (!tokenStack.isEmpty()) {
            const int kind = pop().kind;
            if (kind == ']')
                ++depth;
            else if (kind == '[' && --depth == 0)
                break;
        }
        declarator.prepend(QStringLiteral("[]"));
    }
    // The width of a bit-field: for 'unsigned flags : 3' the 3 and the ':' are dropped, so that
    // flags is at the front.
    if (frontKind() == Constant) {
        while (!tokenStack.isEmpty() && frontKind() != Identifier)
            pop();
    }
    if (frontKind() == Identifier) {
        const SourceBrowserCToken candidate = pop();
        const int before = frontKind();
        // The last word is a name only if something of a declaration stands before it. In 'int x'
        // that is x; a lone 'int', as in an unnamed argument, is the type and goes back on the
        // stack.
        if (!tokenStack.isEmpty() &&
            (before == Identifier || before == '}' || before == '*' || before == ',' || before == Const ||
             before == Volatile || before == '&')) {
            variable->name = candidate.text();
        } else {
            tokenStack.prepend(candidate);
            variable->name.clear();
        }
    }
    variable->setType(variable->type() + declarator);
    variable->declarationFile = path;
    variable->declarationLine = line();
    variable->accessKind = access;
}

// Takes 'int *a, b[3]' apart from the right: first b with "[]", then a with "* ". The shared base
// type 'int' is all that is left on the stack after the last round.
void SourceBrowserCParser::fillInMultipleVariable(SourceBrowserContainer *container)
{
    QList<SourceBrowserVariable *> kept;
    for (;;) {
        auto *variable = new SourceBrowserVariable(SourceBrowserObject::VariablePhylum);
        variable->region = lexer->regionName;
        fillInParsedVariableHead(variable);
        // A '*' or '&' belongs to its own declarator.
        while (!tokenStack.isEmpty() && frontKind() != Identifier && frontKind() != ',')
            variable->setType(pop().text() + QLatin1Char(' ') + variable->type());
        const bool more = frontKind() == ',';
        if (more)
            pop();
        variable->declarationEndLine = line();
        kept.append(variable);
        if (!more)
            break;
    }
    QString base;
    fillInParsedType(base);
    // The base is known only after the leftmost variable has been taken, so the types are
    // completed in this second pass: "int []" for b and "int * " for a. The variables are added in
    // reverse of their order in the source.
    for (SourceBrowserVariable *variable : std::as_const(kept)) {
        if (variable->name.isEmpty()) {
            delete variable;
            continue;
        }
        variable->setType(base + variable->type());
        variable->setNamePos(-1);
        container->addObject(variable);
    }
}

// Walks from the back of the stack, the oldest token, and so restores the source order, with a
// blank after each token: "unsigned long ". It empties the stack, so the name must have been taken
// before.
void SourceBrowserCParser::fillInParsedType(QString &out)
{
    for (auto it = tokenStack.crbegin(); it != tokenStack.crend(); ++it)
        out += it->text() + QLatin1Char(' ');
    tokenStack.clear();
}

SourceBrowserContainer *SourceBrowserCParser::parseStruct(SourceBrowserContainer *container)
{
    declStartLine = line();
    for (;;) {
        push();
        getToken();
        if (token == '{' || token == ';' || token == EndOfInput)
            break;
    }
    // A forward declaration, or a variable of a structure type such as 'struct S *next;', has no
    // body and gives no structure.
    if (token != '{') {
        tokenStack.clear();
        return nullptr;
    }
    // Nested structures are parsed by recursion, so the depth is bounded here: a deeper one is
    // passed over as a whole and gives null.
    if (nesting >= MaximumNesting) {
        tokenStack.clear();
        skipBracketGroup();
        getToken();
        return nullptr;
    }
    return fillInParsedStruct(container);
}

SourceBrowserContainer *SourceBrowserCParser::fillInParsedStruct(SourceBrowserContainer *container)
{
    auto *structure = new SourceBrowserContainer;
    structure->phylum = SourceBrowserObject::StructPhylum;
    structure->region = lexer->regionName;
    // Sent without a name, since the name may only follow the closing brace; declareObject() below
    // supplies that one after the container has ended.
    events->declareContainer(SourceBrowserObject::StructPhylum, QString(), QStringLiteral("struct"), QString(),
                             line());
    structure->declarationLine = declStartLine;
    structure->declarationFile = path;
    structure->definitionFile = path;
    if (!container->path().isEmpty())
        structure->scopePath = container->path();
    // The token before '{' is the tag in 'struct point {'. In 'struct {' it is the keyword itself,
    // and the name stays empty for now.
    if (frontKind() == Identifier)
        structure->name = tokenStack.first().text();
    tokenStack.clear();
    getToken();
    ++nesting;
    parseStructDeclarations(structure);
    --nesting;
    getToken();
    structure->declarationEndLine = line();
    events->endContainer();
    // A name after the brace replaces the tag: 'struct tag { ... } item;' is kept as item.
    if (token == Identifier) {
        structure->name = lexer->tokenText;
        events->declareObject(SourceBrowserObject::StructPhylum, structure->name, QString(), line());
    }
    attachComment(structure, structure->declarationLine);
    // A structure without a name is returned but not added, so a caller has to check links to see
    // whether it must delete the result.
    if (!structure->name.isEmpty())
        container->addObject(structure);
    return structure;
}

// Starts at the first token after '{' and stops on the matching '}' without consuming it;
// fillInParsedStruct() steps over it. The end of input also ends the loop.
void SourceBrowserCParser::parseStructDeclarations(SourceBrowserContainer *structure)
{
    const SourceBrowserObject::Access saved = access;
    // Members of a C structure are public, whatever access applies around it; the outer value is
    // put back at the end.
    access = SourceBrowserObject::PublicAccess;
    while (token != '}' && token != EndOfInput) {
        while (token == Const || token == Volatile)
            getToken();
        if (token == '}' || token == EndOfInput)
            break;
        declStartLine = line();
        if (token == Enum) {
            // The enumeration is parsed only to get past it; the returned object is not kept.
            delete parseEnum();
        } else if (token == Struct || token == Union) {
            SourceBrowserContainer *nested = parseStruct(structure);
            // No container took the nested structure, so it would leak if it were not deleted
            // here.
            if (nested && nested->links == 0)
                delete nested;
        } else if (token == Identifier) {
            parseMethodsAndVariables(structure);
        } else {
            report(QStringLiteral("Bad struct declaration"), declStartLine + 1);
        }
        // Steps over the ';' that ended the member, and over a token reported as bad, so each
        // round moves on. A '}' stays for the loop condition.
        if (token != '}')
            getToken();
    }
    access = saved;
}
