#pragma once
// What the windows that register students of any diploma share: who is no longer registered, and
// the registration right checked on each student's own diploma year.
#include "access/Qualifier.h"
#include "access/Record.h"

#include <QPair>
#include <QSet>
#include <QStringList>

class Superviseur;

namespace inscriptions {

// Status codes of a student who left: resigned "D", "E", "Z", deceased "H", gone "1".
bool plusInscrit(const QVariant& resCode);
// The students still registered: no status code, or one that is not a departure.
orm::QualifierPtr filtreInscrits();

// "NAME Firstname (grade abbreviation level)" of an administrative registration.
QString identite(const orm::RecordPtr& etudiant);

// The students (administrative registrations) whose diploma year is not among those given.
QList<orm::RecordPtr> etudiantsSansDroit(const QList<orm::RecordPtr>& etudiants, const QSet<QPair<qlonglong, int>>& diplomes);

// The students the user may register: those whose diploma year he holds the registration right on.
// The others are named in one alert.
QList<orm::RecordPtr> etudiantsAutorises(Superviseur& app, const QList<orm::RecordPtr>& etudiants);

} // namespace inscriptions
