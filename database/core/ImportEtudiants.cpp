#include "database/core/ImportEtudiants.h"

#include "database/core/CommandeAdministration.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace orvanel {

namespace {

const QString kCommande = QStringLiteral("orvanel --import-students");

QString sansAccents(const QString& s)
{
    QString out;
    for (const QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// A word as users write it, compared without case, accents or separators: "Date_de_Naissance",
// "date de naissance" and "Date-de-naissance" are one.
QString mot(const QString& s)
{
    QString t = sansAccents(s).toLower();
    for (QChar& c : t)
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('\''))
            c = QLatin1Char(' ');
    return t.simplified();
}

struct Colonne {
    const char* cle;
    QStringList noms; // the first is the one the messages give
    bool requise;
};

const QList<Colonne>& colonnes()
{
    static const QList<Colonne> c = {
        {"numero", {"numero", "numero etudiant"}, true},
        {"nom", {"nom"}, true},
        {"prenom", {"prenom"}, true},
        {"diplome", {"diplome", "code diplome"}, true},
        {"niveau", {"niveau"}, true},
        {"specialite", {"specialite"}, false},
        {"statut", {"statut"}, false},
        {"type", {"type", "type inscription", "type d inscription"}, false},
        {"civilite", {"civilite"}, false},
        {"naissance", {"date de naissance"}, false},
        {"ville", {"ville de naissance"}, false},
        {"pays", {"pays de naissance"}, false},
        {"marital", {"nom marital"}, false},
    };
    return c;
}

// The status codes the program reads, as codes or in words; an empty status is a registered student.
const QList<QPair<QString, QStringList>>& statuts()
{
    static const QList<QPair<QString, QStringList>> s = {
        {QString(), {"inscrit"}},       {"#", {"non inscrit"}}, {"W", {"incident"}}, {"D", {"demission"}}, {"Z", {}},
        {"E", {}},                      {"H", {"deces"}},       {"1", {"depart"}},   {"2", {"arrivee"}},
    };
    return s;
}

// The registration types: principal, cumulative, complementary, international exchange, not yet
// identified. An empty type is a principal registration.
const QList<QPair<QString, QStringList>>& types()
{
    static const QList<QPair<QString, QStringList>> t = {
        {"0", {"principale"}},
        {"1", {"cumulative"}},
        {"3", {"complementaire"}},
        {"4", {"echange", "echange international"}},
        {"9", {"non identifie"}},
    };
    return t;
}

std::optional<QString> codeDe(const QList<QPair<QString, QStringList>>& table, const QString& valeur)
{
    const QString m = mot(valeur);
    for (const auto& [code, mots] : table)
        if ((!code.isEmpty() && valeur.compare(code, Qt::CaseInsensitive) == 0) || mots.contains(m))
            return code;
    return std::nullopt;
}

QString listeDe(const QList<QPair<QString, QStringList>>& table)
{
    QStringList out;
    for (const auto& [code, mots] : table)
        out << (code.isEmpty() ? mots.join(QLatin1String(", ")) : mots.isEmpty() ? code : code + QLatin1String(" (") + mots.join(QLatin1String(", ")) + QLatin1Char(')'));
    return out.join(QLatin1String(", "));
}

struct Enregistrement {
    int ligne = 0;
    QStringList champs;
};

// Splits the text into records of fields: fields may stand in double quotes (a doubled quote is a
// quote), which may hold the separator. Blank lines are skipped. Answers the error that stops the
// reading, if any.
std::optional<QString> decouper(const QString& texte, QChar separateur, QList<Enregistrement>& out)
{
    int ligne = 1;
    Enregistrement courant{1, {}};
    QString champ;
    bool dansGuillemets = false, cite = false, apresGuillemets = false;
    auto finirChamp = [&] {
        courant.champs << champ.trimmed();
        champ.clear();
        cite = apresGuillemets = false;
    };
    // A blank line is no record.
    auto finirEnregistrement = [&] {
        const bool blanc = courant.champs.isEmpty() && champ.trimmed().isEmpty() && !cite;
        finirChamp();
        if (!blanc)
            out << courant;
    };
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texte[i];
        if (dansGuillemets) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && texte[i + 1] == QLatin1Char('"')) {
                    champ += c;
                    ++i;
                } else {
                    dansGuillemets = false;
                    apresGuillemets = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++ligne;
                champ += c;
            }
            continue;
        }
        if (c == separateur) {
            finirChamp();
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < n && texte[i + 1] == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            finirEnregistrement();
            ++ligne;
            courant = {ligne, {}};
            continue;
        }
        if (apresGuillemets) {
            if (c.isSpace())
                continue;
            return QStringLiteral("ligne %1 : texte apres un champ entre guillemets").arg(ligne);
        }
        if (c == QLatin1Char('"') && champ.trimmed().isEmpty()) {
            dansGuillemets = cite = true;
            champ.clear();
            continue;
        }
        champ += c;
    }
    if (dansGuillemets)
        return QStringLiteral("ligne %1 : guillemet non ferme").arg(courant.ligne);
    finirEnregistrement();
    return std::nullopt;
}

