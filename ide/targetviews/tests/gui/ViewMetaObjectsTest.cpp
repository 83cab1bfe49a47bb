// The Qt interfaces the memory, memory-usage, disassembly, bit-field and target-selection views
// publish, which connections elsewhere name: each class's meta-object name and parent, its own
// signals and slots in order with their access and parameter names, the memory window's
// properties, casts by name, and a slot that reaches a derived class's override.
#include "ide/targetviews/BitFieldListView.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/DisassemblyCodeEdit2.h"
#include "ide/targetviews/MemoryUsageWindow.h"
#include "ide/targetviews/MemoryWindow.h"
#include "ide/targetviews/TargetSelectionWidget.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include <gtest/gtest.h>

namespace {

// Serves both as an expected row, filled from literals, and as a row read from a meta-object. It
// holds bare pointers and owns no text, so what they point to must outlive the row; own() sees to
// that for the rows it builds.
struct Method
{
    const char *signature; // normalised
    QMetaMethod::Access access;
    const char *parameters; // names joined by ","
};

// The expected interface of one class. An empty list is a check too: the class must then declare
// no signal, or no slot, of its own.
struct Interface
{
    const QMetaObject *meta;
    const char *className;
    const char *parent;
    std::vector<Method> signalsInOrder;
    std::vector<Method> slotsInOrder;
};

constexpr auto Public = QMetaMethod::Public;
constexpr auto Protected = QMetaMethod::Protected;
constexpr auto Private = QMetaMethod::Private;

// Lists the signals or the slots that the class itself declares, in meta-object order. A slot with
// default arguments appears once more for each shorter form, since moc records those as methods of
// their own.
std::vector<Method> own(const QMetaObject *meta, QMetaMethod::MethodType type)
{
    std::vector<Method> out;
    // Keeps the texts alive after return, as the rows carry only char pointers. Growth of the
    // vector may move the QByteArray objects but not their shared character data, so pointers
    // handed out earlier stay valid. Entries must not be modified or removed while a returned row
    // is in use.
    static std::vector<QByteArray> keep;
    // Starting at methodOffset() leaves out inherited methods, which come first in the index
    // range; starting at 0 would mix in those of QObject and the widget classes.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != type)
            continue;
        keep.push_back(m.methodSignature());
        // Shares its data with the entry just stored, so the pointer taken from it below is still
        // good once this local is gone. It also keeps the signature at hand, since the next
        // push_back makes back() the parameter names.
        const QByteArray signature = keep.back();
        keep.push_back(m.parameterNames().join(','));
        out.push_back({signature.constData(), m.access(), keep.back().constData()});
    }
    return out;
}

// Records the text an override received.
class RenamingView : public BitFieldListView
{
public:
    using BitFieldListView::BitFieldListView;
    QString renamed;

protected:
    // The rename check needs a view but no items, so none is made.
    BitFieldListViewItem *mkBitFieldListViewItem(RegisterGroupListItem *, QTreeWidgetItem *, unsigned, unsigned,
                                                 const char *, BitFieldRegisterAccess) override
    {
        return nullptr;
    }
    // The class has no Q_OBJECT, so this is no new slot: a call by name finds the slot of
    // BitFieldListView and arrives here only through virtual dispatch.
    void onItemRenamed(QTreeWidgetItem *, int col, const QString &text) override
    {
        renamed = QStringLiteral("%1:%2").arg(col).arg(text);
    }
};

} // namespace

