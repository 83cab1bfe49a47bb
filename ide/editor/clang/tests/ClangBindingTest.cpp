// Loading and binding the clang library once per process: the real library, a library that
// lacks most functions, and no library at all.
#include "foundation/QTxHost.h"
#include "ide/editor/clang/Clang.h"

#include <gtest/gtest.h>

namespace {

// The binding is one object for the whole process, so what a test loads or fails to load would
// carry over into the next one. The fixture's destructor also runs after a failed ASSERT, so the
// reset and the default library path are restored even when a test stops early.
struct Binding : ::testing::Test {
    ~Binding() override
    {
        theClang().resetForTesting();
        Clang::setLibraryPathForTesting(QString());
    }
};

TEST_F(Binding, TheDistributionsLibraryBindsAllFunctionsOnce)
{
    Clang &clang = theClang();
    EXPECT_FALSE(clang.loadAttempted());
    ASSERT_TRUE(clang.loadOnDemand()) << Clang::libraryPath().toStdString();
    for (const char *name : {"clang_createIndex", "clang_codeCompleteAt", "clang_sortCodeCompletionResults",
                             "clang_getInstantiationLocation", "clang_getCompletionPriority"})
        EXPECT_TRUE(clang.isBound(name)) << name;
    // A second editor finds it loaded.
    EXPECT_TRUE(clang.loadOnDemand());
    CXIndex index = clang.createIndex(0, 0);
    EXPECT_NE(index, nullptr);
    clang.disposeIndex(index);
}

TEST_F(Binding, AMissingLibraryIsTriedOnceAndNeverAgain)
{
    // The path has to be set before the first loadOnDemand, because that call makes the only
    // attempt.
    Clang::setLibraryPathForTesting(QStringLiteral("/nonexistent/bin/libclang.so"));
    Clang &clang = theClang();
    EXPECT_FALSE(clang.loadOnDemand());
    EXPECT_TRUE(clang.loadAttempted());
    // Even once a library is there, the failed load is not retried.
    Clang::setLibraryPathForTesting(QString());
    EXPECT_FALSE(clang.loadOnDemand());
    // After a failed load the wrappers can still be called: creating an index gives null, and
    // disposing of that null is accepted.
    EXPECT_EQ(clang.createIndex(0, 0), nullptr);
    clang.disposeIndex(nullptr);
    EXPECT_FALSE(clang.isBound("clang_createIndex"));
}

TEST_F(Binding, ALibraryWithoutMostFunctionsLoadsAndEveryWrapperIsSafe)
{
    Clang::setLibraryPathForTesting(QStringLiteral(DRAVO_CLANG_STUB));
    Clang &clang = theClang();
    ASSERT_TRUE(clang.loadOnDemand());
    EXPECT_TRUE(clang.isBound("clang_createIndex"));
    EXPECT_FALSE(clang.isBound("clang_sortCodeCompletionResults"));
    CXIndex index = clang.createIndex(0, 0);
    ASSERT_NE(index, nullptr);
    // The unbound functions answer null, zero or failure and call nothing.
    CXUnsavedFile unsaved{"a.c", "int x;\n", 7};
    const char *args[] = {"a.c"};
    EXPECT_EQ(clang.parseTranslationUnit(index, nullptr, args, 1, &unsaved, 1, 9), nullptr);
    // Failure is a non-zero result here, since zero would tell the caller that the unit was
    // reparsed.
    EXPECT_NE(clang.reparseTranslationUnit(nullptr, 1, &unsaved, 0), 0);
    EXPECT_EQ(clang.codeCompleteAt(nullptr, "a.c", 1, 1, &unsaved, 1, 0), nullptr);
    clang.sortCodeCompletionResults(nullptr, 0);
    EXPECT_EQ(clang.getCString(CXString{nullptr, 0}), nullptr);
    EXPECT_TRUE(clang.takeString(CXString{nullptr, 0}).isNull());
    EXPECT_TRUE(clang.equalCursors(clang.getNullCursor(), clang.getNullCursor()));
    // The outputs start as non-null and 7, so the checks pass only if the wrapper itself clears
    // them.
    CXFile file = reinterpret_cast<CXFile>(1);
    unsigned line = 7, column = 7;
    clang.getInstantiationLocation(clang.getCursorLocation(clang.getNullCursor()), &file, &line, &column, nullptr);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(line, 0u);
    // Lower priorities are better in clang, so a fallback of zero would rank an unknown completion
    // first.
    EXPECT_EQ(clang.getCompletionPriority(nullptr), 100u);
    clang.disposeIndex(index);
    // Loading the same path again yields the library already in the process, so its counter
    // includes the disposeIndex call made through the binding: one call, hence 1.
    void *stub = QTx::loadDLL(DRAVO_CLANG_STUB);
    auto disposed = reinterpret_cast<int (*)()>(QTx::getDLLAddress(stub, "clang_stubDisposedCount"));
    ASSERT_NE(disposed, nullptr);
    EXPECT_EQ(disposed(), 1);
    QTx::unloadDLL(stub);
}

} // namespace
