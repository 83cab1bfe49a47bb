// The serial loader target: its properties and capabilities, and a real program downloaded,
// verified and read back through a pseudo-terminal pair to an emulated loader board.
#include "LoaderBoardSupport.h"
#include "TargetProgramSupport.h"
#include "TargetTestSupport.h"

#include "expr/links/HDataLinkLoader.h"
#include "expr/loadfile/LoadFileReaders.h"
#include "target/LoaderTargetInterface.h"

#include <QDomDocument>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Gives the properties as "name=value" strings in the order the target reports them, so one
// comparison covers names, defaults and order.
QStringList listed(TargetInterface &target)
{
    PropertyValueList list;
    target.getProperties(list);
    QStringList names;
    for (PropertyValue *v : std::as_const(list))
        names.append(v->propertyClass()->saveName() + "=" + v->toString());
    return names;
}

TEST(SerialLoaderTarget, PropertiesCapabilitiesAndRunControl)
{
    RecordingHost host;
    SerialLoaderTargetInterface target(&host);
    EXPECT_EQ(listed(target), (QStringList{"port=/dev/ttya", "baudrate=9600", "bits=8", "timeout=5000", "noLoadSections="}));
    QDomDocument document;
    QDomElement element = document.createElement("SerialLoaderTargetInterface");
    target.saveProperties(element);
    // Properties still at their defaults are not written. After loading a baudrate of 115200, the
    // second save therefore holds that one attribute and nothing else.
    EXPECT_EQ(element.attributes().count(), 0);
    element.setAttribute("baudrate", "115200");
    target.loadProperties(element);
    QDomElement saved = document.createElement("SerialLoaderTargetInterface");
    target.saveProperties(saved);
    EXPECT_EQ(saved.attributes().count(), 1);
    EXPECT_EQ(saved.attribute("baudrate"), "115200");

    EXPECT_EQ(target.capabilities(), 0x14Fu);
    EXPECT_FALSE(target.isStopped());
    EXPECT_EQ(target.codeMemory(), static_cast<TargetMemoryInterface *>(&target));
    EXPECT_EQ(target.dataMemory(), target.codeMemory());
    EXPECT_EQ(target.wordLength(), 0u);
    // None of these calls needs a connection, and the empty host log below shows that they report
    // nothing.
    EXPECT_TRUE(target.erase());
    target.reset(true, true);
    target.go();
    target.stop();
    EXPECT_TRUE(host.lines.isEmpty());
    const TargetMemoryInterface &memory = target;
    EXPECT_EQ(memory.optimumDownloadBytesFragment(), 1024u);
    EXPECT_EQ(memory.optimumEraseBytesFragment(), 10240u);
    EXPECT_EQ(memory.optimumVerifyBytesFragment(), 65536u);
    EXPECT_EQ(memory.optimumLockBytesFragment(), 0xFFFFFFFFu);
}

TEST(SerialLoaderTarget, MissingPortGivesTheOpenErrorAndStaysUnconnected)
{
    RecordingHost host;
    SerialLoaderTargetInterface target(&host);
    QDomDocument document;
    QDomElement element = document.createElement("SerialLoaderTargetInterface");
    element.setAttribute("port", "/dev/nonexistent");
    target.loadProperties(element);
    try {
        target.connect(QString(), true);
        // Reached only if connect() returns normally; the test expects it to throw.
        ADD_FAILURE() << "connected";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "serial port /dev/nonexistent: open error No such file or directory(2) (the target property "
                               "\"Serial Port\" names the port)");
    }
    EXPECT_FALSE(target.isConnected());
}

