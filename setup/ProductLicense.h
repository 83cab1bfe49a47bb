// The licence statement shown on the licence page of this product's installer.
#pragma once

#include <QString>

QString productLicenseText();
