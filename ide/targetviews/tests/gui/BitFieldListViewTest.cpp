// The bit-field register view offscreen over a register file held by the test: field rows and
// their texts, change marks, edits of registers and fields by access kind, updates that skip
// write-only and read-sensitive registers, groups, pins, and a picture.
#include "ide/targetviews/BitFieldListView.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<unsigned, unsigned long long> registers;
QStringList accesses;

class TestRegister : public BitFieldListViewItem
{
public:
    using BitFieldListViewItem::BitFieldListViewItem;
    void writeRegister(unsigned address, unsigned, unsigned long long value) override
    {
        accesses << QStringLiteral("write %1 0x%2").arg(address).arg(value, 0, 16);
        registers[address] = value & readBack;
    }
    bool readRegister(unsigned address, unsigned, unsigned long long &value) override
    {
        accesses << QStringLiteral("read %1").arg(address);
        value = registers[address];
        return true;
    }
    unsigned long long readBack = ~0ull;
};

class TestView : public BitFieldListView
{
public:
    using BitFieldListView::BitFieldListView;
    BitFieldListViewItem *mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address,
                                                 unsigned size, const char *name, BitFieldRegisterAccess access) override
    {
        return new TestRegister(group, after, address, size, name, access);
    }
};

const BitFieldValues modes[] = {{"Idle", 0}, {"Run", 3}, {"Sleep", 7}};
const BitFields ctrlFields[] = {
    {"EN", "Enables the unit.", 0, 1, 0, 0, 0, nullptr},
    {"MODE", nullptr, 4, 2, 10, 1, 3, modes},
    {"DIV", nullptr, 16, 12, 0, 0, 0, nullptr},
    {"PRE", nullptr, 28, 3, 0, 0, 0, nullptr},
};

