// The hex editor's file store: its editing rules, and saving (numbered backups, a failed
// write that leaves the file and the modified state as they were).
#include "ide/toolwindows/core/FileBinaryEdit.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using dravo::test::readFile;
using dravo::test::runTool;
using dravo::test::writeFile;

namespace {

// Each test gets its own temporary directory. The backup depth is static and outlives a store, so
// TearDown sets it back to 0; it runs even when an ASSERT ends the test early.
struct StoreFixture : ::testing::Test
{
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void TearDown() override { FileBinaryEdit::setBackupFileDepth(0); }
};

} // namespace

TEST_F(StoreFixture, EditingRules)
{
    // An empty path gives a store with no file behind it, which is editable and growable, unlike a
    // path whose file is missing.
    FileBinaryEdit store{Path(QString())};
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_FALSE(store.isFixedLength());
    EXPECT_EQ(store.length(), 0u);

    // One edit with its expected return value and the whole content afterwards. The steps share
    // one store, so each row starts from the result of the row before and the order matters.
    struct Step
    {
        const char *name;
        std::function<bool(FileBinaryEdit &)> op;
        bool result;
        QByteArray after;
    };
    // Inserting at 3 in an empty store gives three zeros and then A, four bytes in all, while
    // writing at 5 in a five-byte store is refused. The fixed-length flag set in a later row stays
    // on for the rows after it: there a delete zeroes the byte and keeps the length. Arrays with
    // zeros inside need their explicit length.
    const std::vector<Step> steps = {
        {"insert past the end pads with zeros", [](auto &s) { return s.insertByte(3, 0x41); }, true,
         QByteArray("\0\0\0A", 4)},
        {"insert at the front", [](auto &s) { return s.insertByte(0, 0x42); }, true, QByteArray("B\0\0\0A", 5)},
        {"write an existing byte", [](auto &s) { return s.writeByte(1, 0x43); }, true, QByteArray("BC\0\0A", 5)},
        {"write past the end", [](auto &s) { return s.writeByte(5, 0x44); }, false, QByteArray("BC\0\0A", 5)},
        {"delete a byte", [](auto &s) { return s.deleteByte(2); }, true, QByteArray("BC\0A", 4)},
        {"delete past the end", [](auto &s) { return s.deleteByte(4); }, false, QByteArray("BC\0A", 4)},
        {"grow", [](auto &s) { return s.reSize(6); }, true, QByteArray("BC\0A\0\0", 6)},
        {"shrink", [](auto &s) { return s.reSize(2); }, true, QByteArray("BC")},
        {"fixed length refuses insert", [](auto &s) { s.setFixedLength(true); return s.insertByte(0, 1); }, false,
         QByteArray("BC")},
        {"fixed length delete clears", [](auto &s) { return s.deleteByte(0); }, true, QByteArray("\0C", 2)},
        {"fixed length refuses resize", [](auto &s) { return s.reSize(9); }, false, QByteArray("\0C", 2)},
        {"fixed length delete past the end", [](auto &s) { return s.deleteByte(2); }, false, QByteArray("\0C", 2)},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(step.op(store), step.result) << step.name;
        EXPECT_EQ(store.bytes(), step.after) << step.name;
    }
    EXPECT_TRUE(store.modified());
    // The store now holds 00 43. Without a start address a miss gives 0, the same as a hit on the
    // first byte; with one, a miss gives -1, also when the start lies past the end.
    EXPECT_EQ(store.findByte(uchar('C')), 1u);
    EXPECT_EQ(store.findByte(uchar('Z')), 0u);
    EXPECT_EQ(store.findByte(uchar('C'), 0), 1);
    EXPECT_EQ(store.findByte(uchar('C'), 2), -1);
    EXPECT_EQ(store.findByte(uchar('C'), 99), -1);
    // Both variables start with values the call must change, which shows that a failed read sets
    // the byte to 0 and the flag to false.
    unsigned char byte = 7;
    bool ok = true;
    store.readByte(5, byte, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(byte, 0);
}

TEST_F(StoreFixture, ReadOnlyForcesFixedLength)
{
    FileBinaryEdit store{Path(QString())};
    store.toggleReadOnly();
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_TRUE(store.isFixedLength());
    // While the store is read-only, a request to lift the fixed length has no effect.
    store.setFixedLength(false);
    EXPECT_TRUE(store.isFixedLength());
    // Leaving read-only does not restore the growable state; the fixed length has to be lifted by
    // its own call.
    store.toggleReadOnly();
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_TRUE(store.isFixedLength());
    store.setFixedLength(false);
    EXPECT_FALSE(store.isFixedLength());
}

TEST_F(StoreFixture, OpensFilesByTheirAccess)
{
    writeFile(path("data.bin"), QByteArray("\x01\x02\x03", 3));
    FileBinaryEdit existing{Path(path("data.bin"))};
    EXPECT_EQ(existing.bytes(), QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(existing.isReadOnly());
    EXPECT_FALSE(existing.modified());

    // A file that does not exist yet is not writable: read-only, fixed, empty; saving it fails
    // without a message.
    FileBinaryEdit missing{Path(path("missing.bin"))};
    EXPECT_TRUE(missing.isReadOnly());
    EXPECT_EQ(missing.length(), 0u);
    // The read-only flag is cleared first so that the failed save below does not rest on it.
    missing.setReadOnly(false);
    EXPECT_FALSE(missing.save());

    QByteArray data("xyz");
    // New data set this way counts as loaded and not as edited, so tests that need a modified
    // store write a byte afterwards.
    existing.setData(&data);
    EXPECT_EQ(existing.bytes(), data);
    EXPECT_FALSE(existing.modified());
}

TEST_F(StoreFixture, SaveRotatesNumberedBackups)
{
    const QString file = path("image.bin");
    writeFile(file, "v0");
    FileBinaryEdit::setBackupFileDepth(3);
    FileBinaryEdit store{Path(file)};
    // With depth 3 the first save puts v0 in backup 1, and each later save moves the backups up by
    // one. The fourth would need a place for v0 beyond 3, so v0 is dropped and v3, v2 and v1
    // remain.
    for (int version = 1; version <= 4; ++version) {
        QByteArray data = QByteArray("v") + QByteArray::number(version);
        store.setData(&data);
        // The byte written equals the one already there, so the content stays "v" and the number.
        store.writeByte(0, 'v');
        ASSERT_TRUE(store.save()) << version;
        EXPECT_FALSE(store.modified());
    }
    // The shell sorts the names it expands, so the output can be compared as a whole, and it also
    // shows that no fourth backup exists.
    const auto ls = runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("ls image.bin*")}, {}, 10000,
                            dir.path());
    EXPECT_EQ(ls.out, "image.bin\nimage.bin.bak\nimage.bin.bak.2\nimage.bin.bak.3\n");
    EXPECT_EQ(readFile(file), "v4");
    // Backup 1 is the newest and carries no number in its name; numbers start with .bak.2.
    EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 1)), "v3");
    EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 2)), "v2");
    EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 3)), "v1");
}

