#include "lookups/domaincheck.h"
