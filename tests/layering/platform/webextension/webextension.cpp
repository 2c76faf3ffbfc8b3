#include "platform/engine/browserview.h"
