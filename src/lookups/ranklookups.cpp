#include "lookups/ranklookups.h"
