// The installer's own pictures, drawn once on first use and kept until the program ends.
#pragma once

#include <QPixmap>

const QPixmap &getSetupIconRCPixmap();
const QPixmap &getSetupIconPixmap();
const QPixmap &getSetupIcon2Pixmap();
const QPixmap &getSetupDiskPixmap();
const QPixmap &getSetupModifyPixmap();
const QPixmap &getSetupRepairPixmap();
const QPixmap &getSetupRemovePixmap();
const QPixmap &getSetupInstalledItemPixmap();
const QPixmap &getSetupNotInstalledItemPixmap();
const QPixmap &getSetupInstalledPixmap();
const QPixmap &getSetupInstalledSubPixmap();
const QPixmap &getSetupNotInstalledPixmap();
const QPixmap &getSetupNotInstalledSubPixmap();
const QPixmap &getSetupInstallWhenRequiredPixmap();
// The framework's logo on the help page: 50 x 30, dark blue and red on transparent.
const QPixmap &getSetupLogoPixmap();
