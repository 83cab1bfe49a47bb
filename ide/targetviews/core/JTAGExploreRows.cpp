#include "ide/targetviews/core/JTAGExploreRows.h"

namespace JTAGExploreRows {

QStringList columnTitles()
{
    return {QStringLiteral("Device"),       QStringLiteral("IDCODE"),  QStringLiteral("Device Name"),
            QStringLiteral("Manufacturer"), QStringLiteral("Part"),    QStringLiteral("Version"),
            QStringLiteral("Bits Before/After"), QStringLiteral("IR Length"), QStringLiteral("IR Capture")};
}

QStringList cells(int n, const TargetJTAGInterface::DeviceData &device)
{
    const std::uint32_t c = device.idcode;
    return {
        QStringLiteral("#%1").arg(n),
        QStringLiteral("0x") + QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper(),
        device.name,
        device.manufacturer,
        QStringLiteral("0x%1").arg((c >> 12) & 0xFFFFu, 4, 16, QLatin1Char('0')),
        QString::number(c >> 28),
        QStringLiteral("DR=%1/%2   IR=%3/%4")
            .arg(device.drBitsBefore)
            .arg(device.drBitsAfter)
            .arg(device.irBitsBefore)
            .arg(device.irBitsAfter),
        QString::number(device.irLength),
        QStringLiteral("0x") + QString::number(device.irCapture, 16),
    };
}

} // namespace JTAGExploreRows