TEST_F(StoreFixture, FailedWriteKeepsTheFileAndTheModifiedState)
{
    const QString file = path("big.bin");
    const QByteArray original(1000, 'o');
    writeFile(file, original);
    FileBinaryEdit::setBackupFileDepth(2);
    FileBinaryEdit store{Path(file)};
    // 64 KiB is far over the 4096-byte limit set below, while the 1000-byte original and a copy of
    // it fit.
    QByteArray bigger(64 * 1024, 'n');
    store.setData(&bigger);
    store.writeByte(0, 'N');
    ASSERT_TRUE(store.modified());

    // A file size limit stands in for a full disk: the write comes back short.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Just the soft limit is lowered, so the process can raise it again without privileges.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the store can handle.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    dravo::test::WarningCapture warnings;
    const bool saved = store.save();
    // The limit holds for the whole process, so it is lifted before the checks: an ASSERT may
    // leave the test early, and later writes need the room.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().at(0).startsWith(QStringLiteral("Can't write ") + file)) << warnings.messages().at(0).toStdString();

    EXPECT_FALSE(saved);
    EXPECT_TRUE(store.modified());
    EXPECT_EQ(readFile(file), original);
    EXPECT_FALSE(QFile::exists(FileBinaryEdit::backupName(file, 1)));
    // The complete listing also shows that no temporary file was left beside the original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.bin")});
    EXPECT_FALSE(store.errorText().isEmpty());

    // The same save with room succeeds.
    EXPECT_TRUE(store.save());
    EXPECT_EQ(readFile(file).size(), bigger.size());
    EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 1)), original);
}

// Backups there already stay as they were when the save fails (the disk full at the file's own
// write, at the backup's copy): nothing moves up and the oldest is not dropped.
TEST_F(StoreFixture, AFailedSaveKeepsEveryBackup)
{
    // At 4096 the existing file can be copied and the new content fails. At 1500 the file is made
    // 3000 bytes long, so the copy for the backup already exceeds the limit.
    for (const int limit : {4096, 1500}) {
        SCOPED_TRACE(limit);
        const QString file = path("kept.bin");
        writeFile(file, QByteArray(1000, 'o'));
        writeFile(FileBinaryEdit::backupName(file, 1), "backup one");
        writeFile(FileBinaryEdit::backupName(file, 2), "backup two");
        if (limit == 1500)
            writeFile(file, QByteArray(3000, 'o')); // its copy does not fit
        // The content differs between the rounds, 1000 or 3000 bytes, so it is read back for the
        // comparisons below.
        const QByteArray before = readFile(file);
        FileBinaryEdit::setBackupFileDepth(2);
        FileBinaryEdit store{Path(file)};
        QByteArray bigger(64 * 1024, 'n');
        store.setData(&bigger);
        store.writeByte(0, 'N');
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        small.rlim_cur = rlim_t(limit);
        auto *previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        dravo::test::WarningCapture warnings;
        const bool saved = store.save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(store.errorText().contains(file)) << store.errorText().toStdString();
        // The error text must carry the system's own reason for passing the size limit, as well as
        // the file name.
        EXPECT_TRUE(store.errorText().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << store.errorText().toStdString();
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 1)), "backup one");
        EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 2)), "backup two");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  (QStringList{"kept.bin", "kept.bin.bak", "kept.bin.bak.2"}));
        // With room the backups move up and the oldest goes.
        EXPECT_TRUE(store.save());
        // With depth 2 the old file becomes backup 1, "backup one" moves to 2 and "backup two" is
        // gone.
        EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 1)), before);
        EXPECT_EQ(readFile(FileBinaryEdit::backupName(file, 2)), "backup one");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  (QStringList{"kept.bin", "kept.bin.bak", "kept.bin.bak.2"}));
        // The second round uses the same names and has to start from an empty directory.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }
}

TEST_F(StoreFixture, SaveAsAdoptsTheNewFile)
{
    writeFile(path("a.bin"), "abc");
    FileBinaryEdit store{Path(path("a.bin"))};
    // A read-only store can still be saved under another name, and the store then takes on the
    // state of the new file.
    store.setReadOnly(true);
    // The directory "sub" does not exist yet, so saveAs has to create it.
    ASSERT_TRUE(store.saveAs(Path(path("sub/b.bin"))));
    EXPECT_EQ(store.filename().osPathQString(), path("sub/b.bin"));
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_EQ(readFile(path("sub/b.bin")), "abc");
}
