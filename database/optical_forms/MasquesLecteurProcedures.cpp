// The registration-wish masks: their headers and the meaning of each marked value of a zone.
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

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

// ---- The reader's sheets loaded against a mask ---------------------------------------------

struct Voeu {
    QString etudiant; // the 6 digits of the sheet
    int zone = 0;
    QString marque;
};

// "etudiant$zone$marque$...$": anything else is refused whole, before any write.
QList<Voeu> lireChaine(ProcedureContext& c)
{
    const QString chaine = c.text(QStringLiteral("mrcpchaine"));
    const auto refuser = [&] { c.refuse(20640, QStringLiteral("Chaine de lecture mal formee")); };
    if (!chaine.endsWith(QLatin1Char('$')))
        refuser();
    const QString corps = chaine.chopped(1);
    QList<Voeu> voeux;
    if (corps.isEmpty())
        return voeux;
    if (!corps.endsWith(QLatin1Char('$')))
        refuser();
    const QStringList parties = corps.chopped(1).split(QLatin1Char('$'));
    if (parties.size() % 3 != 0)
        refuser();
    for (qsizetype i = 0; i < parties.size(); i += 3) {
        const QString& etudiant = parties.at(i);
        bool chiffres = etudiant.size() == 6;
        for (const QChar ch : etudiant)
            chiffres = chiffres && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        bool entier = false;
        const int zone = parties.at(i + 1).toInt(&entier);
        const QString& marque = parties.at(i + 2);
        if (!chiffres || !entier || zone < 1 || zone > kZones || parties.at(i + 1) != QString::number(zone) || marque.size() != 1 || marque == QLatin1String("_"))
            refuser();
        voeux.append(Voeu{etudiant, zone, marque});
    }
    return voeux;
}

enum class Cible { Voeux, Inscriptions, Parcours };

void appeler(ProcedureContext& c, const QString& procedure, const QVariantMap& arguments)
{
    const orm::Procedure* p = c.model().procedure(procedure);
    const database::ProcedureFunction* f = standardProcedures().find(procedure);
    if (!p || !f)
        c.refuse(20730, QStringLiteral("Procedure introuvable : %1").arg(procedure));
    ProcedureContext appel(c.database(), *p, arguments);
    (*f)(appel);
}

