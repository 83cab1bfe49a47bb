/*
 * Registers each syntax-tree node as it is constructed and frees them all together in clear(), if
 * auto-deletion is on; nodes do not delete their children, so none is freed twice.
 */
#include "target/stapl/STAPLTree.h"

namespace {

// A function-local static is created on first use, so it exists before any node registers.
std::vector<STAPLTree *> &allTrees()
{
    static std::vector<STAPLTree *> trees;
    return trees;
}

bool autoDelete = false;

} // namespace

STAPLTree::STAPLTree(STAPLToken tag, const QString &text) : tag(tag), text(text)
{
    STAPLTreeRegistry::add(this);
}

STAPLTree::STAPLTree(STAPLToken tag, STAPLTree *first, STAPLTree *second) : tag(tag)
{
    children.append(first);
    children.append(second);
    STAPLTreeRegistry::add(this);
}

STAPLTree::STAPLTree(STAPLToken tag) : tag(tag)
{
    if (tag == STAPL_TOKEN_BIT_VECTOR)
        value.type = STAPLValue::BooleanArray;
    else if (tag == STAPL_TOKEN_INTEGER_VECTOR)
        value.type = STAPLValue::IntegerArray;
    STAPLTreeRegistry::add(this);
}

STAPLTree::~STAPLTree() = default;

void STAPLTreeRegistry::add(STAPLTree *tree)
{
    allTrees().push_back(tree);
}

void STAPLTreeRegistry::setAutoDelete(bool on)
{
    autoDelete = on;
}

void STAPLTreeRegistry::clear()
{
    std::vector<STAPLTree *> trees;
    // Taken out first, so the registry is already empty while the nodes are deleted.
    trees.swap(allTrees());
    if (autoDelete)
        for (STAPLTree *tree : trees)
            delete tree;
}

qsizetype STAPLTreeRegistry::count()
{
    return qsizetype(allTrees().size());
}
