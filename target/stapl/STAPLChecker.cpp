// The STAPL checker: binds the names of each procedure to their declarations and reports what
// is undeclared or declared twice, through the parser's error routine.
#include "target/stapl/STAPLParser.h"

// Fills the name tables of procedures and data blocks, then looks up the names used in each
// procedure body. For a procedure the order is fixed: names brought in by its USES chain, then its
// own declarations, then the lookups, so a GOTO may point forward to a later label. The first two
// steps enter names through addUse; checkUndefineds inserts an assumed declaration itself when a
// lookup fails. The interpreter later resolves names through these same contexts.
void STAPLParser::check(STAPLContext &programContext)
{
    if (!program)
        return;
    for (STAPLTree *item : std::as_const(program->children)) {
        if (!item)
            continue;
        if (auto *procedure = dynamic_cast<STAPLProcedure *>(item)) {
            addUse(programContext, procedure);
            log()->addMessage(QStringLiteral("Checking procedure %1").arg(procedure->text));
            processUses(procedure->child(0), procedure->context);
            processDeclarations(procedure->child(1), procedure->context);
            checkUndefineds(procedure->child(1), procedure->context);
        } else if (auto *block = dynamic_cast<STAPLDataBlock *>(item)) {
            for (STAPLTree *child : std::as_const(block->children))
                processDeclarations(child, block->context);
        }
    }
}

// The tag picks the table, so a label and a variable may share a name while two variables may not.
// On a clash the first declaration stays and an error is raised. Tags that declare nothing are
// ignored, which lets processUses pass each child of a data block.
void STAPLParser::addUse(STAPLContext &context, STAPLTree *node)
{
    QMap<QString, STAPLTree *> *map = nullptr;
    const char *kind = nullptr;
    switch (node->tag) {
    case STAPL_TOKEN_DATA:
        map = &context.dataBlocks;
        kind = "data block";
        break;
    case STAPL_TOKEN_BOOLEAN:
    case STAPL_TOKEN_INTEGER:
        map = &context.variables;
        kind = "variable";
        break;
    case STAPL_TOKEN_PROCEDURE:
        map = &context.procedures;
        kind = "procedure";
        break;
    case STAPL_TOKEN_LABEL:
        map = &context.labels;
        kind = "label";
        break;
    default:
        return;
    }
    if (map->contains(node->text)) {
        error(QStringLiteral("%1 '%2' already defined").arg(QLatin1String(kind), node->text));
        return;
    }
    map->insert(node->text, node);
}

void STAPLParser::processUses(STAPLTree *uses, STAPLContext &context)
{
    for (STAPLTree *node = uses; node && node->tag == STAPL_TOKEN_USES; node = node->child(0)) {
        if (STAPLDataBlock *block = findData(node->text)) {
            addUse(context, block);
            // The block's variables are entered as the very nodes the block holds, so procedures
            // that use the block read and write one shared value.
            for (STAPLTree *child : std::as_const(block->children))
                if (child)
                    addUse(context, child);
        } else if (STAPLTree *procedure = findProcedure(node->text)) {
            addUse(context, procedure);
        } else {
            error(QStringLiteral("using undeclared procedure or data block '%1'").arg(node->text));
        }
    }
}

// Stops at a declaration without descending into it, and collects from nested blocks into the one
// context, so a name has the whole procedure as its scope.
void STAPLParser::processDeclarations(STAPLTree *node, STAPLContext &context)
{
    if (!node)
        return;
    if (node->tag == STAPL_TOKEN_BOOLEAN || node->tag == STAPL_TOKEN_INTEGER || node->tag == STAPL_TOKEN_LABEL) {
        addUse(context, node);
        return;
    }
    for (STAPLTree *child : std::as_const(node->children))
        processDeclarations(child, context);
}

void STAPLParser::checkUndefineds(STAPLTree *node, STAPLContext &context)
{
    if (!node)
        return;
    switch (node->tag) {
    case STAPL_TOKEN_IDENTIFIER:
        if (!context.variables.contains(node->text)) {
            error(QStringLiteral("undeclared variable '%1', assuming 'BOOLEAN %2;'").arg(node->text, node->text));
            // Entering the assumed declaration keeps further uses of the name in this procedure
            // from raising the error again.
            context.variables.insert(node->text, new STAPLTree(STAPL_TOKEN_BOOLEAN, node->text));
        }
        return;
    case STAPL_TOKEN_CALL:
        if (!context.procedures.contains(node->text)) {
            error(QStringLiteral("undeclared procedure '%1', assuming 'PROCEDURE %2;'").arg(node->text, node->text));
            context.procedures.insert(node->text, new STAPLTree(STAPL_TOKEN_PROCEDURE, node->text));
        }
        return;
    case STAPL_TOKEN_GOTO:
        if (!context.labels.contains(node->text)) {
            error(QStringLiteral("undeclared label '%1', assuming '%2:'").arg(node->text, node->text));
            context.labels.insert(node->text, new STAPLTree(STAPL_TOKEN_LABEL, node->text));
        }
        return;
    default:
        // Declarations land here too, so names in an array's dimension are looked up as well.
        for (STAPLTree *child : std::as_const(node->children))
            checkUndefineds(child, context);
    }
}
