#pragma once
// The versions of the students' rows (their semester registrations) as the deliberation grid
// hands them to its details and takes them back after their saves: idiplNumero (as text) ->
// [mrsemKey, version]. A save sends the versions of the rows it writes; once it went through,
// each of them is one further on.
#include <QList>
#include <QString>
#include <QVariantMap>

class KVADataBusOC;

namespace versions_jury {

// "idipl$mrsem$version$...$" for the students the map knows, in their order.
QString chaine(const QVariantMap& versions, const QList<int>& etudiants);
// Each student the map knows one version further on.
void avancer(QVariantMap& versions, const QList<int>& etudiants);
// The first field of each record of a "$" chain of records of n fields (the students of a results
// chain).
QList<int> premiersChamps(const QString& chaine, int n);
// A student the grid did not hand over: the version of his semester registration of the parity
// as stored now, read by the detail that shows him.
void completer(QVariantMap& versions, KVADataBusOC& bus, int etudiant, const QVariant& annee, int parite);

} // namespace versions_jury
