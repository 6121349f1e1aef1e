/*
 * Drives the constants panel through its fields, tables and save methods, then checks the stored
 * rows, the audit entries and the alerts raised. A typical test opens the window, selects a unit
 * or an element, types into named fields, queues the expected confirmation and alert, and calls
 * one of the modifierConstante methods. Confirmations and alerts have to be queued before the
 * call, because the save consumes them while it runs. Database changes that the panel must see on
 * loading come before ouvrir(); those that imitate another user come after it, so that the panel
 * holds older values than the tables.
 */
#include "ConstantesFixture.h"

#include "foundation/Value.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

class OBilanConstanteDescriptifTest : public ConstantesFixture {
public:
    // Reads one column of a semester block straight from the database, so a check does not depend
    // on what the panel displays. The column name is spliced into the SQL text because a
    // placeholder can only stand for a value; the key is bound. Pass literal column names only.
    QVariant semestre(qlonglong bloc, const char* colonne)
    {
        return valeur(QStringLiteral("SELECT %1 FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?").arg(QLatin1String(colonne)).toLatin1(), {bloc});
    }
    // This overload hides the fixture's three-argument one, hence the qualified call. It supplies
    // the panel's own unit list and table, so the tests name just the unit code.
    void choisirUe(const QString& code) { ConstantesFixture::choisirUe(descriptif().ueEOD(), descriptif().ueTBV(), code); }
};

// The windows' check of a write comes from the declaration of who writes what: for each group of
// columns, exactly the rights that the windows writing it require, one right held at a time.
TEST_F(OBilanConstanteDescriptifTest, TheRightToWriteAGroupIsTheOneTheDeclarationGives)
{
    choisir(1);
    // This is the record the application itself consults, not a copy: the values put into it below
    // change the answers of aDroitPourEcrire without reopening anything.
    const orm::RecordPtr droits = app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>();
    ASSERT_TRUE(droits);
    const QStringList tous{"ddipIpedagogiques", "ddipExamens", "ddipBilan", "ddipMaquettes"};
    struct Cas {
        const char* entite;
        const char* groupe;
        QStringList droits; // those that let it be written
    };
    // Each row lists the rights that are sufficient on their own. The last row names an entity
    // that is not declared and has an empty list, so the answer must be no whichever right is
    // held.
    for (const Cas& c : {Cas{"VrelMaquetteSemestre", "constantes", {"ddipMaquettes", "ddipBilan"}},
                         Cas{"VrelMaquetteRepartitionUe", "constantes", {"ddipMaquettes", "ddipBilan"}},
                         Cas{"VrelMaquetteRepartitionUe", "row", {"ddipMaquettes"}},
                         Cas{"VrelMaquetteUe", "constantes", {"ddipMaquettes", "ddipBilan"}},
                         Cas{"VrelMaquetteCompensation", "row", {"ddipBilan"}},
                         Cas{"VrelInscriptionSemestre", "results", {"ddipBilan"}},
                         Cas{"VrelInscriptionEc", "results", {"ddipBilan"}},
                         // A kept element: the prior experience's list, which the user is on, exempts none.
                         Cas{"VrelInscriptionEcConserve", "exemption", {"ddipIpedagogiques", "ddipBilan"}},
                         Cas{"VrelInscriptionExamen", "notes", {"ddipExamens", "ddipBilan"}},
                         Cas{"VrelBilanTitre", "results", {"ddipBilan"}},
                         Cas{"VrelInconnue", "row", {}}})
        for (const QString& seul : tous) {
            // All four rights are rewritten on every pass, so none is left over from the one
            // before. With seul at ddipExamens the record reads N, A, N, N: the notes of
            // VrelInscriptionExamen may be written, the results of VrelBilanTitre may not.
            for (const QString& d : tous)
                droits->takeValueForKey(d == seul ? "A" : "N", d);
            EXPECT_EQ(app->aDroitPourEcrire(c.entite, c.groupe), c.droits.contains(seul)) << c.entite << " " << c.groupe << " with " << seul.toStdString();
        }
    // The C2I's results: its parameter's list of logins, whatever the diploma's rights.
    for (const QString& d : tous)
        droits->takeValueForKey("N", d);
    // Precondition of the next check: the login is on the C2I list while the four diploma rights
    // are at N. The refusal on VrelInscriptionSemestre then shows that this list opens nothing but
    // its own group.
    ASSERT_TRUE(app->aDroitPourC2I());
    EXPECT_TRUE(app->aDroitPourEcrire("VrelInscriptionC2I", "results"));
    EXPECT_FALSE(app->aDroitPourEcrire("VrelInscriptionSemestre", "results"));
}

