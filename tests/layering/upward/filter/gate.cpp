#include "browser/tform1.h"
