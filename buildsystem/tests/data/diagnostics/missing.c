#include "nosuch.h"