int largeur(const QString& entite, const QString& attribut)
{
    const orm::Attribute* a = standardModel()->entityOrThrow(entite).attribute(attribut);
    return a ? a->width : 0;
}

bool pareil(const QVariant& a, const QVariant& b)
{
    if (foundation::isEmptyValue(a) || foundation::isEmptyValue(b))
        return foundation::isEmptyValue(a) && foundation::isEmptyValue(b);
    if (a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    return a.toString() == b.toString();
}

} // namespace

FichierEtudiants lireEtudiants(const QByteArray& contenu)
{
    FichierEtudiants f;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString texte = utf8(contenu);
    if (utf8.hasError()) {
        f.erreurs << QStringLiteral("le fichier n'est pas en UTF-8");
        return f;
    }
    // The separator is the header's: ";" when it has one, else ",".
    const QString entete = texte.section(QLatin1Char('\n'), 0, 0);
    const QChar separateur = entete.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QList<Enregistrement> enregistrements;
    if (const auto erreur = decouper(texte, separateur, enregistrements)) {
        f.erreurs << *erreur;
        return f;
    }
    if (enregistrements.isEmpty()) {
        f.erreurs << QStringLiteral("le fichier est vide");
        return f;
    }

    // Column positions by key, from the header.
    QHash<QString, int> position;
    const Enregistrement& titres = enregistrements.first();
    for (int i = 0; i < titres.champs.size(); ++i) {
        const QString titre = mot(titres.champs[i]);
        const Colonne* trouvee = nullptr;
        for (const Colonne& c : colonnes())
            if (c.noms.contains(titre))
                trouvee = &c;
        if (!trouvee) {
            QStringList connues;
            for (const Colonne& c : colonnes())
                connues << c.noms.first();
            f.erreurs << QStringLiteral("ligne %1 : colonne inconnue \"%2\" (colonnes connues : %3)")
                             .arg(titres.ligne)
                             .arg(titres.champs[i], connues.join(QLatin1String(", ")));
        } else if (position.contains(QLatin1String(trouvee->cle))) {
            f.erreurs << QStringLiteral("ligne %1 : colonne %2 en double").arg(titres.ligne).arg(trouvee->noms.first());
        } else {
            position.insert(QLatin1String(trouvee->cle), i);
        }
    }
    for (const Colonne& c : colonnes())
        if (c.requise && !position.contains(QLatin1String(c.cle)))
            f.erreurs << QStringLiteral("ligne %1 : colonne manquante : %2").arg(titres.ligne).arg(c.noms.first());
    if (!f.erreurs.isEmpty())
        return f;
    if (enregistrements.size() == 1) {
        f.erreurs << QStringLiteral("le fichier ne contient aucun etudiant");
        return f;
    }

    const int nbColonnes = int(titres.champs.size());
    const struct {
        const char* cle;
        int largeur;
    } largeurs[] = {
        {"nom", largeur("VrelInscriptionEtudiant", "adrNom")},
        {"prenom", largeur("VrelInscriptionEtudiant", "adrPrenom")},
        {"diplome", largeur("VrelFormationDiplome", "fdipCode")},
        {"specialite", largeur("VrelFormationSpecialisation", "fspnLibelle")},
        {"ville", largeur("BelvouxEtudiant", "naisVille")},
        {"pays", largeur("BelvouxEtudiant", "naisCPays")},
        {"marital", largeur("VrelInscriptionEtudiant", "etudNomMarital")},
    };
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression niveau(QStringLiteral("^[0-9]{1,2}$"));
    static const QRegularExpression pays(QStringLiteral("^[A-Za-z]{2,3}$"));
    QHash<qlonglong, int> lignesDesNumeros;
    for (qsizetype r = 1; r < enregistrements.size(); ++r) {
        const Enregistrement& e = enregistrements[r];
        const int avant = int(f.erreurs.size());
        auto erreur = [&](const QString& message) { f.erreurs << QStringLiteral("ligne %1 : %2").arg(e.ligne).arg(message); };
        QStringList champs = e.champs;
        // Spreadsheets may close lines with empty fields.
        while (champs.size() > nbColonnes && champs.last().isEmpty())
            champs.removeLast();
        if (champs.size() != nbColonnes) {
            erreur(QStringLiteral("%1 champ(s) au lieu de %2").arg(champs.size()).arg(nbColonnes));
            continue;
        }
        // No value may carry the chains' separator, nor a control character.
        for (int i = 0; i < nbColonnes; ++i) {
            const QString& v = champs[i];
            if (v.contains(QLatin1Char('$')))
                erreur(QStringLiteral("colonne %1 : le caractere \"$\" n'est pas admis").arg(titres.champs[i]));
            for (const QChar c : v)
                if (c.category() == QChar::Other_Control) {
                    erreur(QStringLiteral("colonne %1 : caractere de controle (U+%2)")
                               .arg(titres.champs[i])
                               .arg(int(c.unicode()), 4, 16, QLatin1Char('0')));
                    break;
                }
        }
        if (int(f.erreurs.size()) > avant)
            continue;
        auto valeur = [&](const char* cle) { return position.contains(QLatin1String(cle)) ? champs[position.value(QLatin1String(cle))] : QString(); };
        for (const char* cle : {"numero", "nom", "prenom", "diplome", "niveau"})
            if (valeur(cle).isEmpty())
                erreur(QStringLiteral("%1 vide").arg(QLatin1String(cle)));
        for (const auto& l : largeurs)
            if (l.largeur > 0 && valeur(l.cle).size() > l.largeur)
                erreur(QStringLiteral("%1 trop long (%2 caracteres au plus)").arg(QLatin1String(l.cle)).arg(l.largeur));

        EtudiantImporte et;
        et.ligne = e.ligne;
        if (!valeur("numero").isEmpty()) {
            if (!numero.match(valeur("numero")).hasMatch() || valeur("numero").toLongLong() == 0)
                erreur(QStringLiteral("numero non valable : %1").arg(valeur("numero")));
            else
                et.numero = valeur("numero").toLongLong();
        }
        if (et.numero > 0) {
            if (lignesDesNumeros.contains(et.numero))
                erreur(QStringLiteral("numero %1 deja donne ligne %2").arg(et.numero).arg(lignesDesNumeros.value(et.numero)));
            else
                lignesDesNumeros.insert(et.numero, e.ligne);
        }
        if (!valeur("niveau").isEmpty()) {
            if (!niveau.match(valeur("niveau")).hasMatch() || valeur("niveau").toInt() == 0)
                erreur(QStringLiteral("niveau non valable : %1").arg(valeur("niveau")));
            else
                et.niveau = valeur("niveau").toInt();
        }
        // Names are searched in upper case.
        et.nom = valeur("nom").toUpper();
        et.prenom = valeur("prenom");
        et.diplome = valeur("diplome").toUpper();
        et.specialite = valeur("specialite");
        if (const auto s = codeDe(statuts(), valeur("statut")); valeur("statut").isEmpty() || s)
            et.statut = !s || s->isEmpty() ? foundation::null() : QVariant(*s);
        else
            erreur(QStringLiteral("statut inconnu : %1 (statuts : %2)").arg(valeur("statut"), listeDe(statuts())));
        if (valeur("type").isEmpty())
            et.type = QStringLiteral("0");
        else if (const auto t = codeDe(types(), valeur("type")))
            et.type = *t;
        else
            erreur(QStringLiteral("type d'inscription inconnu : %1 (types : %2)").arg(valeur("type"), listeDe(types())));
        if (position.contains(QStringLiteral("civilite"))) {
            static const QList<QPair<QString, QStringList>> civilites = {{"M", {"monsieur"}}, {"MME", {"madame"}}, {"MLLE", {"mademoiselle"}}};
            if (valeur("civilite").isEmpty())
                et.civil.insert(QStringLiteral("adrCivilite"), foundation::null());
            else if (const auto c = codeDe(civilites, valeur("civilite")))
                et.civil.insert(QStringLiteral("adrCivilite"), *c);
            else
                erreur(QStringLiteral("civilite inconnue : %1 (M, MME, MLLE)").arg(valeur("civilite")));
        }
        if (position.contains(QStringLiteral("naissance"))) {
            const QString v = valeur("naissance");
            QDate d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(v, Qt::ISODate);
            if (v.isEmpty())
                et.civil.insert(QStringLiteral("naisDate"), foundation::null());
            else if (!d.isValid() || d.year() < 1900 || d > QDate::currentDate())
                erreur(QStringLiteral("date de naissance non valable : %1 (jj/mm/aaaa)").arg(v));
            else
                et.civil.insert(QStringLiteral("naisDate"), d);
        }
        if (position.contains(QStringLiteral("ville")))
            et.civil.insert(QStringLiteral("naisVille"), valeur("ville").isEmpty() ? foundation::null() : QVariant(valeur("ville")));
        if (position.contains(QStringLiteral("pays"))) {
            if (valeur("pays").isEmpty())
                et.civil.insert(QStringLiteral("naisCPays"), foundation::null());
            else if (!pays.match(valeur("pays")).hasMatch())
                erreur(QStringLiteral("pays de naissance non valable : %1 (un code comme FR)").arg(valeur("pays")));
            else
                et.civil.insert(QStringLiteral("naisCPays"), valeur("pays").toUpper());
        }
        if (position.contains(QStringLiteral("marital")))
            et.nomMarital = valeur("marital").toUpper();
        if (int(f.erreurs.size()) == avant)
            f.etudiants << et;
    }
    return f;
}