TEST_F(OBilanConstanteDescriptifTest, ThePanelShowsTheConstants)
{
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    EXPECT_EQ(lire(p, "oconstTSemBase"), "20");
    EXPECT_EQ(lire(p, "oconstTSemObtention"), "10");
    EXPECT_EQ(lire(p, "oconstTSemElimination"), "");
    EXPECT_TRUE(p.calcul()->isChecked());
    ASSERT_EQ(p.eltEOD()->count(), 1);
    EXPECT_EQ(p.eltEOD()->displayedObjects().first()->valueForKey("eeltCode").toString(), "EX1");
    choisirUe("UE1");
    EXPECT_EQ(lire(p, "oueTPoints"), "6");
    EXPECT_EQ(lire(p, "oueTCoefficient"), "2");
    // The element fields are filled from the selected row, so the row has to be selected before
    // oecTSession1 is read.
    p.ecTBV()->selectRow(0, false);
    EXPECT_EQ(lire(p, "oecTSession1"), "EX1");

    // A track-semester the grid does not compute shows its switch off.
    db->insertRow("VrelBilanSansCalcul", {{"mrsemKey", mrs1}, {"fannKey", 2025}});
    // The row was inserted behind the panel's back; selecting the same track-semester again makes
    // it read the switch anew. A row in VrelBilanSansCalcul means not computed, so its presence
    // unchecks the box.
    p.selectionnerSemestre(2025, int(mrs1));
    EXPECT_FALSE(p.calcul()->isChecked());
}

// Another user saved the block's constants since the window loaded them: its save is refused
// naming the block, writes nothing, and the window shows what is stored; from it, it saves.
TEST_F(OBilanConstanteDescriptifTest, ASaveOfConstantsAnotherUserSavedSinceTheyWereLoadedIsRefused)
{
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    // Plays the other user: the mark and the version change together, as the panel tells a stale
    // load by the version. COALESCE lets a block that was never saved, with a null version, move
    // to 1; NULL + 1 would stay NULL and the change would go unnoticed.
    db->exec("UPDATE VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_OBTENTION = 9, MSEM_VERSION = COALESCE(MSEM_VERSION, 0) + 1 WHERE MSEM_KEY = ?", {s1});
    saisir(p, "oconstTSemObtention", "11");
    confirmer("Confirmez-vous la Modification ?");
    alerts.expect("ERREUR...", "Les constantes du semestre 1 (bloc " + QString::number(s1)
                                   + ") ont été modifiées par un autre utilisateur depuis leur chargement : rien n'est enregistré. Rechargez puis "
                                     "enregistrez de nouveau.");
    p.modifierConstanteSemestre();
    alerts.verify();
    // Three values are told apart here: 10 was loaded, 11 typed and 9 stored by the other user.
    // Finding 9 in the table proves the typed mark was not written.
    EXPECT_EQ(semestre(s1, "MSEM_NOTE_OBTENTION").toDouble(), 9.0);
    EXPECT_TRUE(audits().isEmpty());
    // The refusal replaces the typed 11 with the stored 9 and takes up the new version with it.
    // That is why the same entry goes through at the next attempt, without reopening the window.
    EXPECT_EQ(lire(p, "oconstTSemObtention"), "9");

    saisir(p, "oconstTSemObtention", "11");
    confirmer("Confirmez-vous la Modification ?");
    p.modifierConstanteSemestre();
    EXPECT_EQ(semestre(s1, "MSEM_NOTE_OBTENTION").toDouble(), 11.0);
    // On from the version its own save left.
    saisir(p, "oconstTSemObtention", "12");
    confirmer("Confirmez-vous la Modification ?");
    p.modifierConstanteSemestre();
    EXPECT_EQ(semestre(s1, "MSEM_NOTE_OBTENTION").toDouble(), 12.0);
}

