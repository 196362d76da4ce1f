#include "data/recordline.h"
