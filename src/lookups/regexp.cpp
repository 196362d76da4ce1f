#include "lookups/regexp.h"
