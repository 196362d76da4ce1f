#include "data/datafolder.h"