// The same for a unit's and an element's constants: refused naming the unit or element, the
// stored values shown, then saved twice on from there.
TEST_F(OBilanConstanteDescriptifTest, AUnitOrElementsConstantsAnotherUserSavedSinceTheyWereLoadedAreRefused)
{
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    choisirUe("UE1");
    p.ecTBV()->selectRow(0, false);
    // One row for the unit and one for the element, which differ in column prefix, key column and
    // save method. The key is fetched through a function because it belongs to the running test's
    // fixture; the lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    const struct {
        const char *champ, *table, *colonne, *cle, *nom;
        qlonglong (*placement)(OBilanConstanteDescriptifTest&);
        void (OBilanConstanteDescriptif::*enregistrer)();
    } cas[] = {
        {"oueTObtention", "VREL_MAQUETTE_REPARTITION_UE", "MRUE", "MRUE_KEY", "l'U.E. UE1", [](auto& t) { return t.mrueUe1; },
         &OBilanConstanteDescriptif::modifierConstanteUe},
        {"oecTObtention", "VREL_MAQUETTE_REPARTITION_EC", "MREC", "MEC_KEY", "l'E.C. EC1", [](auto& t) { return t.ec1; },
         &OBilanConstanteDescriptif::modifierConstanteEc},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // For the unit this gives SELECT MRUE_NOTE_OBTENTION FROM VREL_MAQUETTE_REPARTITION_UE
        // WHERE MRUE_KEY = ?. The element's row is found by MEC_KEY, the element's own key,
        // although its columns carry the MREC prefix.
        const QString obtention = QStringLiteral("SELECT %1_NOTE_OBTENTION FROM %2 WHERE %3 = ?").arg(c.colonne, c.table, c.cle);
        db->exec(QStringLiteral("UPDATE %2 SET %1_NOTE_OBTENTION = 9, %1_VERSION = COALESCE(%1_VERSION, 0) + 1 WHERE %3 = ?").arg(c.colonne, c.table, c.cle),
                 {c.placement(*this)});
        // The audit entries add up over the loop: the unit's two accepted saves come before the
        // element's turn. The refusal is therefore checked against this count and not against an
        // empty list.
        const auto avant = audits().size();
        saisir(p, c.champ, "11");
        // section(' ', 1) drops the article and keeps the code: "l'U.E. UE1" becomes "UE1". The
        // confirmation shows the bare code, while the alert below uses the whole phrase.
        confirmer(QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(QString(c.nom).section(' ', 1)));
        alerts.expect("ERREUR...", QStringLiteral("Les constantes de %1 ont été modifiées par un autre utilisateur depuis leur chargement : rien n'est "
                                                  "enregistré. Rechargez puis enregistrez de nouveau.")
                                       .arg(c.nom));
        (p.*c.enregistrer)();
        alerts.verify();
        EXPECT_EQ(valeur(qPrintable(obtention), {c.placement(*this)}).toDouble(), 9.0);
        EXPECT_EQ(audits().size(), avant);
        EXPECT_EQ(lire(p, c.champ), "9");
        // Two saves in a row: the first starts from the version read at the refusal, the second
        // from the version the first one left. A panel that did not take up its own new version
        // would be refused at 12.
        for (const char* note : {"11", "12"}) {
            saisir(p, c.champ, note);
            confirmer(QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(QString(c.nom).section(' ', 1)));
            (p.*c.enregistrer)();
            EXPECT_EQ(valeur(qPrintable(obtention), {c.placement(*this)}).toDouble(), QString(note).toDouble());
        }
    }
}