// Connects a real target to the emulated board over a pty. Member order matters, because
// destruction runs in reverse: the target goes before the host it points to, and the board joins
// its thread before the flash it refers to and the pty descriptor it reads are gone.
class LoaderBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.ok());
        QDomDocument document;
        QDomElement element = document.createElement("SerialLoaderTargetInterface");
        element.setAttribute("port", QString::fromLatin1(pty.slaveName()));
        element.setAttribute("baudrate", "115200");
        target.loadProperties(element);
        // This connect already sends one Open request, which tests that count commands have to
        // include.
        ASSERT_TRUE(target.connect(QString(), true));
    }
    void TearDown() override
    {
        // A test may have disconnected the target itself, as the reconnect test does.
        if (target.isConnected())
            target.disconnect();
    }
    // Reads the flash directly under the board's lock, not through the loader protocol, so it
    // checks what was really stored independently of the target's own read path.
    QByteArray flashImage(unsigned length)
    {
        QByteArray out;
        board.withFlash([&](SimulatedFlashMemory &f) { out = f.contents(kFlashBase, length); });
        return out;
    }

    TestProgram program;
    PtyPair pty;
    SimulatedFlashMemory flash{kFlashBase, 0x20000, 1024};
    LoaderBoard board{pty.master(), flash};
    RecordingHost host;
    SerialLoaderTargetInterface target{&host};
};

TEST_F(LoaderBoardTest, DownloadsVerifiesAndReadsBackARealProgram)
{
    IntelHexLoadFile hex(program.hex());
    const QByteArray image = program.binary();
    // More than 4000 bytes cannot fit in one 1024-byte write, so the image is large enough to
    // exercise fragmenting.
    ASSERT_GT(image.size(), 4000);

    target.loadBegin();
    target.eraseLoadFile(&hex, program.hex().toLocal8Bit().constData(), false, false);
    target.downloadLoadFile(&hex, program.hex().toLocal8Bit().constData(), false, false);
    EXPECT_TRUE(target.verifyLoadFile(&hex, program.hex().toLocal8Bit().constData(), false, false));
    target.loadEnd();

    // The flash holds the gap-filled image of the program, and reads back through the loader.
    EXPECT_EQ(flashImage(unsigned(image.size())).toHex(), image.toHex());
    // Zero-filled beforehand, so a match with the image has to come from bytes the upload
    // delivered.
    QByteArray readBack(image.size(), '\0');
    target.uploadBytes(kFlashBase, unsigned(image.size()), reinterpret_cast<unsigned char *>(readBack.data()));
    EXPECT_EQ(readBack, image);

    // Every write request is at most 1024 bytes; progress runs from 0 to the byte total.
    for (const auto &[address, length] : board.ranges(HDataLinkLoader::Poke))
        EXPECT_LE(length, 1024u) << std::hex << address;
    const unsigned total = hex.loadFileSections().length();
    const QStringList programming = host.lines.mid(host.lines.indexOf(
        QStringLiteral("progress 0 %1 Programming bytes").arg(total)));
    ASSERT_FALSE(programming.isEmpty());
    EXPECT_TRUE(host.lines.contains(QStringLiteral("progress %1 -1").arg(total)));
    EXPECT_TRUE(host.lines.contains(QStringLiteral("begin/c100 Downloading \"prog.hex\" to Serial Loader Target Interface")));

    _loader_info_t info;
    target.getLoaderInfo(&info);
    EXPECT_STREQ(info.name, "Emulated loader board");
    // The board sends its flash size as the second word of the info reply, 0x20000 for this
    // fixture.
    EXPECT_EQ(info.param1, 0x20000u);
}

