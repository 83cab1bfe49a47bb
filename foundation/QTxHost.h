// Host services of QTx: where the program is installed and where the user's directories are,
// shared-library loading, time, small host questions, desktop actions and the enciphered
// credential text. Nothing here throws: failures are reported by the result.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class Path;

namespace QTx {

// ---- The host ---------------------------------------------------------------------------

// What the system knows of the host it runs on, in one place for every reader (the HostOS,
// HostArch, HostEXE and HostDLL macros, the preprocessor's host_os, the native architecture
// text): the operating system's name, the machine name as uname reports it, and the file
// extensions of programs and shared libraries.
struct HostFacts
{
    QString os;
    QString arch;
    QString exe;
    QString dll;
};
const HostFacts &hostFacts();

// ---- Locations -------------------------------------------------------------------------

// Sets the application directory to the canonical absolute directory of `programPath` and the
// root directory to that directory taken `levels` levels up (canonical as well). Relative
// paths are taken against the current directory; symbolic links are resolved.
void setApplicationPath(const char *programPath, int levels);
// Both are null strings until setApplicationPath has run.
QString applicationDirectory();
QString rootDirectory();

// The running program's path as the system reports it (/proc/self/exe, else argv[0]).
QString appPath();
// The absolute directory part of appPath().
QString appDir();

QString osDir();   // "/"
QString osRoot();  // "/"

// The first of TMP, TEMP and TMPDIR that is set, else "/tmp".
QString tmpDir();
// HOME, or the null string when it is not set.
QString userHomeDirectory();
// HOME + "/Documents" and HOME + "/Desktop"; neither tested nor created.
QString userDocumentsDirectory();
QString userDesktopDirectory();
// HOME + "/." + the name in lower case with every space replaced by '_'.
QString userLocalAppDataDirectory(const QString &name);
// The empty text: there is no roaming profile on this host.
QString userRoamingAppDataDirectory(const QString &name);
// "/usr/share".
QString osApplicationDirectory();
// The per-user settings store that the installer and the IDE's launcher share (installed
// versions, the last chosen installation): an INI file in the user's configuration folder
// named after the owner.
QString userSettingsFile();

enum VolumeType { VolumeUnknown = 0, VolumeFixed, VolumeRemovable, VolumeRemote, VolumeCdRom };
// Nothing is known about volumes on this host: the name becomes null, the type VolumeUnknown.
void getVolumeInformation(const QString &path, QString &volumeName, VolumeType &type);

// ---- Shared libraries ------------------------------------------------------------------

// Opens a shared library with lazy symbol binding; null on failure (see getloadDLLerror).
void *loadDLL(const char *fileName);
// The text of the last shared-library error, or null; fetching it clears it.
const char *getloadDLLerror();
// The address of a symbol, or null.
void *getDLLAddress(void *handle, const char *symbol);
void unloadDLL(void *handle);

// ---- Time --------------------------------------------------------------------------------

// Milliseconds from the time of day cut to 32 bits; only differences are meaningful.
uint32_t ticks();
// Suspends the calling thread for the given number of milliseconds.
void sleep(unsigned milliseconds);

// ---- Host questions ----------------------------------------------------------------------

// Always false: the host has no system-wide proxy setting; the outputs stay unchanged.
bool getProxyServerAndPort(QString &server, int &port);
// True when the text holds a character above U+00FF.
bool stringContainsUnicode(const QString &text);

// ---- Desktop actions ---------------------------------------------------------------------

// Starts "xdg-open" on the directory (or the file's absolute directory) without waiting.
// True when the program could be started.
bool openInExplorer(const Path &path);
// Not available on this host: returns false and callers use their own browser handling.
bool openSystemBrowser(const QString &url);
void soundAlert();
bool sendMail(const QString &recipient, const QString &subject, const QString &body);

// ---- Credential text ---------------------------------------------------------------------
//
// The source-control password is kept in session files enciphered with DES-ECB under an
// 8-byte key that belongs to the user: the key file in the user's settings folder
// (credentialKeyFile()), readable by the user only. A first use gets a random key written
// there, or the key of an earlier installation-wide key file when the user can read one. Tests
// and programs with their own configuration set the key with setCredentialKey.

// Enciphers the text's Latin-1 bytes padded with zero bytes to the next whole 8-byte block
// (always at least one zero byte) and returns 2 x L upper-case hexadecimal digits.
QString encipherString(const QString &text);
// The inverse: the deciphered bytes up to the first zero byte, as Latin-1. Never fails; a text
// made under another key gives whatever its bytes decipher to.
QString decipherString(const QString &hex);

// Uses the given 8-byte key from now on; false (key unchanged) when it is not 8 bytes long.
bool setCredentialKey(const QByteArray &key);
// The user's key file: <user settings folder>/credential.key (the folder of settings.xml,
// rootUserDataDir()), or the empty text when that folder is not known.
QString credentialKeyFile();
// Where earlier releases kept one key for the whole installation: <root directory>/etc/
// credential.key (empty when the root directory is not known). Only read, on a first use.
QString installationCredentialKeyFile();
// Reads the key (16 hexadecimal digits) from the file, making it readable by its owner only;
// when the file does not exist, writes the earlier installation key or a random key there
// (owner read/write only). False when the file holds no valid key or cannot be written; the
// current key is then unchanged.
bool loadCredentialKey(const QString &keyFile);

} // namespace QTx

// Plain host functions used by code that does not depend on Qt types.
uint32_t OS_ticks();
void OS_sleep(unsigned milliseconds);
bool OS_osIsWin9X();
bool OS_userIsAdministrator();
const char *OS_nativeArchitectureString();
// A diagnostic print for the script compiler's code dumps: prints nothing, returns 0.
int cdprintf(const char *format, ...);
