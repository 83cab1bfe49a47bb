#include "util.h"
int util;
