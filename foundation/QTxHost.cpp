#include "foundation/QTxHost.h"

#include "foundation/Cipher.h"
#include "foundation/Path.h"
#include "foundation/QTxProcess.h"
#include "foundation/Release.h"
#include "foundation/UserData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

QString g_applicationDirectory;
QString g_rootDirectory;

constexpr int kKeyLength = 8;
QByteArray g_credentialKey;

QString canonicalOrClean(const QString &dir)
{
    const QString canonical = QDir(dir).canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(dir) : canonical;
}

// A fresh key from the system's random source.
QByteArray randomKey()
{
    QByteArray key(kKeyLength, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), kKeyLength / 4);
    return key;
}

// The key in use: set by setCredentialKey, else read from (or created in) the installation's
// key file. Without a usable file the key is random for this run only, so nothing is ever
// enciphered under a key that is written into the program.
const QByteArray &credentialKey()
{
    if (g_credentialKey.size() != kKeyLength) {
        const QString file = QTx::credentialKeyFile();
        if (file.isEmpty() || !QTx::loadCredentialKey(file)) {
            g_credentialKey = randomKey();
        }
    }
    return g_credentialKey;
}

// Runs the first `length` bytes (a multiple of 8) through DES block by block under the
// credential key; the key schedule is made once for all blocks.
void desBlocks(QByteArray &bytes, qsizetype length, bool decipher)
{
    uint64_t roundKeys[16];
    mth_des_schedule(reinterpret_cast<const unsigned char *>(credentialKey().constData()), roundKeys);
    auto *data = reinterpret_cast<unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < length; i += 8)
        store_be_nbyte(data + i, 8, mth_des_block(fetch_be_nbyte(data + i, 8), roundKeys, decipher));
}

} // namespace

// ---- Locations -------------------------------------------------------------------------

void QTx::setApplicationPath(const char *programPath, int levels)
{
    const QString dir = QFileInfo(QFile::decodeName(programPath)).absolutePath();
    g_applicationDirectory = Path::toOsPath(canonicalOrClean(dir));
    QString root = g_applicationDirectory;
    for (int i = 0; i < levels; ++i)
        root = QDir::cleanPath(root + QLatin1String("/.."));
    g_rootDirectory = Path::toOsPath(canonicalOrClean(root));
}

QString QTx::applicationDirectory()
{
    return g_applicationDirectory;
}

QString QTx::rootDirectory()
{
    return g_rootDirectory;
}

QString QTx::appPath()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!exe.isEmpty())
        return exe;
    const QStringList args = QCoreApplication::arguments();
    return args.isEmpty() ? QString() : args.first();
}

QString QTx::appDir()
{
    return QFileInfo(appPath()).absolutePath();
}

QString QTx::osDir()
{
    return QStringLiteral("/");
}

QString QTx::osRoot()
{
    return QStringLiteral("/");
}

