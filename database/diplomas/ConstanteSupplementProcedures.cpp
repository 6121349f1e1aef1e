/*
 * Saves one year's supplement constants: four numeric options and a long list of texts, all in a
 * single row keyed by the year. The registered procedure checks the user's right and the row's
 * existence first, then validates the options and compares them with the stored ones. Only a real
 * difference advances the row's version and sends the options along with the texts. The text write
 * comes last, so a refusal at an earlier step leaves nothing written.
 */
#include "database/core/DroitsAnnee.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "database/core/TextesMultilingues.h"

#include "access/Model.h"
#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// Both the table name used in the queries and the model entry that names the table in the no-data
// error come from this one entity name.
const QString kEntite = QStringLiteral("VrelConstanteSupplement");

// On the shared server the settings belong to the login of the reference tables; the owner is
// no login. The embedded file serves one user, who holds every right.
void verifierHabilitation(ProcedureContext& c) { verifierLoginDuParametre(c, "VREL_HABILITATION", QStringLiteral("Vous n'avez pas les droits !")); }

// The attributes written as texts. The procedure derives each argument name by lowercasing the
// attribute, so an entry added here is read from an argument of that lowercase name.
QStringList attributsDesTextes()
{
    return {QStringLiteral("csupTitre"),      QStringLiteral("csupSousTitre"),  QStringLiteral("csupTexte"),
            QStringLiteral("csupLibOption2"), QStringLiteral("csupLibOption3"), QStringLiteral("csupLibOption4"),
            QStringLiteral("csup1Titre"),     QStringLiteral("csup11Titre"),    QStringLiteral("csup12Titre"),
            QStringLiteral("csup13Titre"),    QStringLiteral("csup14Titre"),    QStringLiteral("csup2Titre"),
            QStringLiteral("csup21Titre"),    QStringLiteral("csup22Titre"),    QStringLiteral("csup23Titre"),
            QStringLiteral("csup24Titre"),    QStringLiteral("csup25Titre"),    QStringLiteral("csup3Titre"),
            QStringLiteral("csup31Titre"),    QStringLiteral("csup32Titre"),    QStringLiteral("csup33Titre"),
            QStringLiteral("csup4Titre"),     QStringLiteral("csup41Titre"),    QStringLiteral("csup42Titre"),
            QStringLiteral("csup43Titre"),    QStringLiteral("csup44Titre"),    QStringLiteral("csup440Titre"),
            QStringLiteral("csup441Titre"),   QStringLiteral("csup442Titre"),   QStringLiteral("csup45Titre"),
            QStringLiteral("csup5Titre"),     QStringLiteral("csup51Titre"),    QStringLiteral("csup52Titre"),
            QStringLiteral("csup6Titre"),     QStringLiteral("csup61Titre"),    QStringLiteral("csup62Titre"),
            QStringLiteral("csup7Titre"),     QStringLiteral("csup71Titre"),    QStringLiteral("csup72Titre"),
            QStringLiteral("csup73Titre"),    QStringLiteral("csup74Titre"),    QStringLiteral("csup8Titre")};
}

// An option is a number; options 3 and 4 take 0, 1 or 2, and not both above 0.
QVariantMap options(ProcedureContext& c)
{
    // Keyed by attribute name with a capital O ("csupOption1"), while the arguments are read in
    // lowercase ("csupoption1").
    QVariantMap valeurs;
    // Slot 0 stays unused so that an index is the option's own number.
    qlonglong lues[5] = {0, 0, 0, 0, 0};
    for (int i = 1; i <= 4; ++i) {
        const QString argument = QStringLiteral("csupoption%1").arg(i);
        if (c.isEmpty(argument))
            c.refuse(20341, QStringLiteral("Option %1 manquante").arg(i));
        lues[i] = c.integer(argument);
        // Options 1 and 2 have no upper bound here: 5 passes for option 2, while 3 is refused for
        // option 3.
        if (lues[i] < 0 || (i >= 3 && lues[i] > 2))
            c.refuse(20342, QStringLiteral("Option %1 invalide : %2").arg(i).arg(lues[i]));
        valeurs.insert(QStringLiteral("csupOption%1").arg(i), lues[i]);
    }
    // Checked after the loop because it needs both values: 3 at 1 with 4 at 2 is refused, 3 at 0
    // with 4 at 2 passes.
    if (lues[3] > 0 && lues[4] > 0)
        c.refuse(20343, QStringLiteral("On ne peut traiter les 2 types (U.E. et E.C.) !"));
    return valeurs;
}

} // namespace

void registerConstanteSupplementProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdCsupplement"), [](ProcedureContext& c) {
        verifierHabilitation(c);
        const QVariantMap cle{{QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}};
        // The year's row comes with the year: this procedure only modifies it.
        if (c.isEmpty(QStringLiteral("fannkey")) ||
            c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE FANN_KEY = ?").arg(c.table(kEntite)), {c.integer(QStringLiteral("fannkey"))}).isEmpty())
            database::noDataFound(c.model().entityOrThrow(kEntite).table);
        // Validated even when only texts were edited: the four options must come with every save.
        const QVariantMap choisies = options(c);
        // The options are written only when they differ from what is stored, and then only as the
        // window loaded them: a save of texts alone does not refuse another language's window.
        const QString table = c.table(kEntite);
        // Read before anything is written, since the comparison below needs the values as they
        // stood. Without a row, value(0) gives an empty list.
        const QVariantList stockees =
            c.rows(QStringLiteral("SELECT CSUP_OPTION1, CSUP_OPTION2, CSUP_OPTION3, CSUP_OPTION4 FROM %1 WHERE FANN_KEY = ?").arg(table),
                   {c.integer(QStringLiteral("fannkey"))})
                .value(0);
        // An empty stored option counts as a change even against 0, because its conversion to a
        // number would hide the difference. Stored 1, 0, 0, 2 against chosen 1, 0, 1, 0 differs at
        // i = 2, which is option 3: the list counts from 0, the option names from 1.
        bool changees = false;
        for (int i = 0; i < 4; ++i)
            changees = changees || foundation::isEmptyValue(stockees.value(i))
                       || stockees.value(i).toLongLong() != choisies.value(QStringLiteral("csupOption%1").arg(i + 1)).toLongLong();
        // Must stay ahead of the write below: a window holding outdated options is refused here,
        // before its texts are written too.
        if (changees)
            avancerVersionDuPlacement(c, kEntite, QStringLiteral("csupVersion"), QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey")), 20992,
                                      QStringLiteral("Les options du supplément au diplôme de l'année %1 ont été modifiées par un autre utilisateur "
                                                     "depuis leur chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau."),
                                      QStringLiteral("SELECT FANN_KEY FROM %1 WHERE FANN_KEY = ?").arg(table));
        QList<QPair<QString, QString>> textes;
        for (const QString& a : attributsDesTextes())
            textes << qMakePair(a, a.toLower());
        // With unchanged options an empty map is passed, so the save carries texts only and does
        // not write back options the version check has not covered.
        ecrireTextesMultilingues(c, kEntite, cle, textes, changees ? choisies : QVariantMap{});
    });
}

} // namespace orvanel