namespace {

struct AnneeDiplome {
    QVariant fspnKey;
    QString specialite, abreviation;
    int niveau = 0;
    QVariant fgraCode, fdomCode, fdipAbreviation, fdipLibelle;
};

struct InscriptionExistante {
    QVariant idiplNumero, fspnKey, niveau, nom, prenom, statut, type, marital, fgraCode, fdomCode, fdipAbreviation;
};

// What is written for one line.
struct Ecriture {
    const EtudiantImporte* etudiant = nullptr;
    const AnneeDiplome* annee = nullptr;
    std::optional<InscriptionExistante> inscription; // nothing: a new registration
    bool inscriptionChangee = false;
    bool dossierExiste = false, dossierChange = false, histoireExiste = false;
    qlonglong histNumero = 0;
};

} // namespace

BilanImport importerEtudiants(database::Database& db, const QByteArray& contenu, const QString& nomFichier)
{
    BilanImport b;
    const FichierEtudiants f = lireEtudiants(contenu);
    b.erreurs = f.erreurs;
    if (f.etudiants.isEmpty())
        return b;
    auto table = [&](const char* entite) { return db.tableFor(QLatin1String(entite)); };

    const auto courantes = db.rows(QStringLiteral("SELECT FANN_KEY FROM %1 WHERE FANN_COURANTE = 'O'").arg(table("VrelFormationAnnee")));
    if (courantes.size() != 1) {
        b.erreurs.prepend(QStringLiteral("la base n'a pas une annee courante, et une seule"));
        return b;
    }
    const QVariant annee = courantes.first().value(0);

    // Everything the checks need, read once.
    QHash<QString, QList<AnneeDiplome>> anneesDiplome;
    for (const auto& r : db.rows(QStringLiteral("SELECT d.FDIP_CODE, s.FSPN_KEY, s.FSPN_LIBELLE, s.FSPN_ABREVIATION, h.FHAB_NIVEAU, "
                                                "d.FGRA_CODE, d.FDOM_CODE, d.FDIP_ABREVIATION, d.FDIP_LIBELLE FROM %1 h "
                                                "JOIN %2 s ON s.FSPN_KEY = h.FSPN_KEY JOIN %3 d ON d.FDIP_CODE = s.FDIP_CODE "
                                                "WHERE h.FANN_KEY = ? ORDER BY h.FHAB_NIVEAU, s.FSPN_KEY")
                                     .arg(table("VrelFormationHabilitation"), table("VrelFormationSpecialisation"), table("VrelFormationDiplome")),
                                 {annee}))
        anneesDiplome[r[0].toString().toUpper()] << AnneeDiplome{r[1], foundation::displayText(r[2]), foundation::displayText(r[3]), r[4].toInt(),
                                                                 r[5], r[6], r[7], r[8]};
    QSet<QString> diplomes;
    for (const auto& r : db.rows(QStringLiteral("SELECT FDIP_CODE FROM %1").arg(table("VrelFormationDiplome"))))
        diplomes.insert(r[0].toString().toUpper());
    QSet<QString> paysConnus;
    for (const auto& r : db.rows(QStringLiteral("SELECT C_PAYS FROM %1").arg(table("PalstPays"))))
        paysConnus.insert(r[0].toString().toUpper());
    QHash<qlonglong, QList<InscriptionExistante>> inscriptions;
    for (const auto& r : db.rows(QStringLiteral("SELECT ETUD_NUMERO, IDIPL_NUMERO, FSPN_KEY, IDIPL_ANNEE_SUIVIE, ADR_NOM, ADR_PRENOM, RES_CODE, "
                                                "IDIPL_TYPE_INSCRIPTION, ETUD_NOM_MARITAL, FGRA_CODE, FDOM_CODE, FDIP_ABREVIATION FROM %1 WHERE FANN_KEY = ?")
                                     .arg(table("VrelInscriptionEtudiant")),
                                 {annee}))
        inscriptions[r[0].toLongLong()] << InscriptionExistante{r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]};
    QSet<qlonglong> histoires; // registrations that have their history row
    for (const auto& r : db.rows(QStringLiteral("SELECT IDIPL_NUMERO FROM %1 WHERE HIST_ANNEE_SCOL = ?").arg(table("BelvouxInscDipl")), {annee}))
        histoires.insert(r[0].toLongLong());
    QHash<qlonglong, qlonglong> derniersHist;
    for (const char* entite : {"VrelInscriptionEtudiant", "BelvouxInscDipl"})
        for (const auto& r : db.rows(QStringLiteral("SELECT ETUD_NUMERO, MAX(HIST_NUMERO) FROM %1 GROUP BY ETUD_NUMERO").arg(table(entite))))
            derniersHist[r[0].toLongLong()] = std::max(derniersHist.value(r[0].toLongLong()), r[1].toLongLong());
    QHash<qlonglong, QVariantMap> dossiers;
    for (const auto& r : db.rows(QStringLiteral("SELECT ETUD_NUMERO, ADR_CIVILITE, NAIS_DATE, NAIS_VILLE, NAIS_C_PAYS FROM %1").arg(table("BelvouxEtudiant"))))
        dossiers.insert(r[0].toLongLong(), {{QStringLiteral("adrCivilite"), r[1]},
                                            {QStringLiteral("naisDate"), r[2]},
                                            {QStringLiteral("naisVille"), r[3]},
                                            {QStringLiteral("naisCPays"), r[4]}});

    QList<Ecriture> ecritures;
    for (const EtudiantImporte& e : f.etudiants) {
        auto erreur = [&](const QString& message) { b.erreurs << QStringLiteral("ligne %1 : %2").arg(e.ligne).arg(message); };
        Ecriture w;
        w.etudiant = &e;
        const QList<AnneeDiplome>& offertes = anneesDiplome[e.diplome];
        QList<const AnneeDiplome*> candidates;
        QStringList niveaux;
        for (const AnneeDiplome& a : offertes) {
            if (!niveaux.contains(QString::number(a.niveau)))
                niveaux << QString::number(a.niveau);
            if (a.niveau == e.niveau
                && (e.specialite.isEmpty() || mot(a.specialite) == mot(e.specialite) || (!a.abreviation.isEmpty() && mot(a.abreviation) == mot(e.specialite))))
                candidates << &a;
        }
        if (!diplomes.contains(e.diplome)) {
            erreur(QStringLiteral("diplome inconnu : %1").arg(e.diplome));
            continue;
        }
        if (offertes.isEmpty()) {
            erreur(QStringLiteral("le diplome %1 n'est pas ouvert en %2").arg(e.diplome, annee.toString()));
            continue;
        }
        if (candidates.isEmpty()) {
            if (!niveaux.contains(QString::number(e.niveau)))
                erreur(QStringLiteral("le diplome %1 n'a pas de niveau %2 en %3 (niveaux : %4)")
                           .arg(e.diplome)
                           .arg(e.niveau)
                           .arg(annee.toString(), niveaux.join(QLatin1String(", "))));
            else
                erreur(QStringLiteral("specialite inconnue pour %1 niveau %2 : %3").arg(e.diplome).arg(e.niveau).arg(e.specialite));
            continue;
        }
        if (candidates.size() > 1) {
            QStringList noms;
            for (const AnneeDiplome* a : candidates)
                noms << a->specialite;
            erreur(QStringLiteral("le diplome %1 a plusieurs specialites au niveau %2 : donnez la colonne specialite (%3)")
                       .arg(e.diplome)
                       .arg(e.niveau)
                       .arg(noms.join(QLatin1String(", "))));
            continue;
        }
        w.annee = candidates.first();
        const QVariant codePays = e.civil.value(QStringLiteral("naisCPays"));
        if (!foundation::isEmptyValue(codePays) && !paysConnus.contains(codePays.toString())) {
            erreur(QStringLiteral("pays de naissance inconnu : %1").arg(codePays.toString()));
            continue;
        }
        const QList<InscriptionExistante> deja = inscriptions.value(e.numero);
        if (deja.size() > 1) {
            erreur(QStringLiteral("l'etudiant %1 a deja %2 inscriptions en %3 : l'import ne sait laquelle modifier")
                       .arg(e.numero)
                       .arg(deja.size())
                       .arg(annee.toString()));
            continue;
        }
        if (deja.size() == 1) {
            const InscriptionExistante& i = deja.first();
            if (i.fspnKey.toLongLong() != w.annee->fspnKey.toLongLong() || i.niveau.toInt() != e.niveau) {
                erreur(QStringLiteral("l'etudiant %1 est deja inscrit en %2 dans une autre annee de diplome : l'import ne change pas "
                                      "un etudiant de diplome")
                           .arg(e.numero)
                           .arg(annee.toString()));
                continue;
            }
            w.inscription = i;
            w.inscriptionChangee = !pareil(i.nom, e.nom) || !pareil(i.prenom, e.prenom) || !pareil(i.statut, e.statut) || !pareil(i.type, e.type)
                                   || (e.nomMarital && !pareil(i.marital, *e.nomMarital)) || !pareil(i.fgraCode, w.annee->fgraCode)
                                   || !pareil(i.fdomCode, w.annee->fdomCode) || !pareil(i.fdipAbreviation, w.annee->fdipAbreviation);
            w.histoireExiste = histoires.contains(i.idiplNumero.toLongLong());
        }
        w.histNumero = derniersHist.value(e.numero) + 1;
        w.dossierExiste = dossiers.contains(e.numero);
        if (w.dossierExiste)
            for (auto it = e.civil.begin(); it != e.civil.end(); ++it)
                w.dossierChange = w.dossierChange || !pareil(dossiers.value(e.numero).value(it.key()), it.value());
        ecritures << w;
    }
    if (!b.erreurs.isEmpty()) {
        // In the order of the file's lines.
        const auto ligneDe = [](const QString& e) { return e.startsWith(QLatin1String("ligne ")) ? e.mid(6).section(QLatin1Char(' '), 0, 0).toInt() : 0; };
        std::stable_sort(b.erreurs.begin(), b.erreurs.end(), [&](const QString& x, const QString& y) { return ligneDe(x) < ligneDe(y); });
        return b;
    }

    const QString tInscriptions = table("VrelInscriptionEtudiant"), tHistoire = table("BelvouxInscDipl"), tDossiers = table("BelvouxEtudiant");
    db.beginTransaction();
    try {
        for (const Ecriture& w : ecritures) {
            const EtudiantImporte& e = *w.etudiant;
            const AnneeDiplome& a = *w.annee;
            QVariantMap valeurs = {{QStringLiteral("adrNom"), e.nom},
                                   {QStringLiteral("adrPrenom"), e.prenom},
                                   {QStringLiteral("adrPatronymie"), e.nom + QLatin1Char(' ') + e.prenom},
                                   {QStringLiteral("resCode"), e.statut},
                                   {QStringLiteral("idiplTypeInscription"), e.type},
                                   {QStringLiteral("fgraCode"), a.fgraCode},
                                   {QStringLiteral("fdomCode"), a.fdomCode},
                                   {QStringLiteral("fdipAbreviation"), a.fdipAbreviation}};
            if (e.nomMarital)
                valeurs.insert(QStringLiteral("etudNomMarital"), e.nomMarital->isEmpty() ? foundation::null() : QVariant(*e.nomMarital));
            const QVariantMap histoire = {{QStringLiteral("idiplTypeInscription"), e.type},
                                          {QStringLiteral("resCode"), e.statut},
                                          {QStringLiteral("dspeCode"), a.fspnKey},
                                          {QStringLiteral("dspeLibelle"), a.fdipLibelle},
                                          {QStringLiteral("idiplAnneeSuivie"), e.niveau}};
            QVariant idipl;
            qlonglong histNumero = w.histNumero;
            if (!w.inscription) {
                QVariantMap nouvelle = valeurs;
                nouvelle.insert(QStringLiteral("etudNumero"), e.numero);
                nouvelle.insert(QStringLiteral("fannKey"), annee);
                nouvelle.insert(QStringLiteral("fspnKey"), a.fspnKey);
                nouvelle.insert(QStringLiteral("idiplAnneeSuivie"), e.niveau);
                nouvelle.insert(QStringLiteral("histNumero"), histNumero);
                idipl = db.insertRow(QStringLiteral("VrelInscriptionEtudiant"), nouvelle);
                ++b.creees;
            } else {
                idipl = w.inscription->idiplNumero;
                if (w.inscriptionChangee) {
                    QStringList affectations;
                    QVariantList binds;
                    const orm::Entity& entite = db.model().entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
                    for (auto it = valeurs.begin(); it != valeurs.end(); ++it) {
                        affectations << entite.attribute(it.key())->column + QLatin1String(" = ?");
                        binds << it.value();
                    }
                    db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE IDIPL_NUMERO = ?").arg(tInscriptions, affectations.join(QLatin1String(", "))),
                            binds << idipl);
                    ++b.modifiees;
                } else {
                    ++b.inchangees;
                }
            }
            if (w.histoireExiste) {
                db.exec(QStringLiteral("UPDATE %1 SET IDIPL_TYPE_INSCRIPTION = ?, RES_CODE = ?, DSPE_CODE = ?, DSPE_LIBELLE = ?, "
                                       "IDIPL_ANNEE_SUIVIE = ? WHERE IDIPL_NUMERO = ?")
                            .arg(tHistoire),
                        {e.type, e.statut, a.fspnKey, a.fdipLibelle, e.niveau, idipl});
            } else {
                // A registration made before without its history row takes the number it has.
                if (w.inscription) {
                    const auto h = db.rows(QStringLiteral("SELECT HIST_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?").arg(tInscriptions), {idipl});
                    if (!h.isEmpty() && !foundation::isEmptyValue(h.first().value(0)))
                        histNumero = h.first().value(0).toLongLong();
                    else
                        db.exec(QStringLiteral("UPDATE %1 SET HIST_NUMERO = ? WHERE IDIPL_NUMERO = ?").arg(tInscriptions), {histNumero, idipl});
                }
                QVariantMap nouvelle = histoire;
                nouvelle.insert(QStringLiteral("idiplNumero"), idipl);
                nouvelle.insert(QStringLiteral("etudNumero"), e.numero);
                nouvelle.insert(QStringLiteral("histNumero"), histNumero);
                nouvelle.insert(QStringLiteral("histAnneeScol"), annee);
                db.insertRow(QStringLiteral("BelvouxInscDipl"), nouvelle);
            }
            if (!w.dossierExiste) {
                QVariantMap dossier = e.civil;
                dossier.insert(QStringLiteral("etudNumero"), e.numero);
                db.insertRow(QStringLiteral("BelvouxEtudiant"), dossier);
                ++b.dossiersCrees;
            } else if (w.dossierChange) {
                QStringList affectations;
                QVariantList binds;
                const orm::Entity& entite = db.model().entityOrThrow(QStringLiteral("BelvouxEtudiant"));
                for (auto it = e.civil.begin(); it != e.civil.end(); ++it) {
                    affectations << entite.attribute(it.key())->column + QLatin1String(" = ?");
                    binds << it.value();
                }
                db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE ETUD_NUMERO = ?").arg(tDossiers, affectations.join(QLatin1String(", "))),
                        binds << e.numero);
                ++b.dossiersModifies;
            }
        }
        auditerCommande(db, kCommande, QStringLiteral("IMPORTER"), QStringLiteral("VREL_INSCRIPTION_ETUDIANT"),
                        QStringLiteral("%1 : %2 creee(s), %3 modifiee(s), %4 inchangee(s)")
                            .arg(QFileInfo(nomFichier).fileName())
                            .arg(b.creees)
                            .arg(b.modifiees)
                            .arg(b.inchangees));
        db.commitTransaction();
    } catch (const database::DatabaseError& e) {
        db.rollbackTransaction();
        b.erreurs << e.text();
        b.creees = b.modifiees = b.inchangees = b.dossiersCrees = b.dossiersModifies = 0;
    }
    return b;
}

