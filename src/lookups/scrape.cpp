#include "lookups/scrape.h"
