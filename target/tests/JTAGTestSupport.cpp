/*
 * Points the installation root at a temporary tree, and reads TAP identities out of openocd's
 * script text with regular expressions instead of running the scripts. The root is process-wide
 * state: the constructor saves the old directory before replacing it, and the destructor puts it
 * back if it was not empty. The lookup finds the script under the directory openocdTargetScripts()
 * returns and gives no value when a piece is missing.
 */
#include "target/tests/JTAGTestSupport.h"

#include "foundation/QTxHost.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

DeviceListRoot::DeviceListRoot(const QByteArray &deviceList) : m_previous(QTx::applicationDirectory())
{
    QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
    QDir(m_dir.path()).mkpath(QStringLiteral("targets"));
    // Null and empty differ here: an empty but non-null array still writes an empty devices.xml.
    if (!deviceList.isNull())
        dravo::test::writeFile(m_dir.filePath(QStringLiteral("targets/devices.xml")), deviceList);
    QTx::setApplicationPath(QFile::encodeName(m_dir.filePath(QStringLiteral("bin/dravoombrel"))).constData(), 1);
}

DeviceListRoot::~DeviceListRoot()
{
    if (!m_previous.isEmpty())
        QTx::setApplicationPath(QFile::encodeName(m_previous + QStringLiteral("/dravoombrel")).constData(), 1);
}

QString openocdTargetScripts()
{
    const QString dir = QStringLiteral("/usr/share/openocd/scripts/target");
    EXPECT_TRUE(QDir(dir).exists()) << "openocd is not installed (scripts/install-deps installs it)";
    return dir;
}

std::optional<OpenocdTap> readOpenocdTap(const QString &script, const QString &tap)
{
    const QString text = QString::fromUtf8(dravo::test::readFile(openocdTargetScripts() + QLatin1Char('/') + script));
    const QRegularExpression newtap(
        QStringLiteral("(?:jtag newtap|swj_newdap)\\s+\\S+\\s+%1\\s+([^\\n]*)").arg(QRegularExpression::escape(tap)));
    const QRegularExpressionMatch m = newtap.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString options = m.captured(1);
    const QRegularExpressionMatch irlen = QRegularExpression(QStringLiteral("-irlen\\s+(\\d+)")).match(options);
    const QRegularExpressionMatch id =
        QRegularExpression(QStringLiteral("-expected-id\\s+(\\$\\w+|0x[0-9a-fA-F]+)")).match(options);
    if (!irlen.hasMatch() || !id.hasMatch())
        return std::nullopt;
    OpenocdTap result;
    result.irLength = irlen.captured(1).toUInt();
    QString value = id.captured(1);
    if (value.startsWith(QLatin1Char('$'))) {
        // An id given as a variable is resolved in the same text, and match() stops at the first
        // assignment of a hexadecimal literal: with "set ID 0x1" before "set ID 0x2", $ID yields
        // 1.
        const QRegularExpressionMatch set = QRegularExpression(
            QStringLiteral("set\\s+%1\\s+(0x[0-9a-fA-F]+)").arg(QRegularExpression::escape(value.mid(1)))).match(text);
        if (!set.hasMatch())
            return std::nullopt;
        value = set.captured(1);
    }
    bool ok = false;
    result.idcode = value.toUInt(&ok, 16);
    return ok ? std::optional<OpenocdTap>(result) : std::nullopt;
}
