#include "OC2IICImportation.h"

#include "DroitC2I.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

const QString kTable = QStringLiteral("VREL_INSCRIPTION_CCOMPETENCE");

bool probleme(const QString& message)
{
    ui::Alert::run(QStringLiteral("PROBLEME"), message, QStringLiteral("OK"));
    return false;
}
bool ligne1(const QString& quoi) { return probleme(QStringLiteral("La LIGNE 1 du FICHIER est incorrecte ! (%1)").arg(quoi)); }

QString panneauBureau(const QString& dossier)
{
    QFileDialog d(nullptr, QString(), dossier, QStringLiteral("*.csv *.CSV"));
    d.setFileMode(QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

// The lines of a file; a file saved with Windows line ends reads as one saved with line feeds.
QStringList decouper(const QString& texte)
{
    QStringList lignes = texte.isEmpty() ? QStringList() : texte.split(QLatin1Char('\n'));
    for (QString& l : lignes)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lignes;
}

// Nothing read from a file may put a "$" into a chain.
bool sansDollar(const QString& s) { return !s.contains(QLatin1Char('$')); }

} // namespace

OC2IICImportation::OC2IICImportation() : panneauOuverture(panneauBureau) {}

int OC2IICImportation::recupererEtat(const QString& texte)
{
    if (texte == QLatin1String("O") || texte == QLatin1String("o"))
        return 1;
    if (texte == QLatin1String("N") || texte == QLatin1String("n"))
        return 0;
    return -1;
}

QString OC2IICImportation::nettoyer(const QString& champ)
{
    QString s = champ;
    for (QChar c : {QLatin1Char('\n'), QLatin1Char('\t'), QLatin1Char('\r')})
        s = s.left(s.indexOf(c) < 0 ? s.size() : s.indexOf(c));
    return s;
}

bool OC2IICImportation::lire(const std::function<bool(const QString&)>& traiter)
{
    const QString chemin = panneauOuverture ? panneauOuverture(QDir::homePath()) : QString();
    if (chemin.isEmpty())
        return false;
    QFile f(chemin);
    // The spreadsheet saves the file in the 8-bit encoding it was written in.
    const QString texte = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    return traiter(texte);
}

bool OC2IICImportation::importerDonneesDe(int cle, const QString& code, int annee, int niveau, int parite)
{
    return lire([&](const QString& t) { return traiterContenu(t, cle, code, annee, niveau, parite); });
}
bool OC2IICImportation::importerDonneesQcmDe(int cle, const QString& code, int annee, int niveau, int parite)
{
    return lire([&](const QString& t) { return traiterContenuQcm(t, cle, code, annee, niveau, parite); });
}
bool OC2IICImportation::importerDonneesIntermediairesDe(int cle, const QString& code, int annee, int niveau, int parite)
{
    return lire([&](const QString& t) { return traiterContenuIntermediaire(t, cle, code, annee, niveau, parite); });
}

bool OC2IICImportation::verifierDateJury(const QString& date, int cle, int annee) const
{
    const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("dd/MM/yyyy"));
    Superviseur* s = Superviseur::superviseur();
    if (!d.isValid() || !s)
        return false;
    return !s->superDataBus()
                ->fetchArrayWithEOCSimple(s->superEditingContext(), QStringLiteral("VrelC2IJury"),
                                          orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@ and c2ijDateJury = %@"), {cle, annee, d}))
                .isEmpty();
}

QString OC2IICImportation::recupererPopulation(const QString& code) const
{
    Superviseur* s = Superviseur::superviseur();
    if (!s)
        return {};
    const auto r = s->superDataBus()->fetchArrayWithEOCSimple(s->superEditingContext(), QStringLiteral("VrelC2IPopulation"),
                                                              orm::Qualifier::parse(QStringLiteral("c2ipCode = %@"), {code}));
    return r.isEmpty() ? QString() : r.first()->valueForKey(QStringLiteral("c2ipType")).toString();
}

QString OC2IICImportation::sqlCompte(bool interne)
{
    if (interne)
        return QStringLiteral("select c.cpt_login from palst.PALST_COMPTE c where c.cpt_vlan = 'E' and lower(c.cpt_login) = lower(?) "
                              "and c.pers_id in (select i.pers_id from VREL_INSCRIPTION_ETUDIANT i where i.etud_numero = ?)");
    return QStringLiteral("select c.cpt_login from palst.PALST_COMPTE c where coalesce(c.cpt_vlan, '') <> 'E' and lower(c.cpt_login) = lower(?)");
}

bool OC2IICImportation::compteUnique(bool interne, const QString& login, const QString& numero) const
{
    Superviseur* s = Superviseur::superviseur();
    if (!s)
        return false;
    QList<QVariantMap> r;
    if (interne) {
        bool ok = false;
        const qlonglong n = numero.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        r = s->superDataBus()->executeSQLQuery(sqlCompte(true), QVariantList{login, n});
    } else {
        r = s->superDataBus()->executeSQLQuery(sqlCompte(false), QVariantList{login});
    }
    return r.size() == 1;
}

bool OC2IICImportation::enregistrer(const QString& procedure, const QStringList& chaines, const QStringList& libelles, int cle, int annee,
                                    int niveau, int parite, const QString& action)
{
    Superviseur* s = Superviseur::superviseur();
    if (chaines.isEmpty() || !s)
        return false;
    // The right is read again as the file is stored, then every row in one transaction.
    if (!::c2i::verifierDroitC2I())
        return false;
    QList<QPair<QString, QVariantMap>> appels;
    for (const QString& chaine : chaines)
        appels << qMakePair(procedure, QVariantMap{{QStringLiteral("c2iekey"), cle}, {QStringLiteral("ic2iccchaine"), chaine}, {QStringLiteral("fannkey"), annee}});
    if (!s->superDataBus()->executerProcedures(appels, libelles))
        return false;
    s->repercuterMouchard(QStringLiteral("%1-%2-%3-%4").arg(annee).arg(cle).arg(niveau).arg(parite), kTable, action);
    return true;
}

bool OC2IICImportation::traiterContenu(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite)
{
    const QStringList lignes = decouper(texte);
    if (lignes.isEmpty())
        return probleme(QStringLiteral("Le Contenu du FICHIER est Vide !"));
    if (lignes.size() <= 4)
        return probleme(QStringLiteral("Le Contenu du FICHIER ne convient pas !"));
    if (lignes[0].isEmpty())
        return ligne1(QStringLiteral("vide"));
    // The spreadsheet saves with ";"; the file as written, with its TABs, is read the same way.
    const QChar sep = !lignes[0].contains(QLatin1Char(';')) && lignes[0].contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(';');
    const QStringList l1 = lignes[0].split(sep);
    if (l1.size() <= 3)
        return ligne1(QStringLiteral("pas assez de donnees"));
    for (int i = 0; i < 4; ++i)
        if (l1[i].isEmpty())
            return ligne1(QStringLiteral("colonne %1 vide").arg(i + 1));
    const bool finale = niveau == 4;
    if (l1[0] != code)
        return ligne1(QStringLiteral("CERTIFICAT different"));
    if (l1[1] != QString::number(annee))
        return ligne1(QStringLiteral("ANNEE differente"));
    if (l1[2] != (finale ? QStringLiteral("Bilan Final") : QStringLiteral("Partie %1").arg(niveau)))
        return ligne1(QStringLiteral("REFERENCE differente"));
    QString dateJury;
    if (finale) {
        if (!verifierDateJury(l1[3], cle, annee))
            return ligne1(QStringLiteral("DATE JURY inconnue"));
        dateJury = QDate::fromString(l1[3].trimmed(), QStringLiteral("dd/MM/yyyy")).toString(QStringLiteral("dd/MM/yyyy"));
    } else if ((parite == 1 && l1[3] != QLatin1String("Semestre impair")) || (parite == 0 && l1[3] != QLatin1String("Semestre pair")))
        return ligne1(QStringLiteral("PARITE differente"));

    auto ligne4 = [](const QString& quoi) { return probleme(QStringLiteral("La LIGNE 4 du FICHIER est incorrecte ! (%1)").arg(quoi)); };
    if (lignes[3].isEmpty())
        return ligne4(QStringLiteral("vide"));
    const QStringList titres = lignes[3].split(sep);
    if (titres.size() <= 7)
        return ligne4(QStringLiteral("pas assez de donnees"));
    const QStringList attendus{QStringLiteral("No INE"), QStringLiteral("No Externe"), QStringLiteral("No Etudiant"),
                               QStringLiteral("Identite"), QStringLiteral("Type"), QStringLiteral("Composante")};
    for (int i = 0; i < attendus.size(); ++i)
        if (titres[i] != attendus[i])
            return ligne4(QStringLiteral("colonne %1 differente de <%2>").arg(i + 1).arg(attendus[i]));
    if (finale && nettoyer(titres.value(7)) != QLatin1String("Resultat"))
        return ligne4(QStringLiteral("colonne 8 differente de <Resultat>"));
    const int premier = finale ? 8 : 7;
    // Each heading "code-type" split at its first and second "-"; a heading without "-" names a
    // competence without type.
    QStringList codes, types;
    for (int i = 0; i < titres.size(); ++i) {
        const QString t = nettoyer(titres[i]);
        const QStringList p = t.split(QLatin1Char('-'));
        codes << p.value(0);
        types << p.value(1);
        if (i >= premier && !sansDollar(t))
            return ligne4(QStringLiteral("colonne %1 incorrecte").arg(i + 1));
    }

    auto enLigne = [](int n, const QString& quoi) { return probleme(QStringLiteral("Probleme en Ligne %1 : %2").arg(n).arg(quoi)); };
    QStringList chaines, libelles;
    for (int n = 4; n < lignes.size(); ++n) {
        if (lignes[n].isEmpty())
            continue;
        const QStringList f = lignes[n].split(sep);
        const QString type = f.value(4), externe = f.value(1), etudiant = f.value(2);
        if (type != QLatin1String("I") && type != QLatin1String("E"))
            return enLigne(n + 1, QStringLiteral("TYPE <%1> inconnu").arg(type));
        if (type == QLatin1String("I") && etudiant.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <I> il faut le <No Etudiant>"));
        if (type == QLatin1String("I") && !externe.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <I> il ne faut pas de <No Externe>"));
        if (type == QLatin1String("E") && externe.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <E> il faut le <No Externe>"));
        if (type == QLatin1String("E") && !etudiant.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <E> il ne faut pas de <No Etudiant>"));
        bool ok = false;
        if ((type == QLatin1String("I") ? etudiant : externe).trimmed().toLongLong(&ok) <= 0 || !ok)
            return enLigne(n + 1, QStringLiteral("numero <%1> incorrect").arg(type == QLatin1String("I") ? etudiant : externe));
        const bool obtenu = finale && recupererEtat(nettoyer(f.value(7))) == 1;
        QString chaine = QStringLiteral("%1$%2$%3$%4$").arg(type, etudiant.trimmed(), externe.trimmed(), dateJury);
        bool stocke = false;
        for (int i = premier; i < qMin(f.size(), titres.size()); ++i) {
            const QString titre = nettoyer(titres[i]), valeur = nettoyer(f[i]);
            if (titre.isEmpty() || valeur.isEmpty())
                continue;
            if (recupererEtat(valeur) < 0)
                return enLigne(n + 1, QStringLiteral("valeur <%1> incorrecte en <%2>").arg(valeur, titre));
            chaine += QStringLiteral("%1$%2$%3$").arg(codes[i], types[i]).arg(obtenu ? 1 : recupererEtat(valeur));
            stocke = true;
        }
        if (!stocke)
            continue;
        chaines << chaine + QLatin1Char('$');
        libelles << QStringLiteral("Ligne %1").arg(n + 1);
    }
    return enregistrer(QStringLiteral("pLmdInsIc2ICompetence"), chaines, libelles, cle, annee, niveau, parite, QStringLiteral("IMPORT TOUT"));
}

bool OC2IICImportation::traiterContenuQcm(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite)
{
    return traiterResultats(texte, cle, code, annee, niveau, parite, QStringLiteral("IMPORT QCM"));
}

bool OC2IICImportation::traiterContenuIntermediaire(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite)
{
    return traiterResultats(texte, cle, code, annee, niveau, parite, QStringLiteral("IMPORT INTERMEDIAIRE"));
}

bool OC2IICImportation::traiterResultats(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite,
                                         const QString& action)
{
    if (niveau != 4)
        return probleme(QStringLiteral("Importation impossible pour ce niveau."));
    const QStringList lignes = decouper(texte);
    if (lignes.isEmpty())
        return probleme(QStringLiteral("Le Contenu du FICHIER est Vide !"));
    if (lignes.size() <= 2)
        return probleme(QStringLiteral("Le Contenu du FICHIER ne convient pas !"));
    if (lignes[0].isEmpty())
        return ligne1(QStringLiteral("vide"));
    const QStringList l1 = lignes[0].toUpper().split(QLatin1Char(';'));
    if (l1.size() <= 2)
        return ligne1(QStringLiteral("pas assez de donnees"));
    for (int i = 0; i < 3; ++i)
        if (l1[i].isEmpty())
            return ligne1(QStringLiteral("colonne %1 vide").arg(i + 1));
    if (l1[0] != code)
        return ligne1(QStringLiteral("CERTIFICAT different"));
    if (l1[1] != QString::number(annee))
        return ligne1(QStringLiteral("ANNEE differente"));
    const QString genre = l1[2];
    if (genre != QLatin1String("P") && genre != QLatin1String("T"))
        return ligne1(QStringLiteral("GENRE incompatible"));

    auto ligne2 = [](const QString& quoi) { return probleme(QStringLiteral("La LIGNE 2 du FICHIER est incorrecte ! (%1)").arg(quoi)); };
    if (lignes[1].isEmpty())
        return ligne2(QStringLiteral("vide"));
    const QStringList titres = lignes[1].split(QLatin1Char(';'));
    if (titres.size() <= 7)
        return ligne2(QStringLiteral("pas assez de donnees"));
    const QStringList attendus{QStringLiteral("INE"),    QStringLiteral("Login"), QStringLiteral("NoEtudiant"), QStringLiteral("Nom"),
                               QStringLiteral("Prenom"), QStringLiteral("Type"),  QStringLiteral("Composante")};
    for (int i = 0; i < attendus.size(); ++i)
        if (titres[i] != attendus[i])
            return ligne2(QStringLiteral("colonne %1 differente de <%2>").arg(i + 1).arg(attendus[i]));
    for (int i = 7; i < titres.size(); ++i)
        if (!sansDollar(nettoyer(titres[i])))
            return ligne2(QStringLiteral("colonne %1 incorrecte").arg(i + 1));

    auto enLigne = [](int n, const QString& quoi) { return probleme(QStringLiteral("Probleme en Ligne %1 : %2").arg(n).arg(quoi)); };
    QStringList chaines, libelles;
    for (int n = 2; n < lignes.size(); ++n) {
        if (lignes[n].isEmpty())
            continue;
        const QStringList f = lignes[n].split(QLatin1Char(';'));
        const QString login = nettoyer(f.value(1)).trimmed(), numero = nettoyer(f.value(2)).trimmed();
        const QString population = nettoyer(f.value(5)).toUpper();
        const QString type = recupererPopulation(population);
        if (type != QLatin1String("E") && type != QLatin1String("I"))
            return enLigne(n + 1, QStringLiteral("TYPE <%1> inconnu").arg(population));
        if (!sansDollar(login) || !sansDollar(numero))
            return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut un (seul) <Login> (%2)").arg(population, numero));
        if (type == QLatin1String("I")) {
            bool ok = false;
            if (numero.isEmpty())
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut le <NoEtudiant>").arg(population));
            if (numero.toLongLong(&ok) <= 0 || !ok)
                return enLigne(n + 1, QStringLiteral("numero <%1> incorrect").arg(numero));
            if (!login.isEmpty() && !compteUnique(true, login, numero))
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut un (seul) <Login> (%2)").arg(population, numero));
        } else {
            if (login.isEmpty())
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut le <Login>").arg(population));
            if (!compteUnique(false, login, numero))
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut un (seul) <Login> (%2)").arg(population, numero));
            if (!numero.isEmpty())
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il ne faut pas de <NoEtudiant> (%2)").arg(population, numero));
        }
        QString chaine = QStringLiteral("%1$%2$%3$$").arg(type, numero, login);
        bool stocke = false;
        for (int i = 7; i < titres.size(); ++i) {
            const QString titre = nettoyer(titres[i]), valeur = nettoyer(f.value(i));
            if (titre.isEmpty() || valeur.isEmpty())
                continue;
            if (recupererEtat(valeur) < 0)
                return enLigne(n + 1, QStringLiteral("valeur <%1> incorrecte en <%2>").arg(valeur, titre));
            chaine += QStringLiteral("%1$%2$%3$").arg(titre, genre).arg(recupererEtat(valeur));
            stocke = true;
        }
        if (!stocke)
            continue;
        chaines << chaine + QLatin1Char('$');
        libelles << QStringLiteral("Ligne %1").arg(n + 1);
    }
    return enregistrer(QStringLiteral("pLmdInsIc2ICompetenceData"), chaines, libelles, cle, annee, niveau, parite, action);
}
