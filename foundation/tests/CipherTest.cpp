#include "foundation/Cipher.h"
#include "foundation/QTxHost.h"
#include "foundation/UserData.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// A key for tests only; installations get a random one.
const QByteArray kTestKey = QByteArray::fromHex("3B1F5A7C9E2D4680");

// DES-ECB of the zero-padded Latin-1 bytes by openssl, as upper-case hex digits.
QString opensslEncipher(const QByteArray &key, const QString &text)
{
    QByteArray plain = text.toLatin1();
    plain.append(QByteArray(8 - plain.size() % 8, '\0'));
    const ToolResult r = runTool(QStringLiteral("openssl"),
                                 {QStringLiteral("enc"), QStringLiteral("-des-ecb"), QStringLiteral("-nopad"),
                                  QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                                  QStringLiteral("-provider"), QStringLiteral("legacy"),
                                  QStringLiteral("-provider"), QStringLiteral("default")},
                                 plain);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromLatin1(r.out.toHex().toUpper());
}

} // namespace

TEST(CipherDes, StandardVectorBothDirections)
{
    // The worked example of the standard: key 133457799BBCDFF1.
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");
    const QByteArray plain = QByteArray::fromHex("0123456789ABCDEF");
    unsigned char out[8];
    mth_des(MTH_DES_ENCIPHER, reinterpret_cast<const unsigned char *>(key.constData()),
            reinterpret_cast<const unsigned char *>(plain.constData()), out);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 8).toHex().toUpper(), "85E813540F0AB405");
    mth_des(MTH_DES_DECIPHER, reinterpret_cast<const unsigned char *>(key.constData()), out, out);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 8), plain);
}

TEST(CipherCredential, MatchesOpensslDesEcbAndDeciphersBack)
{
    DRAVO_REQUIRE_TOOL("openssl");
    ASSERT_TRUE(QTx::setCredentialKey(kTestKey));
    struct Case {
        QString text;
        int digits;
    };
    const Case cases[] = {
        {QString(), 16},                                    // one block of zeros
        {QStringLiteral("secret7"), 16},                    // 7 characters
        {QStringLiteral("password"), 32},                   // 8: a whole block of zeros follows
        {QStringLiteral("cvs:pserver;pass word=\"x\""), 64},
        {QString::fromUtf8("Z\u00fcrich \u00e9t\u00e9 \u00ff\u00a0"), 32}, // Latin-1 beyond ASCII
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString enciphered = QTx::encipherString(c.text);
        EXPECT_EQ(enciphered.size(), c.digits);
        EXPECT_EQ(enciphered, opensslEncipher(kTestKey, c.text));
        EXPECT_EQ(QTx::decipherString(enciphered), c.text);
    }
}

TEST(CipherCredential, DecipherStopsAtZeroAndSkipsAPartialBlock)
{
    ASSERT_TRUE(QTx::setCredentialKey(kTestKey));
    const QString two = QTx::encipherString(QStringLiteral("abcdefgh12"));
    ASSERT_EQ(two.size(), 32);
    // Only the first whole block is deciphered: its 8 bytes have no zero, so all 8 come back.
    EXPECT_EQ(QTx::decipherString(two.left(24)), QStringLiteral("abcdefgh"));
    EXPECT_EQ(QTx::decipherString(two.left(10)), QString());
    EXPECT_EQ(QTx::decipherString(QString()), QString());
    EXPECT_EQ(QTx::decipherString(two.toLower()), QStringLiteral("abcdefgh12"));
    // Another key never gives the text back.
    ASSERT_TRUE(QTx::setCredentialKey(QByteArray::fromHex("0101010101010102")));
    EXPECT_NE(QTx::decipherString(two), QStringLiteral("abcdefgh12"));
    EXPECT_FALSE(QTx::setCredentialKey(QByteArray("short")));
}

