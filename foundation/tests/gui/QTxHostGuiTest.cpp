/*
 * Checks that a widget counts as its own ancestor and a null one has none, and that the wheel
 * setting is read back from the application.
 */
#include "foundation/gui/QTxHostGui.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

TEST(QTxHostGui, AncestorWalksTheParentChain)
{
    QWidget top;
    auto *middle = new QWidget(&top);
    auto *leaf = new QWidget(middle);
    QWidget other;
    EXPECT_TRUE(QTx::isAncestor(leaf, leaf));
    EXPECT_TRUE(QTx::isAncestor(leaf, &top));
    EXPECT_TRUE(QTx::isAncestor(leaf, middle));
    EXPECT_FALSE(QTx::isAncestor(&top, leaf)); // the walk goes up only
    EXPECT_FALSE(QTx::isAncestor(leaf, &other));
    EXPECT_FALSE(QTx::isAncestor(nullptr, &top));

    QApplication::setWheelScrollLines(5);
    EXPECT_EQ(QTx::wheelScrollLines(), 5);
}
