#include "l.h"
int l;
