// The program-level half of the STAPL parser: notes, actions, data blocks, procedures and
// data declarations, and the lookups of top-level items by name.
#include "target/stapl/STAPLParser.h"

void STAPLParser::parseProgram()
{
    while (acceptToken(STAPL_TOKEN_NOTE)) {
        QString ignored;
        requireToken(STAPL_TOKEN_STRING, ignored);
        requireToken(STAPL_TOKEN_STRING, ignored);
        requireToken(STAPL_TOKEN_SEMICOLON);
    }
    program = nullptr;
    while (token != STAPL_TOKEN_EOF && token != STAPL_TOKEN_CRC) {
        STAPLTree *item = nullptr;
        if (acceptToken(STAPL_TOKEN_ACTION)) {
            item = parseACTION();
        } else if (acceptToken(STAPL_TOKEN_DATA)) {
            item = parseDATA();
        } else if (acceptToken(STAPL_TOKEN_PROCEDURE)) {
            item = parsePROCEDURE();
        } else {
            error(QStringLiteral("unexpected token"));
            getToken();
        }
        if (log()->errors() > 99) {
            error(QStringLiteral("too many errors"));
            return;
        }
        if (item) {
            if (!program)
                program = new STAPLTree(STAPL_TOKEN_BEGIN);
            program->children.append(item);
        }
    }
}

STAPLTree *STAPLParser::parsePROCEDURE()
{
    QString name;
    if (requireToken(STAPL_TOKEN_IDENTIFIER, name))
        log()->addMessage(QStringLiteral("Parsing procedure \"%1\"").arg(name));
    STAPLTree *uses = nullptr;
    if (acceptToken(STAPL_TOKEN_USES)) {
        do {
            QString used;
            requireToken(STAPL_TOKEN_IDENTIFIER, used);
            STAPLTree *node = new STAPLTree(STAPL_TOKEN_USES, used.isNull() ? QString(QLatin1String("")) : used);
            node->children.append(uses);
            uses = node;
        } while (acceptToken(STAPL_TOKEN_COMMA));
    }
    requireToken(STAPL_TOKEN_SEMICOLON);
    STAPLTree *body = parseStatementSequence();
    requireToken(STAPL_TOKEN_ENDPROC);
    requireToken(STAPL_TOKEN_SEMICOLON);
    STAPLProcedure *procedure = new STAPLProcedure(name.isNull() ? QString(QLatin1String("")) : name);
    procedure->children.append(uses);
    procedure->children.append(body);
    return procedure;
}

STAPLTree *STAPLParser::parseDATA()
{
    QString name;
    if (requireToken(STAPL_TOKEN_IDENTIFIER, name))
        log()->addMessage(QStringLiteral("Parsing data block \"%1\"").arg(name));
    STAPLDataBlock *block = new STAPLDataBlock(name.isNull() ? QString(QLatin1String("")) : name);
    requireToken(STAPL_TOKEN_SEMICOLON);
    while ((token == STAPL_TOKEN_INTEGER || token == STAPL_TOKEN_BOOLEAN) && !m_abandoned) {
        const STAPLToken kind = token;
        getToken();
        STAPLTree *pair = parseDataDeclaration(kind);
        block->children.append(pair->child(0));
        block->children.append(pair->child(1));
    }
    requireToken(STAPL_TOKEN_ENDDATA);
    requireToken(STAPL_TOKEN_SEMICOLON);
    return block;
}

STAPLTree *STAPLParser::parseACTION()
{
    QString name;
    if (!requireToken(STAPL_TOKEN_IDENTIFIER, name))
        return nullptr;
    if (token == STAPL_TOKEN_STRING)
        getToken(); // the description
    requireToken(STAPL_TOKEN_ASSIGN);
    STAPLTree *action = new STAPLTree(STAPL_TOKEN_ACTION, name);
    for (;;) {
        QString procedure;
        requireToken(STAPL_TOKEN_IDENTIFIER, procedure);
        STAPLToken tag = STAPL_TOKEN_REQUIRED;
        if (acceptToken(STAPL_TOKEN_OPTIONAL) || acceptToken(STAPL_TOKEN_RECOMMENDED))
            tag = STAPL_TOKEN_OPTIONAL;
        action->children.append(new STAPLTree(tag, procedure.isNull() ? QString(QLatin1String("")) : procedure));
        if (acceptToken(STAPL_TOKEN_SEMICOLON))
            return action;
        if (!requireToken(STAPL_TOKEN_COMMA)) {
            error(QStringLiteral("identifier or ';' expected"));
            return action;
        }
        if (m_abandoned)
            return action;
    }
}

STAPLTree *STAPLParser::parseDataDeclaration(STAPLToken kind)
{
    QString name;
    requireToken(STAPL_TOKEN_IDENTIFIER, name);
    if (name.isNull())
        name = QLatin1String("");
    STAPLTree *size = nullptr;
    STAPLTree *assignment;
    if (acceptToken(STAPL_TOKEN_LBRACKET)) {
        size = parseExpression();
        requireToken(STAPL_TOKEN_RBRACKET);
        STAPLTree *value = acceptToken(STAPL_TOKEN_ASSIGN)
            ? parseExpression()
            : new STAPLTree(kind == STAPL_TOKEN_BOOLEAN ? STAPL_TOKEN_BIT_VECTOR : STAPL_TOKEN_INTEGER_VECTOR);
        STAPLTree *whole = new STAPLTree(STAPL_TOKEN_LBRACKET, new STAPLTree(STAPL_TOKEN_IDENTIFIER, name),
                                         new STAPLTree(STAPL_TOKEN_RANGE));
        assignment = new STAPLTree(STAPL_TOKEN_ASSIGN, whole, value);
    } else {
        STAPLTree *value = acceptToken(STAPL_TOKEN_ASSIGN) ? parseExpression() : new STAPLTree(STAPL_TOKEN_NUMBER);
        assignment = new STAPLTree(STAPL_TOKEN_ASSIGN, new STAPLTree(STAPL_TOKEN_IDENTIFIER, name), value);
    }
    requireToken(STAPL_TOKEN_SEMICOLON);
    STAPLTree *declaration = new STAPLTree(kind, name);
    declaration->children.append(size);
    return new STAPLTree(STAPL_TOKEN_BEGIN, declaration, assignment);
}

STAPLTree *STAPLParser::findProcedure(const QString &name) const
{
    if (!program)
        return nullptr;
    for (STAPLTree *item : std::as_const(program->children))
        if (item && item->tag == STAPL_TOKEN_PROCEDURE && item->text == name)
            return item;
    return nullptr;
}

STAPLDataBlock *STAPLParser::findData(const QString &name) const
{
    if (!program)
        return nullptr;
    for (STAPLTree *item : std::as_const(program->children))
        if (item && item->tag == STAPL_TOKEN_DATA && item->text == name)
            return dynamic_cast<STAPLDataBlock *>(item);
    return nullptr;
}
