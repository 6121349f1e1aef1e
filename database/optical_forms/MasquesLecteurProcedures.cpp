// The registration-wish masks: their headers and the meaning of each marked value of a zone.
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

constexpr int kZones = 60;

bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }

int niveauDuSemestre(const QVariant& semestre) { return (semestre.toInt() + 1) / 2; }

// The registrations right on the diploma year of a semester, as the call runs.
void verifierDroit(ProcedureContext& c, const QVariant& fspn, const QVariant& annee, const QVariant& semestre)
{
    verifierDroitAnnee(c, "DDIP_IPEDAGOGIQUES", fspn, annee, niveauDuSemestre(semestre));
}

// The valid mask of the key, on a diploma year whose right the login holds; refused when it is
// absent or deleted.
void masqueValide(ProcedureContext& c, const QVariant& cle)
{
    const auto r = vide(cle) || cle.toLongLong() <= 0
                       ? QList<QVariantList>{}
                       : c.rows(QStringLiteral("SELECT FSPN_KEY, FANN_KEY, MSEM_ORDRE FROM %1 WHERE MENT_KEY = ? AND MENT_VALIDITE = 'O'")
                                    .arg(c.table("VrelMasqueEntete")),
                                {cle});
    if (r.isEmpty())
        c.refuse(20620, QStringLiteral("Masque inconnu"));
    verifierDroit(c, r.first().value(0), r.first().value(1), r.first().value(2));
}

void libelleRequis(ProcedureContext& c)
{
    const QString libelle = c.text(QStringLiteral("mentlibelle"));
    if (libelle.trimmed().isEmpty())
        c.refuse(20621, QStringLiteral("Libelle du masque obligatoire"));
    if (libelle.size() > 200)
        c.refuse(20629, QStringLiteral("Libelle du masque trop long (200 caracteres au plus)"));
}

void insMentete(ProcedureContext& c)
{
    const QVariant fspn = c.argument(QStringLiteral("fspnkey"));
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    const QVariant semestre = c.argument(QStringLiteral("msemordre"));
    libelleRequis(c);
    if (vide(fspn) || vide(annee) || vide(semestre))
        c.refuse(20622, QStringLiteral("Formation, annee ou semestre manquant"));
    // The semester must be one of a level of the diploma year.
    const int niveau = niveauDuSemestre(semestre);
    if (semestre.toInt() < 1
        || c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FSPN_KEY = ? AND FANN_KEY = ? AND FHAB_NIVEAU = ?").arg(c.table("VrelFormationHabilitation")),
                    {fspn, annee, niveau})
                   .toLongLong()
               == 0)
        c.refuse(20623, QStringLiteral("Semestre inconnu pour cette formation"));
    verifierDroit(c, fspn, annee, semestre);
    const QVariant cle = c.insert(QStringLiteral("VrelMasqueEntete"), {{QStringLiteral("fannKey"), annee},
                                                                       {QStringLiteral("fspnKey"), fspn},
                                                                       {QStringLiteral("msemOrdre"), semestre},
                                                                       {QStringLiteral("mentLibelle"), c.argument(QStringLiteral("mentlibelle"))},
                                                                       {QStringLiteral("mentDate"), c.argument(QStringLiteral("mentdate"))},
                                                                       {QStringLiteral("persId"), c.argument(QStringLiteral("persid"))},
                                                                       {QStringLiteral("mentValidite"), QStringLiteral("O")}});
    c.setOutput(QStringLiteral("mentkey"), cle);
}

void updMentete(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    libelleRequis(c);
    c.update(QStringLiteral("VrelMasqueEntete"),
             {{QStringLiteral("mentLibelle"), c.argument(QStringLiteral("mentlibelle"))},
              {QStringLiteral("mentDate"), c.argument(QStringLiteral("mentdate"))},
              {QStringLiteral("persId"), c.argument(QStringLiteral("persid"))}},
             {{QStringLiteral("mentKey"), cle}});
}

// The mask stays, out of the lists: its printed sheets and import messages still name it.
void delMentete(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    c.update(QStringLiteral("VrelMasqueEntete"), {{QStringLiteral("mentValidite"), QStringLiteral("N")}}, {{QStringLiteral("mentKey"), cle}});
}

void updMmatrice(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    const qlonglong zone = c.integer(QStringLiteral("mmatligne"));
    const qlonglong valeurMarque = c.integer(QStringLiteral("mmatcolonne"));
    const qlonglong sens = c.integer(QStringLiteral("mmatvaleur"));
    const QString type = c.text(QStringLiteral("mmattype"));
    if (zone < 1 || zone > kZones)
        c.refuse(20624, QStringLiteral("Zone hors de la fiche : %1").arg(zone));
    if (valeurMarque <= 0)
        c.refuse(20625, QStringLiteral("Pas de valeur choisie pour la zone"));
    if ((type != QLatin1String("PA") && type != QLatin1String("EC")) || sens <= 0)
        c.refuse(20626, QStringLiteral("Colonne interdite"));
    const QString table = c.table("VrelMasqueMatrice");
    const QVariantList ligne{cle, zone, valeurMarque};
    if (c.integer(QStringLiteral("etat")) == 0) {
        if (c.exec(QStringLiteral("DELETE FROM %1 WHERE MENT_KEY = ? AND MMAT_LIGNE = ? AND MMAT_COLONNE = ? AND MMAT_VALEUR = ? AND MMAT_TYPE = ?").arg(table),
                   {cle, zone, valeurMarque, sens, type})
            == 0)
            c.refuse(20627, QStringLiteral("Affectation inconnue"));
        return;
    }
    // One meaning per marked value of a zone: the reader's mark must lead to one wish.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MENT_KEY = ? AND MMAT_LIGNE = ? AND MMAT_COLONNE = ?").arg(table), ligne).toLongLong() > 0)
        c.refuse(20628, QStringLiteral("La valeur %1 de la zone %2 est deja affectee").arg(valeurMarque).arg(zone));
    c.insert(QStringLiteral("VrelMasqueMatrice"), {{QStringLiteral("mentKey"), cle},
                                                  {QStringLiteral("mmatLigne"), zone},
                                                  {QStringLiteral("mmatColonne"), valeurMarque},
                                                  {QStringLiteral("mmatValeur"), sens},
                                                  {QStringLiteral("mmatType"), type}});
}

} // namespace

void registerMasquesLecteurProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMentete"), insMentete);
    r.add(QStringLiteral("pLmdUpdMentete"), updMentete);
    r.add(QStringLiteral("pLmdDelMentete"), delMentete);
    r.add(QStringLiteral("pLmdUpdMmatrice"), updMmatrice);
}

} // namespace orvanel
