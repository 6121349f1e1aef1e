/*
 * Parses formulas with myGrammaire to check them, list their codes or compute them, and opens the
 * print test. Each operation parses its formula afresh, so none depends on an earlier call;
 * myContexte is shared between evaluations and is emptied at the start of each. A
 * ComponentException caught here goes through alerteErreur, which shows the text built by
 * traitementExceptionJava, and the method then gives its negative answer.
 */
#include "UtilFormules.h"

#include "KVADataBusOC.h"
#include "ui/Alert.h"

#include <QDateTime>
#include <QDir>
#include <QSet>

UtilFormules::UtilFormules(KVADataBusOC* dataBus, QString dossierRessources, FichierTemporaire fichierTemporaire)
    : dataBus_(dataBus), dossierRessources_(std::move(dossierRessources)), fichierTemporaire_(std::move(fichierTemporaire))
{
}

void UtilFormules::alerteErreur(const services::ComponentException& e, const QString& formule)
{
    ui::Alert::run(QStringLiteral("ERREUR..."), traitementExceptionJava(e, formule), QStringLiteral("OK"));
}

QString UtilFormules::traitementExceptionJava(const services::ComponentException& exception, const QString& pourFormule)
{
    const QString& nom = exception.name();
    const qsizetype barre = nom.indexOf(QLatin1Char('/'));
    // The name "formule/ValeurInvalide" gives "ValeurInvalide"; a name without a slash is kept
    // whole.
    const QString court = barre < 0 ? nom : nom.mid(barre + 1);
    const QString& raison = exception.reason();
    const qsizetype pile = raison.indexOf(QLatin1String("Stack"));
    // The three texts go in through one arg call, so a "%2" typed in the formula is not itself
    // replaced, as it could be with chained calls.
    return QStringLiteral("Erreur Syntaxe Formule : '%1'\n%2 => '%3'").arg(pourFormule, court, pile < 0 ? raison : raison.left(pile));
}

bool UtilFormules::analyserFormule(const QString& formule)
{
    if (formule.isEmpty())
        return true;
    QStringList identifiants;
    try {
        identifiants = myGrammaire.analyse(formule)->listeIdentifiants();
    } catch (const services::ComponentException& e) {
        alerteErreur(e, formule);
        return false;
    }
    // The codes are read once into a set, then each identifier is looked up in it. Without a data
    // bus the set stays empty, so a formula that uses any code is refused.
    QSet<QString> codes;
    if (dataBus_)
        for (const auto& r : dataBus_->fetchArray(QStringLiteral("VrelExamenElement"), nullptr, {}))
            codes.insert(r->valueForKey(QStringLiteral("eeltCode")).toString());
    bool valide = true;
    // The loop goes on after an unknown code, so two unknown codes show two alerts.
    for (const QString& id : identifiants) {
        if (!codes.contains(id)) {
            ui::Alert::run(QStringLiteral("ERREUR..."), QStringLiteral("Un ELEMENT est Inconnu !"), QStringLiteral("OK"));
            valide = false;
        }
    }
    return valide;
}

std::optional<double> UtilFormules::evaluerFormule(const QString& formule, const QString& pourValeurs)
{
    // Declared outside the try so that an absence read before a failure is still the answer after
    // the alert.
    double absence = 0;
    // A value not given for this student is missing, never the one of the student before.
    myContexte.vider();
    try {
        // "_EX1$12$_EX2$14,5$" splits into "_EX1", "12", "_EX2", "14,5" and an empty last item,
        // which is dropped. An empty text gives a single empty item, so removeLast has something
        // to remove.
        QStringList items = pourValeurs.split(QLatin1Char('$'));
        items.removeLast();
        QString nom;
        for (const QString& item : items) {
            if (item.startsWith(QLatin1Char('_'))) {
                nom = item.mid(1);
                continue;
            }
            // An empty item gives no value: the code stays without one.
            if (item.trimmed().isEmpty())
                continue;
            const auto x = services::lireNombre(item);
            if (!x)
                throw services::ComponentException(QStringLiteral("formule/ValeurInvalide"),
                                                   QStringLiteral("valeur '%1' illisible pour '%2'").arg(item, nom));
            // With several negative values the last one read is kept: -1 then -2 answers -2.
            if (*x < 0)
                absence = *x;
            myContexte.assigne(nom, *x);
        }
        // The formula is evaluated even when an absence was read, so its errors are still shown to
        // the user.
        const double r = myGrammaire.analyse(formule)->evalue(myContexte);
        if (absence < 0)
            return absence;
        return r;
    } catch (const services::ComponentException& e) {
        alerteErreur(e, formule);
    }
    if (absence < 0)
        return absence;
    return std::nullopt;
}

QString UtilFormules::recupererElements(const QString& formule)
{
    if (formule.isEmpty())
        return {};
    try {
        QString liste;
        const auto parsee = myGrammaire.analyse(formule);
        for (const QString& id : parsee->listeIdentifiants())
            liste += id + QLatin1Char('$');
        return liste;
    } catch (const services::ComponentException& e) {
        alerteErreur(e, formule);
    }
    return {};
}

bool UtilFormules::element(const QString& code, const QString& estPresentDansFormule)
{
    if (code.isEmpty() || estPresentDansFormule.isEmpty())
        return false;
    try {
        // Codes are compared whole, not searched for in the text: "EX1" is not found in a formula
        // that uses just "EX10".
        return myGrammaire.analyse(estPresentDansFormule)->listeIdentifiants().contains(code);
    } catch (const services::ComponentException& e) {
        alerteErreur(e, estPresentDansFormule);
    }
    return false;
}

bool UtilFormules::lancerImpression()
{
    // The fallback name writes the time with hyphens because a colon is not allowed in a Windows
    // file name.
    const QString pdf = fichierTemporaire_
        ? fichierTemporaire_(QStringLiteral("Dossier_Inscription"), QStringLiteral("pdf"))
        : QDir(QDir::tempPath()).filePath(QStringLiteral("Dossier_Inscription_%1.pdf")
                                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))));
    try {
        myImpression.ouvrirImpression(dossierRessources_, pdf);
        return true;
    } catch (const services::ComponentException& e) {
        // No formula is involved here, so "TEST" fills its place in the alert text.
        alerteErreur(e, QStringLiteral("TEST"));
    }
    return false;
}
