#pragma once
// The files read back into a C2I competence grid: the grid file saved by the spreadsheet with ";"
// (any level), and at the final level the two result files of the test platform (QCM results and
// intermediate results). A file is checked whole, values, candidates and accounts included,
// before anything is written; then its rows are stored in one transaction with the audit entry: a
// failing row leaves nothing and is named. A long file shows its progress and may be cancelled.
#include <QString>
#include <QStringList>

#include <functional>

namespace ui {
class TravailLong;
}

class OC2IICImportation {
public:
    OC2IICImportation();

    // The open panel: the folder it starts in; answers the chosen file, empty when cancelled.
    std::function<QString(const QString& dossier)> panneauOuverture;

    // The file chosen, read (ISO Latin-1) and handed to its treatment; true when rows were stored.
    bool importerDonneesDe(int cle, const QString& code, int annee, int niveau, int parite);
    bool importerDonneesQcmDe(int cle, const QString& code, int annee, int niveau, int parite);
    bool importerDonneesIntermediairesDe(int cle, const QString& code, int annee, int niveau, int parite);

    bool traiterContenu(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite);
    bool traiterContenuQcm(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite);
    bool traiterContenuIntermediaire(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite);

    bool verifierDateJury(const QString& date, int cle, int annee) const;
    // The type of the population of that code ("I" or "E"), empty when none has it.
    QString recupererPopulation(const QString& code) const;
    // 1 for "O" or "o", 0 for "N" or "n", -1 otherwise.
    static int recupererEtat(const QString& texte);
    // The accounts of a login: a student's of that student (binds: login, student number), or a
    // person's from outside (binds: login).
    static QString sqlCompte(bool interne);

private:
    // The file chosen, refused unless it is a readable file of the size of `attendus` lines at most.
    bool lire(const std::function<qlonglong()>& attendus, const std::function<bool(const QString&)>& traiter);
    static qlonglong candidatsDesResultats(int cle, int annee);
    bool traiterResultats(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite, const QString& action);
    // Exactly one valid account for the login: a student's (network "E") of that student, or a
    // person's from outside (another network). Login and number are bound. Answers the account's
    // person, 0 when there is not exactly one.
    qlonglong compteUnique(bool interne, const QString& login, const QString& numero) const;
    // resultats: each line's "Resultat" (O or N) at the final level, checked where it is stored.
    bool enregistrer(const QString& procedure, const QStringList& chaines, const QStringList& libelles, int cle, int annee,
                     int niveau, int parite, const QString& action, ui::TravailLong& travail, const QStringList& resultats = {});
};
