#include "documents/Documents.h"