void chargerVoeux(ProcedureContext& c, Cible cible)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    const QList<Voeu> voeux = lireChaine(c);
    const QVariantList m = c.rows(QStringLiteral("SELECT FSPN_KEY, FANN_KEY, MSEM_ORDRE FROM %1 WHERE MENT_KEY = ?").arg(c.table("VrelMasqueEntete")), {cle}).first();
    const QVariant fspn = m.value(0), annee = m.value(1);
    const int semestre = m.value(2).toInt();

    // Everything is read before the first write: once a statement has failed, PostgreSQL reads nothing more.
    struct Etudiant {
        QVariant idipl, nom, prenom;
    };
    QHash<qlonglong, Etudiant> inscrits;
    for (const QVariantList& r : c.rows(QStringLiteral("SELECT ETUD_NUMERO, IDIPL_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 "
                                                       "WHERE FANN_KEY = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = ?")
                                            .arg(c.table("VrelInscriptionEtudiant")),
                                        {annee, fspn, niveauDuSemestre(semestre)}))
        inscrits.insert(r.value(0).toLongLong(), Etudiant{r.value(1), r.value(2), r.value(3)});
    QHash<QPair<int, int>, QPair<QString, QVariant>> sens;
    for (const QVariantList& r : c.rows(QStringLiteral("SELECT MMAT_LIGNE, MMAT_COLONNE, MMAT_TYPE, MMAT_VALEUR FROM %1 WHERE MENT_KEY = ?")
                                            .arg(c.table("VrelMasqueMatrice")),
                                        {cle}))
        sens.insert({r.value(0).toInt(), r.value(1).toInt()}, {r.value(2).toString(), r.value(3)});

    const QDateTime maintenant = QDateTime::currentDateTime();
    const auto message = [&](const Voeu& v, const Etudiant* e, const QString& texte) {
        c.insert(QStringLiteral("VrelMasqueInformation"), {{QStringLiteral("mentKey"), cle},
                                                          {QStringLiteral("etudNumero"), v.etudiant.toLongLong()},
                                                          {QStringLiteral("adrNom"), e ? e->nom : QVariant()},
                                                          {QStringLiteral("adrPrenom"), e ? e->prenom : QVariant()},
                                                          {QStringLiteral("merrLigne"), v.zone},
                                                          {QStringLiteral("merrMessage"), texte},
                                                          {QStringLiteral("merrDate"), maintenant}});
    };

    // A student's sheet read again replaces his earlier wishes on the mask.
    QSet<qlonglong> remplaces;
    QList<QPair<const Voeu*, QVariant>> parcours, elements; // wish, and the placement it stands for
    for (const Voeu& v : voeux) {
        const qlonglong numero = v.etudiant.toLongLong();
        const auto e = inscrits.constFind(numero);
        if (e == inscrits.constEnd()) {
            message(v, nullptr, QStringLiteral("Etudiant non inscrit dans cette formation : %1").arg(v.etudiant));
            continue;
        }
        if (!remplaces.contains(numero)) {
            c.exec(QStringLiteral("DELETE FROM %1 WHERE MENT_KEY = ? AND IDIPL_NUMERO = ?").arg(c.table("VrelMasqueVoeux")), {cle, e->idipl});
            remplaces.insert(numero);
        }
        const auto s = sens.constFind({v.zone, v.marque.at(0).digitValue()});
        if (s == sens.constEnd())
            message(v, &*e, QStringLiteral("Zone %1 : la marque %2 n'est affectee a rien").arg(v.zone).arg(v.marque));
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MENT_KEY = ? AND IDIPL_NUMERO = ? AND MVOE_ZONE = ? AND MVOE_MARQUE = ?")
                         .arg(c.table("VrelMasqueVoeux")),
                     {cle, e->idipl, v.zone, v.marque})
                .toLongLong()
            > 0)
            continue;
        c.insert(QStringLiteral("VrelMasqueVoeux"), {{QStringLiteral("mentKey"), cle},
                                                     {QStringLiteral("idiplNumero"), e->idipl},
                                                     {QStringLiteral("etudNumero"), numero},
                                                     {QStringLiteral("mvoeZone"), v.zone},
                                                     {QStringLiteral("mvoeMarque"), v.marque},
                                                     {QStringLiteral("mmatType"), s == sens.constEnd() ? QVariant() : QVariant(s->first)},
                                                     {QStringLiteral("mmatValeur"), s == sens.constEnd() ? QVariant() : s->second},
                                                     {QStringLiteral("mvoeDate"), maintenant}});
        if (s != sens.constEnd() && s->first == QLatin1String("PA"))
            parcours.append({&v, s->second});
        else if (s != sens.constEnd() && s->first == QLatin1String("EC"))
            elements.append({&v, s->second});
    }
    if (cible == Cible::Voeux)
        return;

    // Tracks first: an element is registered within the track the student now follows.
    for (const auto& [v, mrsem] : parcours) {
        const QVariant idipl = inscrits.value(v->etudiant.toLongLong()).idipl;
        appeler(c, QStringLiteral("pLmdInsIsemestre"), {{QStringLiteral("idiplnumero"), idipl}, {QStringLiteral("mrsemkey"), mrsem},
                                                        {QStringLiteral("msemordre"), semestre}, {QStringLiteral("fannkey"), annee},
                                                        {QStringLiteral("etat"), 1}});
        if (cible != Cible::Parcours)
            continue;
        // The same track's next semester, found as the duplication of a track does.
        const auto suivant = c.rows(QStringLiteral("SELECT rs2.MRSEM_KEY FROM %1 rs JOIN %1 rs2 ON rs2.MPAR_KEY = rs.MPAR_KEY AND rs2.FANN_KEY = rs.FANN_KEY "
                                                   "JOIN %2 s2 ON s2.MSEM_KEY = rs2.MSEM_KEY WHERE rs.MRSEM_KEY = ? AND s2.MSEM_ORDRE = ?")
                                        .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                                    {mrsem, semestre + 1});
        if (suivant.isEmpty()) {
            message(*v, nullptr, QStringLiteral("Le parcours n'a pas de semestre %1").arg(semestre + 1));
            continue;
        }
        appeler(c, QStringLiteral("pLmdInsIsemestre"), {{QStringLiteral("idiplnumero"), idipl}, {QStringLiteral("mrsemkey"), suivant.first().value(0)},
                                                        {QStringLiteral("msemordre"), semestre + 1}, {QStringLiteral("fannkey"), annee},
                                                        {QStringLiteral("etat"), 1}});
    }
    if (cible != Cible::Inscriptions)
        return;
    for (const auto& [v, mrec] : elements) {
        const Etudiant e = inscrits.value(v->etudiant.toLongLong());
        const auto place = c.rows(QStringLiteral("SELECT rs.MRSEM_KEY, ru.MRUE_KEY FROM %1 i JOIN %2 rs ON rs.MRSEM_KEY = i.MRSEM_KEY "
                                                 "JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                                 "JOIN %4 ru ON ru.MSEM_KEY = rs.MSEM_KEY AND ru.FANN_KEY = rs.FANN_KEY "
                                                 "JOIN %5 re ON re.MUE_KEY = ru.MUE_KEY AND re.FANN_KEY = ru.FANN_KEY "
                                                 "WHERE i.IDIPL_NUMERO = ? AND i.FANN_KEY = ? AND s.MSEM_ORDRE = ? AND re.MREC_KEY = ? "
                                                 "ORDER BY rs.MRSEM_KEY, ru.MRUE_KEY")
                                      .arg(c.table("VrelInscriptionSemestre"), c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre"),
                                           c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteRepartitionEc")),
                                  {e.idipl, annee, semestre, mrec});
        if (place.isEmpty()) {
            message(*v, &e, QStringLiteral("Zone %1 : E.C. hors du parcours de l'etudiant").arg(v->zone));
            continue;
        }
        appeler(c, QStringLiteral("pLmdInsIecSpecial"), {{QStringLiteral("idiplnumero"), e.idipl}, {QStringLiteral("mrsemkey"), place.first().value(0)},
                                                         {QStringLiteral("mruekey"), place.first().value(1)}, {QStringLiteral("mreckey"), mrec},
                                                         {QStringLiteral("msemordre"), semestre}, {QStringLiteral("imrecdispense"), 0},
                                                         {QStringLiteral("fannkey"), annee}, {QStringLiteral("etat"), 1}});
    }
}

} // namespace

void registerMasquesLecteurProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMentete"), insMentete);
    r.add(QStringLiteral("pLmdUpdMentete"), updMentete);
    r.add(QStringLiteral("pLmdDelMentete"), delMentete);
    r.add(QStringLiteral("pLmdUpdMmatrice"), updMmatrice);
    r.add(QStringLiteral("pLmdInsMrecuperation"), [](ProcedureContext& c) { chargerVoeux(c, Cible::Inscriptions); });
    r.add(QStringLiteral("pLmdInsMvoeux"), [](ProcedureContext& c) { chargerVoeux(c, Cible::Voeux); });
    r.add(QStringLiteral("pLmdInsMrecuperationL1St2"), [](ProcedureContext& c) { chargerVoeux(c, Cible::Parcours); });
}

} // namespace orvanel