TEST(ViewMetaObjects, SignalsSlotsAndParentsInOrder)
{
    // Signatures are in the form moc normalises them to, so a parameter declared as const QString
    // & is written QString. The rows follow declaration order, and adding, removing or moving a
    // signal or slot in a class means the same change here.
    const Interface interfaces[] = {
        {&BitFieldListView::staticMetaObject, "BitFieldListView", "OmbrelListView",
         {{"pinToggled(BitFieldListViewItem*)", Public, "row"}},
         {{"onItemRenamed(QTreeWidgetItem*,int,QString)", Protected, "item,col,text"},
          {"itemPressed(QTreeWidgetItem*,QPoint,int)", Protected, "item,pnt,c"}}},
        {&TargetSelectionWidget::staticMetaObject, "TargetSelectionWidget", "QFrame",
         {{"selected(QString)", Public, "name"}},
         {{"textChanged()", Protected, ""},
          {"matchActivated(int)", Protected, "i"},
          {"itemClicked(QListWidgetItem*)", Protected, "i"},
          {"syncItem(int)", Protected, "i"},
          {"listBoxOnItem(QListWidgetItem*)", Protected, "i"},
          {"close()", Protected, ""}}},
        // The disassembly views derive from the code editor itself (see the report's notes).
        {&DisassemblyCodeEdit::staticMetaObject, "DisassemblyCodeEdit", "CodeEdit", {},
         {{"lineUp()", Public, ""},
          {"pageUp()", Public, ""},
          {"nextLine()", Private, ""},
          {"prevLine()", Private, ""},
          {"changeMode(int)", Private, ""},
          {"refreshDisassembly()", Private, ""},
          {"environmentSettingChanged(QString)", Private, "key"},
          {"showEvent(QShowEvent*)", Private, ""}}},
        {&DisassemblyCodeEdit2::staticMetaObject, "DisassemblyCodeEdit2", "CodeEdit", {}, {}},
        {&MemoryUsageWindow::staticMetaObject, "MemoryUsageWindow", "OmbrelDockWindow", {},
         {{"update()", Public, ""}, {"show()", Public, ""}, {"invalidate()", Public, ""}}},
        {&MemoryUsageListView::staticMetaObject, "MemoryUsageListView", "OmbrelListView", {},
         {{"mouseButtonPressed(int,QTreeWidgetItem*,QPoint,int)", Protected, "button,item,pos,c"},
          {"contextMenuRequested(QTreeWidgetItem*,QPoint,int)", Protected, "item,pos,col"}}},
        {&MemoryWindow::staticMetaObject, "MemoryWindow", "DisplayWindow", {},
         {{"saveToBinary()", Public, ""},
          {"saveToSRecord()", Public, ""},
          {"saveToHex()", Public, ""},
          {"saveToIntelHex()", Public, ""},
          {"saveToTIHex()", Public, ""},
          {"exportToBinary()", Public, ""},
          {"loadFromBinary()", Public, ""},
          {"loadFromSRecord()", Public, ""},
          {"loadFromHex()", Public, ""},
          {"loadFromIntelHex()", Public, ""},
          {"loadFromTIHex()", Public, ""},
          {"setNumColumnsClicked()", Public, ""},
          {"buttonBigJumpUpPressed()", Private, ""},
          {"buttonBigJumpDownPressed()", Private, ""},
          {"buttonSmallJumpUpPressed()", Private, ""},
          {"buttonSmallJumpDownPressed()", Private, ""},
          {"spaceSelected(int)", Private, ""},
          {"sizeInBytesSelected(int)", Private, ""},
          {"radixSelected(int)", Private, ""},
          {"onItemRenamed(QTreeWidgetItem*,int,QString)", Private, "item,col,text"},
          {"evaluate()", Private, ""},
          {"viewBase2Toggled(bool)", Private, "enable"},
          {"viewBase8Toggled(bool)", Private, "enable"},
          {"viewBase10Toggled(bool)", Private, "enable"},
          {"viewSignedBase10Toggled(bool)", Private, "enable"},
          {"viewBase16Toggled(bool)", Private, "enable"},
          {"viewWidth8Toggled(bool)", Private, "enable"},
          {"viewWidth16Toggled(bool)", Private, "enable"},
          {"viewWidth32Toggled(bool)", Private, "enable"},
          {"displayBaseMenu()", Private, ""},
          {"displayWidthMenu()", Private, ""},
          {"addressSpaceChanged(int)", Private, "index"}}},
        {&MemoryWindowListView::staticMetaObject, "MemoryWindowListView", "OmbrelListView", {}, {}},
    };
    for (const Interface &c : interfaces) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.meta->className(), c.className);
        // Stops the test before the next line would dereference a null parent.
        ASSERT_NE(c.meta->superClass(), nullptr);
        EXPECT_STREQ(c.meta->superClass()->className(), c.parent);
        // Runs the same comparison for both kinds, pairing each expected list with the method type
        // that own() filters by.
        for (const auto &[expected, type] : {std::pair(&c.signalsInOrder, QMetaMethod::Signal),
                                             std::pair(&c.slotsInOrder, QMetaMethod::Slot)}) {
            const std::vector<Method> actual = own(c.meta, type);
            // Must be fatal, because the loop below indexes both lists with the same i.
            ASSERT_EQ(actual.size(), expected->size());
            for (size_t i = 0; i < actual.size(); ++i) {
                EXPECT_STREQ(actual[i].signature, (*expected)[i].signature) << i;
                EXPECT_STREQ(actual[i].parameters, (*expected)[i].parameters) << (*expected)[i].signature;
                // Access is compared for slots only; signals are always public in Qt, so their
                // column in the table tells nothing.
                if (type == QMetaMethod::Slot) {
                    EXPECT_EQ(actual[i].access, (*expected)[i].access) << (*expected)[i].signature;
                }
            }
        }
    }
}