TEST(CipherCredential, FreshInstallationGetsAPrivateRandomKeyThatIsKept)
{
    DRAVO_REQUIRE_TOOL("openssl");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString first = tmp.filePath(QStringLiteral("a/etc/credential.key"));
    const QString second = tmp.filePath(QStringLiteral("b/etc/credential.key"));
    ASSERT_TRUE(QTx::loadCredentialKey(first));
    const QByteArray text = readFile(first).trimmed();
    ASSERT_EQ(text.size(), 16);
    // Written aside and linked into place: nothing but the key is left in its directory.
    EXPECT_EQ(QDir(QFileInfo(first).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("credential.key")});
    EXPECT_EQ(runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), first}).out.trimmed(),
              "600");
    const QString enciphered = QTx::encipherString(QStringLiteral("pw"));
    EXPECT_EQ(enciphered, opensslEncipher(QByteArray::fromHex(text), QStringLiteral("pw")));

    // Loading again reads the same key; another installation gets another key.
    ASSERT_TRUE(QTx::loadCredentialKey(first));
    EXPECT_EQ(readFile(first).trimmed(), text);
    EXPECT_EQ(QTx::decipherString(enciphered), QStringLiteral("pw"));
    ASSERT_TRUE(QTx::loadCredentialKey(second));
    EXPECT_NE(readFile(second).trimmed(), text);

    // A damaged key file is refused and leaves the key in use unchanged.
    writeFile(first, "not a key\n");
    ASSERT_TRUE(QTx::setCredentialKey(kTestKey));
    EXPECT_FALSE(QTx::loadCredentialKey(first));
    EXPECT_EQ(QTx::encipherString(QStringLiteral("pw")), opensslEncipher(kTestKey, QStringLiteral("pw")));
}

// The key belongs to the user: it lives in the user's settings folder, owner-only, and the same
// key comes back in the next run, so a password enciphered in one run deciphers in the next,
// even when the installation is read-only for the user. A key file of an earlier
// installation-wide layout is taken over on the first use (openssl checks the cipher text).
TEST(CipherCredential, TheKeyIsTheUsersAndOutlivesTheRun)
{
    DRAVO_REQUIRE_TOOL("openssl");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString user = tmp.filePath(QStringLiteral("home/settings"));
    setRootUserDataDir(user);
    writeFile(tmp.filePath(QStringLiteral("kit/bin/ide")), "");
    QTx::setApplicationPath(QFile::encodeName(tmp.filePath(QStringLiteral("kit/bin/ide"))).constData(), 1);
    EXPECT_EQ(QTx::credentialKeyFile(), user + QStringLiteral("/credential.key"));

    // No earlier key: a fresh one, private, the same in the next run.
    ASSERT_TRUE(QTx::loadCredentialKey(QTx::credentialKeyFile()));
    EXPECT_EQ(runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), QTx::credentialKeyFile()}).out.trimmed(),
              "600");
    const QByteArray key = QByteArray::fromHex(readFile(QTx::credentialKeyFile()).trimmed());
    const QString enciphered = QTx::encipherString(QStringLiteral("s3cret"));
    EXPECT_EQ(enciphered, opensslEncipher(key, QStringLiteral("s3cret")));
    ASSERT_TRUE(QTx::setCredentialKey(kTestKey));
    ASSERT_TRUE(QTx::loadCredentialKey(QTx::credentialKeyFile()));
    EXPECT_EQ(QTx::decipherString(enciphered), QStringLiteral("s3cret"));

    // A key file someone made readable to others is made private again.
    QFile(QTx::credentialKeyFile()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(QTx::loadCredentialKey(QTx::credentialKeyFile()));
    EXPECT_EQ(runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), QTx::credentialKeyFile()}).out.trimmed(),
              "600");

    // Another user with an installation key of an earlier release takes that key over.
    const QString other = tmp.filePath(QStringLiteral("other/settings"));
    setRootUserDataDir(other);
    writeFile(tmp.filePath(QStringLiteral("kit/etc/credential.key")), "0123456789ABCDEF\n");
    ASSERT_TRUE(QTx::loadCredentialKey(QTx::credentialKeyFile()));
    EXPECT_EQ(readFile(other + QStringLiteral("/credential.key")).trimmed(), "0123456789ABCDEF");
    EXPECT_EQ(QTx::encipherString(QStringLiteral("pw")), opensslEncipher(QByteArray::fromHex("0123456789ABCDEF"), QStringLiteral("pw")));
    setRootUserDataDir(QString());
    ASSERT_TRUE(QTx::setCredentialKey(kTestKey));
}
