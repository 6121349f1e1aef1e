#pragma once
// A certificate's settings of the year the main window shows: the tabs and grids read them to
// know its mode, its number of parts and its pass mark.
#include "access/Record.h"

namespace c2i {

// The settings row of the certificate for the main window's year; null without one (or without a
// certificate, key 0).
orm::RecordPtr reglagesDeLAnnee(int c2ieKey);

} // namespace c2i
