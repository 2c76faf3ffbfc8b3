#include "themes/themepackage.h"
#include "browser/modalquestion.h"
