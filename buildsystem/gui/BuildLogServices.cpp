#include "buildsystem/gui/BuildLogServices.h"

BuildLogServices *buildLogServices = nullptr;
