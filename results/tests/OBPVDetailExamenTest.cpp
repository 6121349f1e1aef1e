#include "FacultyApp.h"
TEST_F(FacultyApp, Placeholder) {}
