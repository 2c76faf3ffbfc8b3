#include "platform/handlerguard.h"