TEST(ViewMetaObjects, MemoryWindowPropertiesCastsAndVirtualSlots)
{
    MemoryWindow window("Memory &1", QPixmap(), "Memory1Window", nullptr, "$ide_memory_window");
    const QMetaObject *meta = window.metaObject();
    struct Property
    {
        const char *name;
        QMetaType::Type type;
    };
    // The order counts: entry i is compared with the property at propertyOffset() + i, so
    // addressText must be the first that MemoryWindow declares itself.
    const Property properties[] = {{"addressText", QMetaType::QString}, {"sizeText", QMetaType::QString},
                                   {"addressSpace", QMetaType::QString}, {"radix", QMetaType::Int},
                                   {"dataSize", QMetaType::Int},         {"autoEvaluate", QMetaType::Int},
                                   {"numColumns", QMetaType::Int}};
    // The difference is the number of properties the class adds to its parents, seven here. A
    // mismatch ends the test before the loop can index past either list.
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), int(std::size(properties)));
    for (int i = 0; i < int(std::size(properties)); ++i) {
        const QMetaProperty p = meta->property(meta->propertyOffset() + i);
        EXPECT_STREQ(p.name(), properties[i].name);
        EXPECT_EQ(p.metaType().id(), int(properties[i].type)) << p.name();
        EXPECT_TRUE(p.isReadable() && p.isWritable() && p.isDesignable() && p.isScriptable() && p.isStored()) << p.name();
        EXPECT_FALSE(p.isResettable()) << p.name();
    }
    // Writing 5 to autoEvaluate turns the action on; reading gives 1.
    EXPECT_TRUE(window.setProperty("autoEvaluate", 5));
    EXPECT_EQ(window.property("autoEvaluate").toInt(), 1);
    // setProperty returns true only for a declared property that took the value; for an unknown
    // name it would add a dynamic property and return false.
    EXPECT_TRUE(window.setProperty("autoEvaluate", 0));
    EXPECT_EQ(window.property("autoEvaluate").toInt(), 0);
    EXPECT_TRUE(window.setProperty("addressText", QStringLiteral("0x100")));
    // Read through the C++ getter rather than property(), so the check shows that the property
    // writes the state the getter reports.
    EXPECT_EQ(window.getAddressText(), QStringLiteral("0x100"));
    EXPECT_TRUE(window.setProperty("numColumns", 3));
    EXPECT_EQ(window.getNumColumns(), 3);
    // The text must be null, not just empty: a QString made from "" would fail here.
    EXPECT_TRUE(window.property("addressSpace").toString().isNull()) << "no address-space chooser";

    // Casts by name: the window and its parents; the interfaces it implements.
    EXPECT_TRUE(window.inherits("MemoryWindow"));
    EXPECT_TRUE(window.inherits("DisplayWindow"));
    EXPECT_EQ(qobject_cast<DisplayWindow *>(&window), &window);
    // An interface's part of the object need not begin at the window's own address, so the two
    // casts are compared with each other and not with &window.
    EXPECT_EQ(static_cast<void *>(dynamic_cast<SessionObject *>(&window)),
              static_cast<void *>(static_cast<SessionObject *>(&window)));
    EXPECT_EQ(static_cast<void *>(dynamic_cast<MemoryDump *>(&window)), static_cast<void *>(static_cast<MemoryDump *>(&window)));
    TargetSelectionWidget chooser;
    EXPECT_TRUE(chooser.inherits("QFrame"));
    EXPECT_EQ(qobject_cast<QFrame *>(&chooser), &chooser);

    // The slot reaches the override of a derived view.
    RenamingView view;
    // The slot is found by name and argument type names, so the null item has to be passed as
    // QTreeWidgetItem *. Protected access does not hinder a call by name. The view lives in this
    // thread, so the call is direct and renamed is set on return.
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "onItemRenamed", Q_ARG(QTreeWidgetItem *, nullptr), Q_ARG(int, 1),
                                          Q_ARG(QString, QStringLiteral("0x10"))));
    // Column 1 and text 0x10 are joined by the override as "1:0x10"; had the base version run
    // instead, renamed would still be empty.
    EXPECT_EQ(view.renamed, QStringLiteral("1:0x10"));
}
