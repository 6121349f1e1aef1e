#pragma once
// What both attestations read from the database: the mention floors of a speciality's year and
// the title awarded at a level; and the named values both print.
#include "AttestationsDiplome.h"
#include "access/Record.h"

#include <QVariantMap>

class Superviseur;

namespace attestation {

// The floors of VrelMaquetteMention for the year and speciality, by ascending key.
QList<PlancherMention> planchersMentions(Superviseur& app, int annee, int fspnKey);

// The title awarded at the level `niveau` of the diploma `fdipCode`: a level that stands for
// another diploma year (the last "FROM" substitution of fspnKey, niveauSource and mrsemKey on which
// the user holds rights) prints that one's title. Empty when the level has no title row.
QString titreDuNiveau(Superviseur& app, const QString& fdipCode, const QVariant& niveau, int fspnKey, int niveauSource,
                      const QVariant& annee, int mrsemKey);

// The VrelFormationTitre rows of the level `niveau` of the diploma `fdipCode`: a level without
// any awards no title and gets no attestation.
QList<orm::RecordPtr> titresDuNiveau(Superviseur& app, const QString& fdipCode, const QVariant& niveau);

// The named values both templates print: the institution's city (laVille), the year (lAnnee), the
// title awarded (leDiplome) and the signatory's title and name (leTitre, lIdentite).
QVariantMap valeursCommunes(Superviseur& app, const QString& diplome, const QString& responsabilite, const QString& responsable);

} // namespace attestation