TEST_F(OBilanConstanteDescriptifTest, EverySaveChecksEverySectionFirst)
{
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    choisirUe("UE1");
    p.ecTBV()->selectRow(0, false);
    // Each row breaks a rule in one section, semester, unit or element, yet the save called is
    // always the semester's. The comparisons are strict: a base of 10 against the loaded pass mark
    // of 10 is refused, equality included. A null title marks the case where the alert's title
    // alone is checked, not its wording.
    const struct {
        const char *champ, *texte, *titre, *message;
    } cas[] = {
        {"oconstTSemBase", "10", "Attention...", "La note de base doit etre SUPERIEURE a la limite d'obtention"},
        {"oueTObtention", "20", "Attention...", "La note de base doit etre SUPERIEURE a la limite d'obtention"},
        {"oecTElimination", "10", "Attention...", "La limite d'obtention doit etre SUPERIEURE a la note eliminatoire"},
        {"oconstTSemPoints", "abc", nullptr, nullptr},
        {"oecTSession1", "ex1 + ex9", "ERREUR...", "Un ELEMENT est Inconnu !"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.champ);
        // The field is put back at the end of the pass. Otherwise the semester base of 10 would
        // still be wrong during the unit's case, and the alert raised could come from the wrong
        // section.
        const QString avant = lire(p, c.champ);
        saisir(p, c.champ, QLatin1String(c.texte));
        confirmer("Confirmez-vous la Modification ?");
        if (c.titre)
            alerts.expect(QLatin1String(c.titre), QLatin1String(c.message));
        else
            alerts.expect("Attention...");
        p.modifierConstanteSemestre();
        // Checked inside the loop, so that an alert that never came is reported under the field
        // that should have raised it.
        EXPECT_EQ(alerts.pending(), 0);
        saisir(p, c.champ, avant);
    }
    EXPECT_EQ(semestre(s1, "MSEM_NOTE_BASE").toDouble(), 20.0);
    EXPECT_TRUE(audits().isEmpty());

    // An empty base or elimination mark skips its rule.
    saisir(p, "oconstTSemBase", "");
    saisir(p, "oconstTSemElimination", "");
    confirmer("Confirmez-vous la Modification ?");
    p.modifierConstanteSemestre();
    // The single entry belongs to the save just made; the five refused ones above left none.
    EXPECT_EQ(audits().size(), 1);
    EXPECT_EQ(lire(p, "oconstTSemBase"), "");
    // A cleared field is stored as an empty value. A stored 0 would be a real base mark, and the
    // rule skipped here would apply again.
    EXPECT_TRUE(foundation::isEmptyValue(semestre(s1, "MSEM_NOTE_BASE")));
}