namespace {

QString usage()
{
    return QStringLiteral("Usage : orvanel --import-students FICHIER.csv [--url postgresql://UTILISATEUR@HOTE/BASE | --url sqlite:FICHIER]\n"
                          "  colonnes : numero;nom;prenom;diplome;niveau, et au choix specialite;statut;type;civilite;"
                          "date de naissance;ville de naissance;pays de naissance;nom marital");
}

} // namespace

int runImportStudents(const QStringList& args, QTextStream& messages, database::Database& db)
{
    const QString chemin = argumentApres(args, QStringLiteral("--import-students"));
    if (chemin.isEmpty()) {
        messages << usage() << Qt::endl;
        return 2;
    }
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        messages << QStringLiteral("Fichier illisible : %1").arg(chemin) << Qt::endl;
        return 1;
    }
    BilanImport b;
    try {
        b = importerEtudiants(db, fichier.readAll(), chemin);
    } catch (const database::DatabaseError& e) {
        b.erreurs << e.text();
    }
    if (!b.erreurs.isEmpty()) {
        for (const QString& e : b.erreurs)
            messages << e << Qt::endl;
        messages << QStringLiteral("%1 erreur(s) : rien n'est ecrit.").arg(b.erreurs.size()) << Qt::endl;
        return 1;
    }
    messages << QStringLiteral("Inscriptions administratives : %1 creee(s), %2 modifiee(s), %3 inchangee(s).")
                    .arg(b.creees)
                    .arg(b.modifiees)
                    .arg(b.inchangees)
             << Qt::endl
             << QStringLiteral("Dossiers d'etat civil : %1 cree(s), %2 modifie(s).").arg(b.dossiersCrees).arg(b.dossiersModifies) << Qt::endl;
    return 0;
}

int runImportStudents(const QStringList& args, QTextStream& messages)
{
    if (argumentApres(args, QStringLiteral("--import-students")).isEmpty()) {
        messages << usage() << Qt::endl;
        return 2;
    }
    const auto db = ouvrirBaseAdministration(args, messages);
    if (!db)
        return 1;
    return runImportStudents(args, messages, *db);
}

} // namespace orvanel
