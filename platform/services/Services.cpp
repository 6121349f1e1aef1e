#include "services/Services.h"
