#include "lookups/countqueries.h"
