// Helpers of the JTAG and STAPL tests: an installation root holding a chosen device list, and
// the device identities read from the openocd target scripts installed on this machine.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>

// Points the installation root at a fresh directory whose targets/devices.xml holds the given
// text (no file when the text is null), for the helper's lifetime.
class DeviceListRoot
{
public:
    explicit DeviceListRoot(const QByteArray &deviceList);
    ~DeviceListRoot();

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The installed openocd target scripts' directory; the test fails when openocd is missing.
QString openocdTargetScripts();

struct OpenocdTap
{
    unsigned irLength = 0;
    std::uint32_t idcode = 0;
};

// The TAP named tap (the name after the chip name in "jtag newtap" or "swj_newdap") of the
// script: its -irlen and the first hexadecimal value the script gives its -expected-id
// variable (the JTAG one where the script chooses by transport).
std::optional<OpenocdTap> readOpenocdTap(const QString &script, const QString &tap);