struct Fixture : ::testing::Test
{
    void SetUp() override
    {
        registers = {{0x40, 0x430}, {0x44, 0x1'00000002ull}, {0x48, 5}, {0x4C, 9}};
        accesses.clear();
        view.resize(420, 320);
        view.addRegisterGroup("Timer");
        view.addRegister(0x40, "CTRL", "Control register", ReadWrite, 4, 4, ctrlFields);
        view.addRegister(0x44, "WIDE", ReadWrite, 8, 0, nullptr);
        view.addRegister(0x48, "CMD", WriteOnly, 4, 0, nullptr);
        view.addRegister(0x4C, "FIFO", ReadSensitive, 4, 0, nullptr);
        view.update();
        group = view.topLevelItem(0);
        ctrl = static_cast<TestRegister *>(group->child(0));
    }
    TestView view;
    QTreeWidgetItem *group = nullptr;
    TestRegister *ctrl = nullptr;
};

TEST_F(Fixture, FieldsTextsMarksAndEdits)
{
    ASSERT_EQ(group->childCount(), 4);
    EXPECT_EQ(ctrl->text(1), "0x00000430");
    EXPECT_EQ(group->child(1)->text(1), "0x00000002"); // bit 32 never shows
    EXPECT_EQ(group->child(2)->text(1), QString()); // write-only: not read
    EXPECT_EQ(group->child(3)->text(1), QString()); // read-sensitive: not read
    ASSERT_EQ(ctrl->childCount(), 4);
    auto *en = dynamic_cast<BitFieldControllerListItem *>(ctrl->child(0));
    ASSERT_NE(en, nullptr); // one bit without a table: False/True
    EXPECT_EQ(en->texts, QStringList({"False", "True"}));
    EXPECT_EQ(en->text(1), "0");
    EXPECT_EQ(en->valueName(), "False");
    auto *mode = dynamic_cast<BitFieldControllerListItem *>(ctrl->child(1));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->text(1), "7"); // 2 bits at 4 (3) and 1 bit at 10 above them
    EXPECT_EQ(mode->valueName(), "Sleep");
    EXPECT_EQ(ctrl->child(2)->text(1), "0x000"); // 12 bits: three digits
    EXPECT_EQ(ctrl->child(3)->text(1), "0x0");
    EXPECT_EQ(ctrl->textBackgroundStyle(1), 0); // the first value is never a change

    // A field edit writes the whole register with only that field changed, and shows the entry.
    accesses.clear();
    view.setValue(static_cast<BitFieldListItem *>(ctrl->child(2)), "0xABC");
    EXPECT_EQ(accesses.first(), "write 64 0xabc0430");
    EXPECT_EQ(ctrl->text(1), "0x0ABC0430");
    EXPECT_EQ(ctrl->textBackgroundStyle(1), 0xF10);
    EXPECT_EQ(ctrl->child(2)->text(1), "0xABC");

    // Choosing a named value writes both parts of the split field.
    mode->choose(1); // Run = 3: bits 4-5 set, bit 10 clear
    EXPECT_EQ(registers[0x40], 0xABC0030u);
    EXPECT_EQ(mode->text(1), "3");

    // A read-back that differs shows what the register holds.
    ctrl->readBack = 0xFFFF;
    view.setValue(ctrl, "0x12345678");
    EXPECT_EQ(ctrl->text(1), "0x00005678");
    // The same value again clears the mark.
    ctrl->readBack = ~0ull;
    view.setValue(ctrl, "0x5678");
    EXPECT_EQ(ctrl->textBackgroundStyle(1), 0);

    // A write-only register shows what was written, without reading back.
    auto *cmd = static_cast<TestRegister *>(group->child(2));
    accesses.clear();
    view.setValue(cmd, "0b101");
    EXPECT_EQ(accesses, QStringList{"write 72 0x5"});
    EXPECT_EQ(cmd->text(1), "0x00000005");
    view.update();
    EXPECT_FALSE(accesses.contains("read 72"));
    EXPECT_FALSE(accesses.contains("read 76"));
    cmd->update(true);
    EXPECT_TRUE(accesses.contains("read 72"));
    EXPECT_EQ(cmd->badge(0, 0).isNull(), false);
    EXPECT_TRUE(ctrl->badge(0, 0).isNull());

    // Groups: an existing name appends after its last register, a new one goes to the end.
    view.addRegisterGroup("Uart");
    view.addRegister(0x80, "DATA", ReadWrite, 4, 0, nullptr);
    view.addRegisterGroup("Timer");
    view.addRegister(0x50, "LAST", ReadOnly, 4, 0, nullptr);
    EXPECT_EQ(group->child(4)->text(0), "LAST");
    EXPECT_EQ(view.topLevelItem(1)->text(0), "Uart");
    EXPECT_FALSE(group->child(4)->flags() & Qt::ItemIsEditable);

    // Pins.
    int pins = 0;
    QObject::connect(&view, &BitFieldListView::pinToggled, &view, [&pins](BitFieldListViewItem *) { ++pins; });
    ctrl->setPinDown(true);
    EXPECT_TRUE(ctrl->pinned());
    ctrl->setPinDown(true);
    EXPECT_TRUE(ctrl->pinned());

    ctrl->setExpanded(true);
    view.topLevelItem(0)->setExpanded(true);
    view.topLevelItem(1)->setExpanded(true);
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/targetviews/renders");
    QDir().mkpath(dir);
    view.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QImage image(view.size() * view.devicePixelRatioF(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(view.devicePixelRatioF());
    view.render(&image);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("@") + qgetenv("QT_SCALE_FACTOR") : QString();
    EXPECT_TRUE(image.save(dir + "/bitfield-view" + scale + ".png"));

    // Tips: a memory-mapped register names its address; a field its bits; the description shows.
    const QString regTip = view.tipText(ctrl);
    EXPECT_TRUE(regTip.contains("<u>CTRL</u>")) << regTip.toStdString();
    EXPECT_TRUE(regTip.contains("<b>0x40</b>")) << regTip.toStdString();
    EXPECT_TRUE(regTip.contains("<p>Control register</p>"));
    const QString fieldTip = view.tipText(ctrl->child(2));
    EXPECT_TRUE(fieldTip.contains("CTRL[27:16]")) << fieldTip.toStdString();
    EXPECT_TRUE(view.tipText(view.topLevelItem(0)).isEmpty()); // a group

    view.removeRegisterGroup("Uart");
    EXPECT_EQ(view.topLevelItemCount(), 1);
}

} // namespace
