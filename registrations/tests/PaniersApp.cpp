/*
 * Prepares the shared data for tests of the registration windows and gives them helpers to read
 * the results as text. SetUp builds the base program first, then loads the registration fixture,
 * whose keys the later inserts and updates use. TearDown checks the expected alerts before the
 * base class takes the program down.
 */
#include "PaniersApp.h"

void PaniersApp::SetUp()
{
    FacultyApp::SetUp();
    ins = testing_support::chargerInscriptions(*db, faculty);
    db->insertRow("VrelMaquetteTypeEc", {{"mtecCode", "OPT"}, {"mtecLibelle", "Option"}, {"mtecChoix", "O"}, {"mtecValidite", "O"}});
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_EC SET MTEC_CODE = 'OPT' WHERE MREC_KEY IN (?, ?)", {ins.mrecA2, ins.mrecB1});
    nina = etudiant("NOUVEAU", "Nina", faculty.speLicenceInfo, "LINF", QVariant());
    marc = etudiant("MATHIEU", "Marc", faculty.speLicenceMath, "LMAT", QVariant());
}

void PaniersApp::TearDown()
{
    alerts.verify();
    FacultyApp::TearDown();
}

qlonglong PaniersApp::etudiant(const char* nom, const char* prenom, qlonglong fspnKey, const char* abreviation, const QVariant& res)
{
    // The number is incremented before use, so starting from 9000 Nina gets 9001 and Marc 9002.
    // The returned value is the new row's key, not this number.
    return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", ++numero}, {"fannKey", ins.annee}, {"adrNom", nom}, {"adrPrenom", prenom},
                                                     {"adrPatronymie", QStringLiteral("%1 %2").arg(nom, prenom)},
                                                     {"idiplTypeInscription", "1"}, {"resCode", res}, {"fgraCode", "L"},
                                                     {"idiplAnneeSuivie", 1}, {"fdipAbreviation", abreviation}, {"fspnKey", fspnKey}})
        .toLongLong();
}

QStringList PaniersApp::colonne(const orm::DisplayGroup& g, const char* cle)
{
    QStringList out;
    for (const auto& r : g.displayedObjects())
        out << foundation::displayText(r->valueForKeyPath(QLatin1String(cle)));
    return out;
}

QStringList PaniersApp::lignes(const QString& sql, const QVariantList& binds)
{
    QStringList out;
    for (const auto& r : db->rows(sql, binds)) {
        QStringList champs;
        for (const QVariant& v : r)
            champs << foundation::displayText(v);
        // Each row becomes one string, so values 1 and UEA read "1|UEA".
        out << champs.join("|");
    }
    return out;
}