QString QTx::tmpDir()
{
    // A variable that is set but empty would name the file-system root; it is passed over.
    for (const char *name : {"TMP", "TEMP", "TMPDIR"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return qEnvironmentVariable(name);
    }
    return QStringLiteral("/tmp");
}

QString QTx::userHomeDirectory()
{
    if (!qEnvironmentVariableIsSet("HOME"))
        return QString();
    return qEnvironmentVariable("HOME");
}

QString QTx::userDocumentsDirectory()
{
    return userHomeDirectory() + QLatin1String("/Documents");
}

QString QTx::userDesktopDirectory()
{
    return userHomeDirectory() + QLatin1String("/Desktop");
}

QString QTx::userLocalAppDataDirectory(const QString &name)
{
    return userHomeDirectory() + QLatin1String("/.") + name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString QTx::userRoamingAppDataDirectory(const QString &)
{
    return QLatin1String("");
}

QString QTx::osApplicationDirectory()
{
    return QStringLiteral("/usr/share");
}

void QTx::getVolumeInformation(const QString &, QString &volumeName, VolumeType &type)
{
    volumeName = QString();
    type = VolumeUnknown;
}

// ---- Shared libraries ------------------------------------------------------------------

void *QTx::loadDLL(const char *fileName)
{
    return ::dlopen(fileName, RTLD_LAZY);
}

const char *QTx::getloadDLLerror()
{
    return ::dlerror();
}

void *QTx::getDLLAddress(void *handle, const char *symbol)
{
    return handle ? ::dlsym(handle, symbol) : nullptr;
}

void QTx::unloadDLL(void *handle)
{
    if (handle)
        ::dlclose(handle);
}

// ---- Time --------------------------------------------------------------------------------

uint32_t QTx::ticks()
{
    return OS_ticks();
}

void QTx::sleep(unsigned milliseconds)
{
    OS_sleep(milliseconds);
}

uint32_t OS_ticks()
{
    timeval tv;
    ::gettimeofday(&tv, nullptr);
    return static_cast<uint32_t>(uint64_t(tv.tv_sec) * 1000u + uint64_t(tv.tv_usec) / 1000u);
}

void OS_sleep(unsigned milliseconds)
{
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
}

// ---- Host questions ----------------------------------------------------------------------

bool OS_osIsWin9X()
{
    return false;
}

const QTx::HostFacts &QTx::hostFacts()
{
    static const HostFacts facts = [] {
        HostFacts f;
        f.os = QStringLiteral("linux");
        utsname u;
        if (uname(&u) == 0)
            f.arch = QString::fromLatin1(u.machine);
        f.dll = QStringLiteral(".so");
        return f;
    }();
    return facts;
}

bool OS_userIsAdministrator()
{
    return ::geteuid() == 0;
}

const char *OS_nativeArchitectureString()
{
    static const QByteArray arch = QTx::hostFacts().arch.toLatin1();
    return arch.constData();
}

int cdprintf(const char *, ...)
{
    return 0;
}

bool QTx::getProxyServerAndPort(QString &, int &)
{
    return false;
}

bool QTx::stringContainsUnicode(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

// ---- Desktop actions ---------------------------------------------------------------------

bool QTx::openInExplorer(const Path &path)
{
    const QString target = path.isDir() ? path.osPathQString() : path.dirPath(true);
    return spawnProcess({QStringLiteral("xdg-open"), target}, false, QString(), false, nullptr,
                        nullptr) >= 0;
}

bool QTx::openSystemBrowser(const QString &)
{
    return false;
}

void QTx::soundAlert()
{
}

bool QTx::sendMail(const QString &, const QString &, const QString &)
{
    return false;
}

// ---- Credential text ---------------------------------------------------------------------

bool QTx::setCredentialKey(const QByteArray &key)
{
    if (key.size() != kKeyLength)
        return false;
    g_credentialKey = key;
    return true;
}

QString QTx::credentialKeyFile()
{
    const QString folder = rootUserDataDir();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1String("/credential.key");
}

QString QTx::installationCredentialKeyFile()
{
    if (g_rootDirectory.isEmpty())
        return QString();
    return g_rootDirectory + QLatin1String("/etc/credential.key");
}

namespace {

// The key of a key file (16 hexadecimal digits); empty when the file holds none.
QByteArray readKeyFile(QFile &file)
{
    const QByteArray text = file.read(64).trimmed();
    if (text.size() != 2 * kKeyLength)
        return QByteArray();
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return QByteArray();
    }
    return QByteArray::fromHex(text);
}

} // namespace

bool QTx::loadCredentialKey(const QString &keyFile)
{
    QFile file(keyFile);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray key = readKeyFile(file);
        if (key.isEmpty())
            return false;
        // Readable by its owner only, whatever made it.
        const QFileDevice::Permissions open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (file.permissions() & open)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        g_credentialKey = key;
        return true;
    }

    // A first use: the key of an earlier installation-wide key file when this user can read
    // one (so that the passwords of existing session files still decipher), else a fresh
    // random key. It is written completely into a private temporary file first and then
    // linked into place, so a crash never leaves a torn key, and a key that another program
    // placed meanwhile is kept (link fails on an existing name).
    QByteArray key;
    const QString earlier = installationCredentialKeyFile();
    if (!earlier.isEmpty() && earlier != keyFile) {
        QFile old(earlier);
        if (old.open(QIODevice::ReadOnly))
            key = readKeyFile(old);
    }
    if (key.isEmpty())
        key = randomKey();
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    QTemporaryFile temp(keyFile + QStringLiteral(".XXXXXX"));
    if (!temp.open()) // created with mode 0600
        return false;
    const QByteArray text = key.toHex().toUpper() + '\n';
    if (temp.write(text) != text.size() || !temp.flush())
        return false;
    if (::link(QFile::encodeName(temp.fileName()).constData(),
               QFile::encodeName(keyFile).constData()) != 0)
        return QFile::exists(keyFile) && loadCredentialKey(keyFile);
    g_credentialKey = key;
    return true;
}

QString QTx::encipherString(const QString &text)
{
    const QByteArray plain = text.toLatin1();
    const qsizetype length = (plain.size() / 8) * 8 + 8;
    QByteArray block(length, '\0');
    std::memcpy(block.data(), plain.constData(), size_t(plain.size()));
    desBlocks(block, length, false);
    return QString::fromLatin1(block.toHex().toUpper());
}

QString QTx::decipherString(const QString &hex)
{
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    const qsizetype whole = (bytes.size() / 8) * 8;
    desBlocks(bytes, whole, true);
    qsizetype end = 0;
    while (end < whole && bytes[end] != '\0')
        ++end;
    return QString::fromLatin1(bytes.constData(), end);
}

QString QTx::userSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QString::fromLatin1(Get_OWNER()) + QStringLiteral("/settings.ini");
}
