#include "b.h"
int a(void);
