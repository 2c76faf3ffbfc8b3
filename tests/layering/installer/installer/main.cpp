#include "browser/modalquestion.h"
#include "themes/themepackage.h"