// A new semester, unit or element has no constants typed: the panel shows what the grid computes
// them as (20, 10, coefficient 1) without storing it, saves untouched, and checks a typed pass
// mark against the base it will meet.
TEST_F(OBilanConstanteDescriptifTest, EmptyConstantsShowTheirDefaultsAndSaveUntouched)
{
    // The marks are emptied before ouvrir(), because the panel reads them when it loads. Set to
    // NULL afterwards, they would still show the fixture's values.
    db->exec("UPDATE VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_BASE = NULL, MSEM_NOTE_OBTENTION = NULL WHERE MSEM_KEY = ?", {s1});
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_UE SET MRUE_NOTE_BASE = NULL, MRUE_NOTE_OBTENTION = NULL, MRUE_COEFFICIENT = NULL WHERE MUE_KEY = ?",
             {ue1});
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_EC SET MREC_NOTE_BASE = NULL, MREC_NOTE_OBTENTION = NULL, MREC_COEFFICIENT = NULL WHERE MEC_KEY = ?",
             {ec1});
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    choisirUe("UE1");
    p.ecTBV()->selectRow(0, false);
    // The defaults appear as placeholder text, so the field's own text stays empty. The save reads
    // that text, which is how a default can be shown without ever being stored.
    const auto indication = [&p](const char* champ) { return p.outlet<QLineEdit>(QLatin1String(champ))->placeholderText(); };
    // The three sections name their fields alike, prefix plus Base or Obtention. Coefficients are
    // checked apart, for the unit and the element.
    for (const char* prefixe : {"oconstTSem", "oueT", "oecT"}) {
        SCOPED_TRACE(prefixe);
        const QByteArray base = QByteArray(prefixe) + "Base", obtention = QByteArray(prefixe) + "Obtention";
        EXPECT_EQ(lire(p, base.constData()), "");
        EXPECT_EQ(indication(base.constData()), "20");
        EXPECT_EQ(indication(obtention.constData()), "10");
    }
    EXPECT_EQ(indication("oueTCoefficient"), "1");
    EXPECT_EQ(indication("oecTCoefficient"), "1");

    confirmer("Confirmez-vous la Modification ?");
    p.modifierConstanteSemestre();
    confirmer("Confirmez-vous la Modification de  : UE1 ?");
    p.modifierConstanteUe();
    confirmer("Confirmez-vous la Modification de  : EC1 ?");
    p.modifierConstanteEc();
    // A save that changes nothing still leaves its audit entry: one each for the semester, the
    // unit and the element.
    EXPECT_EQ(audits().size(), 3);
    EXPECT_TRUE(foundation::isEmptyValue(semestre(s1, "MSEM_NOTE_BASE")));
    EXPECT_TRUE(foundation::isEmptyValue(valeur("SELECT MREC_NOTE_BASE FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1})));

    // A pass mark the empty base of 20 cannot exceed, an elimination mark over the empty pass mark.
    saisir(p, "oueTObtention", "25");
    confirmer("Confirmez-vous la Modification de  : UE1 ?");
    alerts.expect("Attention...", "La note de base doit etre SUPERIEURE a la limite d'obtention");
    p.modifierConstanteUe();
    // The unit's 25 is cleared first, because a save checks the other sections too: left in place,
    // it would stop the element's save with the unit's message. The 12 typed next is compared with
    // the default pass mark of 10, the field being empty.
    saisir(p, "oueTObtention", "");
    saisir(p, "oecTElimination", "12");
    confirmer("Confirmez-vous la Modification de  : EC1 ?");
    alerts.expect("Attention...", "La limite d'obtention doit etre SUPERIEURE a la note eliminatoire");
    p.modifierConstanteEc();
    EXPECT_EQ(alerts.pending(), 0);
    EXPECT_EQ(audits().size(), 3);
}

TEST_F(OBilanConstanteDescriptifTest, SemestrialDeliberationWritesItsOwnBlock)
{
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    // The decimal comma is accepted on input: "27,5" is stored as 27.5 and comes back with a point
    // when the panel reads the semester again.
    saisir(p, "oconstTSemPoints", "27,5");
    choisirItem(p, "oconstTSemBonifiable", 2);
    confirmer("Confirmez-vous la Modification ?");
    p.modifierConstanteSemestre();
    EXPECT_DOUBLE_EQ(semestre(s1, "MSEM_POINTS").toDouble(), 27.5);
    EXPECT_EQ(semestre(s1, "MSEM_BONIFIABLE").toInt(), 2);
    // The other semester's block keeps its 30 points: under a semestrial deliberation the save
    // stops at the displayed block.
    EXPECT_DOUBLE_EQ(semestre(s2, "MSEM_POINTS").toDouble(), 30.0);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_SEMESTRE", QString::number(s1)}}));
    EXPECT_EQ(lire(p, "oconstTSemPoints"), "27.5") << "the broadcast shows the semester again";
}

TEST_F(OBilanConstanteDescriptifTest, AnnualDeliberationWritesBothSemestersOrNeither)
{
    // The flags are read when the window opens, so they are set first. These make the deliberation
    // annual over two distinct semesters, the case in which one save has to write two blocks; the
    // two assertions on the panel's booleans guard that premise.
    drapeaux("N", "O", "N", 0);
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    ASSERT_FALSE(p.myDelibBool);
    ASSERT_FALSE(p.myPositionBool);
    saisir(p, "oconstTSemObtention", "11");

    // The second call fails (its block is gone from under the panel): the first one's writes go too.
    const orm::RecordPtr ligne = p.semestreEOD()->displayedObjects().first();
    // No block has the key 999999, so the write aimed at this row fails while the other block's is
    // valid. Both semesters must then still read 10, with no audit entry.
    ligne->takeValueForKey(999999, "msemKey");
    confirmer("Confirmez-vous la Modification ?");
    alerts.expect("ERREUR...");
    p.modifierConstanteSemestre();
    EXPECT_DOUBLE_EQ(semestre(s1, "MSEM_NOTE_OBTENTION").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(semestre(s2, "MSEM_NOTE_OBTENTION").toDouble(), 10.0);
    EXPECT_TRUE(audits().isEmpty());
    // The failed save has to end its transaction itself; one left open would take in whatever is
    // written next.
    EXPECT_FALSE(db->inTransaction());

    // Only the key is put back. The 11 is not typed again, so this save also shows that the
    // failure left the entry in the field.
    ligne->takeValueForKey(s1, "msemKey");
    confirmer("Confirmez-vous la Modification ?");
    p.modifierConstanteSemestre();
    EXPECT_DOUBLE_EQ(semestre(s1, "MSEM_NOTE_OBTENTION").toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(semestre(s2, "MSEM_NOTE_OBTENTION").toDouble(), 11.0);
    // Another level's semester and another track's block keep theirs.
    EXPECT_DOUBLE_EQ(semestre(s1Tronc, "MSEM_NOTE_OBTENTION").toDouble(), 10.0);
    // Two blocks are written but the save is audited once.
    EXPECT_EQ(audits().size(), 1);
}

TEST_F(OBilanConstanteDescriptifTest, UnitsAndElementsAreSavedAndStaySelected)
{
    ouvrir();
    // Taken away once the window is open, since opening it is guarded by a right as well. What
    // remains is ddipMaquettes, one of the two rights that allow the constants to be written.
    retirerDroit("ddipBilan"); // the curriculum right is enough here
    OBilanConstanteDescriptif& p = descriptif();
    choisirUe("UTC"); // the last row
    saisir(p, "oueTCoefficient", "3");
    saisir(p, "oueTPoints", "5");
    choisirItem(p, "oueTComptabilisable", 0);
    confirmer("Confirmez-vous la Modification de  : UTC ?");
    p.modifierConstanteUe();
    // Two columns are selected but valeur gives back the first, here the coefficient; the next
    // query reads the other one.
    EXPECT_EQ(valeur("SELECT MRUE_COEFFICIENT, MRUE_COMPTABILISABLE FROM VREL_MAQUETTE_REPARTITION_UE WHERE MUE_KEY = ?", {ueTronc}).toDouble(), 3.0);
    EXPECT_EQ(valeur("SELECT MRUE_COMPTABILISABLE FROM VREL_MAQUETTE_REPARTITION_UE WHERE MUE_KEY = ?", {ueTronc}).toInt(), 0);
    // One save feeds two tables: the points belong to the unit itself, in VREL_MAQUETTE_UE, while
    // the coefficient and the counting flag belong to its placement.
    EXPECT_EQ(valeur("SELECT MUE_POINTS FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ueTronc}).toDouble(), 5.0);
    // The save reloads the unit list, which could drop the selection or send it back to the top.
    // Using the last row makes such a move visible, where the first row would hide it.
    EXPECT_EQ(p.ueTBV()->selectedRow(), p.ueEOD()->count() - 1);
    EXPECT_EQ(lire(p, "oueTCoefficient"), "3") << "the unit is read again";

    // Formulas are kept in upper case; the codes they use become the element's.
    p.ecTBV()->selectRow(0, false);
    saisir(p, "oecTSession1", "(ex1 + ex2) / 2");
    saisir(p, "oecTSession2", "ex2");
    confirmer("Confirmez-vous la Modification de  : EC1 ?");
    p.modifierConstanteEc();
    EXPECT_EQ(lire(p, "oecTSession1"), "(EX1 + EX2) / 2");
    EXPECT_EQ(valeur("SELECT MEC_SESSION1 FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {ec1}).toString(), "(EX1 + EX2) / 2");
    // The two formulas mention three codes, EX1, EX2 and EX2 again, but a code is attached once to
    // the element: two rows.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_EXAMEN_REPARTITION_ELT WHERE MEC_KEY = ?", {ec1}).toInt(), 2);
    EXPECT_EQ(p.eltEOD()->count(), 1) << "the examination elements list is refreshed by its own table only";
    // One entry for the unit, though it wrote two tables, and one for the element.
    EXPECT_EQ(audits().size(), 2);
}

TEST_F(OBilanConstanteDescriptifTest, AbsenceRulesOfAnExaminationElement)
{
    ouvrir();
    OBilanConstanteDescriptif& p = descriptif();
    p.eltTBV()->selectRow(0, false);
    choisirItem(p, "oeltTAbsent", 1);
    confirmer("Confirmez-vous la Modification de  : EX1 ?");
    p.modifierConstanteElt();
    // Compared as text, because the column holds a rule in string form: the item at index 1 is
    // stored as "0.00", and a numeric comparison would let "0" pass.
    EXPECT_EQ(valeur("SELECT EREL_ABSENT FROM VREL_EXAMEN_REPARTITION_ELT WHERE EELT_CODE = 'EX1'").toString(), "0.00");
    // The audit identifies an examination element by its code, EX1, where a semester is identified
    // by its numeric key.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_EXAMEN_REPARTITION_ELT", "EX1"}}));
    EXPECT_EQ(p.eltEOD()->displayedObjects().first()->valueForKey("erelAbsent").toString(), "0.00");
    EXPECT_EQ(p.eltTBV()->selectedRow(), 0);

    // No selection, no right.
    p.eltTBV()->deselectAll();
    // The table view and the list behind it each hold a selection, so both are cleared. No
    // confirmation is queued this time: the save ends at the alert without asking.
    p.eltEOD()->clearSelection();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    p.modifierConstanteElt();
}

} // namespace
