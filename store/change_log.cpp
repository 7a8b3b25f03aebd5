#include "store/change_log.h"
