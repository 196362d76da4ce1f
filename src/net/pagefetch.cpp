#include "net/pagefetch.h"