TEST_F(LoaderBoardTest, VerifyOfALargeSectionSendsOneChecksumRequestPerFragment)
{
    TestLoadFile file;
    QByteArray bytes(100000, '\0');
    // The period 251 does not divide the fragment sizes, so data written one 1024-byte fragment
    // off would be shifted by 20 in the pattern and change the checksum. The values stop at 250,
    // so none equals the erased byte 0xFF.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    file.addSection(".big", kFlashBase, bytes);
    target.loadBegin();
    target.eraseLoadFile(&file, "big.bin", false, false);
    target.downloadLoadFile(&file, "big.bin", false, false);
    // Only requests added by the verification count, so checksums sent during erase or download
    // would not disturb the result.
    const auto before = board.ranges(HDataLinkLoader::Crc32).size();
    EXPECT_TRUE(target.verifyLoadFile(&file, "big.bin", false, false));
    target.loadEnd();
    const auto crcs = board.ranges(HDataLinkLoader::Crc32);
    // 100000 bytes split at 65536 leave a second fragment of 34464.
    ASSERT_EQ(crcs.size() - before, 2u);
    EXPECT_EQ(crcs[before], std::make_pair(kFlashBase, 65536u));
    EXPECT_EQ(crcs[before + 1], std::make_pair(kFlashBase + 65536, 34464u));
    // The erase went in requests of 10240 bytes.
    for (const auto &[address, length] : board.ranges(HDataLinkLoader::Erase))
        EXPECT_LE(length, 10240u);

    // A changed byte on the board fails the verification.
    board.withFlash([](SimulatedFlashMemory &f) {
        // Offset 70000 held 222 (70000 % 251) and lies in the second fragment, so the first
        // checksum still matches and the verification has to go on to find the difference.
        f.eraseBytes(kFlashBase + 70000, 1, nullptr, nullptr);
    });
    EXPECT_FALSE(target.verifyLoadFile(&file, "big.bin", false, false));
    EXPECT_TRUE(host.lines.contains("message/104 Verify failed"));
}

TEST_F(LoaderBoardTest, CancelStopsTheDownloadBetweenFragments)
{
    IntelHexLoadFile hex(program.hex());
    // Starting from flash that is all 0xFF makes any byte written later stand out.
    target.eraseAll();
    // Comparing inside EXPECT_TRUE keeps a failure from printing two 128 KiB arrays.
    EXPECT_TRUE(flashImage(0x20000) == QByteArray(0x20000, '\xff'));
    host.lines.clear();
    host.cancelAfter = 2;
    try {
        target.downloadLoadFile(&hex, "prog.hex", false, false);
        ADD_FAILURE() << "not cancelled";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Download cancelled");
    }
    // The progress display is closed with "end" even though the download leaves by an exception.
    EXPECT_EQ(host.lines.mid(host.lines.size() - 2), (QStringList{"message/104 Download cancelled", "end"}));
    const auto pokes = board.ranges(HDataLinkLoader::Poke);
    EXPECT_EQ(pokes.size(), 2u) << "two fragments before the cancel";
    // Exactly those two fragments hold program bytes; the rest is still erased.
    const QByteArray image = program.binary();
    // The expected image starts fully erased, and the range of each logged Poke is then copied in
    // from the program. This also catches bytes written outside the requested ranges.
    QByteArray expected(image.size(), '\xff');
    for (const auto &[address, length] : pokes)
        expected.replace(int(address - kFlashBase), int(length), image.mid(int(address - kFlashBase), int(length)));
    EXPECT_EQ(flashImage(unsigned(image.size())).toHex(), expected.toHex());
    // The exception must not leave a load session open, or the nesting count would stay above
    // zero.
    EXPECT_EQ(target.loadNestingLevel(), 0);
}

} // namespace

namespace {

// A target connected twice, then destroyed while connected, ends no session (hosts disconnect
// first) but releases both links; the leak check of the sanitizer build sees the difference.
TEST_F(LoaderBoardTest, ReconnectedAndDestroyedWhileConnectedSendsNoCloseAndFreesTheLinks)
{
    // Frees the board for the second target, since two connected targets would compete for replies
    // on the same pty. It also sends the one Close counted below.
    target.disconnect();
    auto other = std::make_unique<SerialLoaderTargetInterface>(&host);
    setTargetProperty(*other, "port", QString::fromLatin1(pty.slaveName()));
    ASSERT_TRUE(other->connect(QString(), true));
    ASSERT_TRUE(other->connect(QString(), true)) << "a second connect replaces the link";
    other.reset();
    const std::vector<unsigned char> commands = board.commands();
    // The three Opens are the fixture's connect and the two connects of the other target.
    // Replacing its link and destroying it add no Close.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), HDataLinkLoader::Open), 3);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), HDataLinkLoader::Close), 1);
}

} // namespace
