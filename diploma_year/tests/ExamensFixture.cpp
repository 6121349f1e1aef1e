/*
 * Writes a small set of examination rows and walks the diploma box and the examinations tree as a
 * user does. SetUp fills the database and keeps in members the keys that tests build further rows
 * on. choisirLicence1 then starts the program and picks the diploma year, so choisirExamen, which
 * clicks in the tab's tree, comes after it. The header rows are read straight from the database,
 * independently of what the tab shows.
 */
#include "ExamensFixture.h"

// The base set-up comes first, as it provides the database and the faculty's specialities. The
// element is inserted before the rows that carry its key.
void ExamensFixture::SetUp()
{
    FacultyApp::SetUp();
    inf101 = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "INF101"}, {"mecLibelle", "Algorithmique"}}).toLongLong();
    db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", inf101}, {"moecSemestre", 1}});
    repartition = placer(faculty.speLicenceInfo, "UE11", inf101);
    db->insertRow("VrelExamenElement", {{"eeltCode", "E1"}, {"eeltLibelle", "Ecrit"}});
    db->insertRow("VrelExamenRepartitionElt", {{"mecKey", inf101}, {"fannKey", 2025}, {"eeltCode", "E1"}});
    for (auto [k, l] : {std::pair{0, "Cree"}, {2, "Anonyme"}, {4, "Notes recuperees"}})
        db->insertRow("VrelConstanteExamen", {{"cexaKey", k}, {"cexaLibelle", l}});
    // The state also serves as the eentEpreuve value, so the two headers, otherwise alike, differ
    // there as well as in label: 2 for "Partiel", 4 for "Terminal".
    auto examen = [&](int traite, const char* libelle) {
        return db->insertRow("VrelExamenEntete", {{"mecKey", inf101}, {"fannKey", 2025}, {"eeltCode", "E1"}, {"eentSemestre", 1},
                                                   {"eentSession", 1}, {"eentEpreuve", traite}, {"eentLibelle", libelle},
                                                   {"eentQcm", "N"}, {"eentPubliable", "O"}, {"eentTraite", traite},
                                                   {"eentCoefficient", 2}, {"eentNoteBase", 20},
                                                   {"eentDateDebut", QDateTime(QDate(2026, 1, 12), QTime(9, 0))}})
            .toLongLong();
    };
    examenAnonyme = examen(2, "Partiel");
    examenRecupere = examen(4, "Terminal");
}

// Track, unit and block are written first because the three placement rows join them by key: track
// to block, block to unit, unit to element. Only the last key is answered, the one student
// registrations refer to as mrecKey.
QVariant ExamensFixture::placer(qlonglong specialite, const char* unite, qlonglong element)
{
    const QVariant parcours = db->insertRow("VrelMaquetteParcours", {{"fspnKey", specialite}, {"mparCode", unite}});
    const QVariant ue = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", unite}});
    const QVariant bloc = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 1}});
    db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcours}, {"msemKey", bloc}, {"fannKey", 2025}});
    db->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", bloc}, {"mueKey", ue}, {"fannKey", 2025}});
    return db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", element}, {"fannKey", 2025}});
}

void ExamensFixture::choisirLicence1()
{
    start();
    Diplomes* box = app->toDiplomes();
    box->toUtilArbre()->browser()->clickRow(0, 0);
    box->toUtilArbre()->browser()->clickRow(0, 1);
    box->toUtilArbre()->browser()->clickRow(0, 2);
    auto* table = box->view()->findChild<ui::TableView*>("diplomeTBV");
    ASSERT_TRUE(table);
    table->selectRow(0, false);
    ASSERT_EQ(tab().mySemestre, 1);
}

// A negative row stops after the second column, leaving the tree open on its examinations with
// none clicked.
void ExamensFixture::choisirExamen(int row)
{
    tree()->clickRow(0, 0);
    tree()->clickRow(0, 1);
    if (row >= 0)
        tree()->clickRow(row, 2);
}

QList<QVariantList> ExamensFixture::entetes()
{
    return db->rows("SELECT EENT_KEY, EENT_LIBELLE, EENT_SESSION, EENT_TRAITE, EENT_QCM, EENT_PUBLIABLE, EENT_COEFFICIENT FROM VREL_EXAMEN_ENTETE ORDER BY EENT_KEY");
}
