#pragma once
#include "access/Record.h"

#include <QVariant>

class Superviseur;

// The rights row of the last "FROM" substitution target of (fspnKey, niveau, mrsemKey) on which
// the user holds rights; nullptr when there is none.
orm::RecordPtr cibleDeSubstitution(Superviseur& app, int fspnKey, int niveau, const QVariant& annee, int mrsemKey);

// The diploma year that names a transcript: the one chosen in the main window, or else the last
// of its substitutions (taken from it) on which the user holds rights.
orm::RecordPtr diplomeDuReleve(Superviseur& app, int fspnKey, int niveau, const QVariant& annee, int mrsemKey);
