/*
 * Drives the compensation window through its fields, tables and actions, then reads the rules,
 * mention floors and audits back from the database. Flags and constants are set before ouvrir(),
 * so that the window loads them; changes played as another user's come after it, so that the
 * window holds outdated values. Units go through the basket, which builds the formula and the pass
 * mark a rule is saved with. Expected dialogs are queued before the action that opens them.
 */
#include "ConstantesFixture.h"

namespace {

class OBilanConstanteCompensationTest : public ConstantesFixture {
public:
    // The basket takes the unit selected in the table, so the selection must come first. A unit
    // already in the basket, or one that does not count, leaves the formula as it was.
    void panier(const QString& code)
    {
        choisirUe(compensation().ueEOD(), compensation().ueTBV(), code);
        compensation().mettreCompensationDansPanier();
    }
    // One text per stored rule: block, level, code, formula and pass mark, as in "S1 1 C1 UE1;UE2
    // 30". A row on any other block shows as "?", so a stray write makes the comparison fail.
    QStringList regles()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT MSEM_KEY, MCOM_NIVEAU, MCOM_CODE, MCOM_FORMULE, MCOM_NOTE_OBTENTION FROM VREL_MAQUETTE_COMPENSATION "
                                      "ORDER BY MSEM_KEY, MCOM_NIVEAU"))
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(r[0].toLongLong() == s1 ? "S1" : r[0].toLongLong() == s2 ? "S2" : "?",
                                                       r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString());
        return out;
    }
};

TEST_F(OBilanConstanteCompensationTest, TheBasketSumsTheCountableUnits)
{
    ouvrir();
    OBilanConstanteCompensation& p = compensation();
    panier("UE1"); // coefficient 2, pass mark 10, base 20
    panier("UE2"); // coefficient 1
    // Each unit adds its pass mark and its base times its coefficient: 10 x 2 + 10 x 1 = 30 for
    // the pass mark, 20 x 2 + 20 x 1 = 60 for the base.
    EXPECT_EQ(lire(p, "ocomTFormule"), "UE1;UE2");
    EXPECT_EQ(lire(p, "ocomTObtention"), "30");
    EXPECT_EQ(lire(p, "ocomTBase"), "60");
    panier("UE1");
    panier("UE0"); // does not count
    EXPECT_EQ(lire(p, "ocomTFormule"), "UE1;UE2");
    EXPECT_EQ(lire(p, "ocomTObtention"), "30");

    p.viderPanier();
    EXPECT_EQ(lire(p, "ocomTFormule"), "");
    EXPECT_EQ(lire(p, "ocomTBase"), "");
    // A pass mark typed first is where the sum starts.
    saisir(p, "ocomTObtention", "2,5");
    panier("UE2");
    EXPECT_EQ(lire(p, "ocomTObtention"), "12.5");
    EXPECT_EQ(lire(p, "ocomTBase"), "20");
}

// A unit placed without its constants adds what the grid computes it as: 10 on 20, once.
TEST_F(OBilanConstanteCompensationTest, AUnitWithoutConstantsAddsTheirDefaults)
{
    // Done before the window opens so that it loads the nulls. UE1 then counts 10 on 20 with
    // coefficient 1, and with UE2 the sums are 20 and 40; its former coefficient of 2 would have
    // given 30 and 60.
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_UE SET MRUE_NOTE_BASE = NULL, MRUE_NOTE_OBTENTION = NULL, MRUE_COEFFICIENT = NULL WHERE MUE_KEY = ?",
             {ue1});
    ouvrir();
    OBilanConstanteCompensation& p = compensation();
    panier("UE1");
    panier("UE2"); // coefficient 1, pass mark 10, base 20
    EXPECT_EQ(lire(p, "ocomTObtention"), "20");
    EXPECT_EQ(lire(p, "ocomTBase"), "40");
}

TEST_F(OBilanConstanteCompensationTest, RulesOfASemestrialDeliberation)
{
    ouvrir();
    OBilanConstanteCompensation& p = compensation();
    saisir(p, "ocomTNiveau", "1");
    saisir(p, "ocomTCode", "C1");
    // The empty formula is refused before any confirmation is asked.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la formule !");
    p.ajouterCompensation();

    panier("UE1");
    panier("UE2");
    confirmer("Confirmez-vous l'Ajout de : 1-C1 ?");
    p.ajouterCompensation();
    EXPECT_EQ(regles(), QStringList{"S1 1 C1 UE1;UE2 30"});
    // The audit key is the block followed by the rule's level.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_COMPENSATION", QStringLiteral("%1-1").arg(s1)}}));
    ASSERT_EQ(p.compensationEOD()->count(), 1);
    // The added rule becomes the selected one, which is what the change below acts on without
    // selecting anything.
    EXPECT_EQ(p.compensationTBV()->selectedRow(), 0);

    // The level may change: the rule keeps its identity through its old level.
    saisir(p, "ocomTNiveau", "2");
    confirmer("Confirmez-vous la Modification de : 2-C1 ?");
    p.modifierCompensation();
    // Still a single row: the change of level moved the rule from 1 to 2 and did not add a second
    // one.
    EXPECT_EQ(regles(), QStringList{"S1 2 C1 UE1;UE2 30"});

    // A field that does not fit the model stops every action that checks, a floor change too.
    p.mentionTBV()->selectRow(0, false);
    // The code is far too long for its column, yet the action called is the one for the mention's
    // floor. The confirmation comes first, then the refusal.
    saisir(p, "ocomTCode", QString(30, QLatin1Char('C')));
    confirmer("Confirmez-vous la Modification de la Mention  : P ?");
    alerts.expect("Attention...");
    p.modifierMention();
    EXPECT_EQ(alerts.pending(), 0);

    saisir(p, "ocomTCode", "C1");
    p.viderPanier(); // deleting needs no basket
    confirmer("Confirmez-vous la Suppression de : 2-C1 ?");
    p.supprimerCompensation();
    EXPECT_TRUE(regles().isEmpty());
    // The addition, the change and the deletion, one entry each; the refused attempts left none.
    EXPECT_EQ(audits().size(), 3);
}

TEST_F(OBilanConstanteCompensationTest, AnnualDeliberationWritesTheRuleOnBothSemesters)
{
    // With these flags the window offers the units of both semesters, and each rule is stored once
    // per block.
    drapeaux("N", "O", "N", 0);
    ouvrir();
    OBilanConstanteCompensation& p = compensation();
    // Both semesters' units are offered.
    QStringList ues;
    for (const auto& r : p.ueEOD()->displayedObjects())
        ues << r->valueForKey("mueCode").toString();
    EXPECT_TRUE(ues.contains("UE3"));
    EXPECT_TRUE(ues.contains("UE1"));

    saisir(p, "ocomTNiveau", "1");
    saisir(p, "ocomTCode", "AN");
    panier("UE1");
    panier("UE3");
    confirmer("Confirmez-vous l'Ajout de : 1-AN ?");
    p.ajouterCompensation();
    // UE1 brings 20 and UE3 10. Both blocks carry the same formula and the same total, whichever
    // semester a unit belongs to.
    EXPECT_EQ(regles(), (QStringList{"S1 1 AN UE1;UE3 30", "S2 1 AN UE1;UE3 30"}));

    // One selected row stands for the rule on both blocks: the change below, and the deletion at
    // the end, reach the two stored rows.
    p.compensationTBV()->selectRow(0, false);
    saisir(p, "ocomTCode", "AN2");
    confirmer("Confirmez-vous la Modification de : 1-AN2 ?");
    p.modifierCompensation();
    EXPECT_EQ(regles(), (QStringList{"S1 1 AN2 UE1;UE3 30", "S2 1 AN2 UE1;UE3 30"}));

    // A level taken already is refused by the database; nothing else changes.
    confirmer("Confirmez-vous l'Ajout de : 1-AN2 ?");
    alerts.expect("ERREUR...");
    p.ajouterCompensation();
    EXPECT_EQ(regles().size(), 2);

    p.compensationTBV()->selectRow(0, false);
    confirmer("Confirmez-vous la Suppression de : 1-AN2 ?");
    p.supprimerCompensation();
    EXPECT_TRUE(regles().isEmpty());
}

TEST_F(OBilanConstanteCompensationTest, FloorsStayInAscendingOrder)
{
    ouvrir();
    OBilanConstanteCompensation& p = compensation();
    p.mentionTBV()->selectRow(1, false); // AB, 12, between 10 and 14
    EXPECT_EQ(lire(p, "omenTPlancher"), "12");
    // The bounds are strict: 14 and 10, equal to the neighbouring floors, are refused just like 15
    // and 9 beyond them.
    for (const char* refuse : {"14", "15", "10", "9"}) {
        SCOPED_TRACE(refuse);
        saisir(p, "omenTPlancher", QLatin1String(refuse));
        confirmer("Confirmez-vous la Modification de la Mention  : AB ?");
        alerts.expect("Attention...",
                      "Les planchers des mentions doivent etre CROISSANTS : celui-ci doit rester entre le precedent et le suivant");
        p.modifierMention();
    }
    EXPECT_EQ(valeur("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE CMEN_KEY = 2").toDouble(), 12.0);
    EXPECT_TRUE(audits().isEmpty());

    saisir(p, "omenTPlancher", "13,5");
    confirmer("Confirmez-vous la Modification de la Mention  : AB ?");
    p.modifierMention();
    EXPECT_EQ(valeur("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE CMEN_KEY = 2").toDouble(), 13.5);
    // The key names the speciality, the mention (2 for AB) and the year. The four refusals before
    // it left no entry, so this is the only one.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_MENTION", QStringLiteral("%1-2-2025").arg(faculty.speLicenceInfo)}}));
    EXPECT_EQ(p.mentionTBV()->selectedRow(), 1);
    EXPECT_EQ(lire(p, "omenTPlancher"), "13.5");

    // The top floor has no ceiling, the lowest no floor under it.
    p.mentionTBV()->selectRow(3, false);
    saisir(p, "omenTPlancher", "19");
    confirmer("Confirmez-vous la Modification de la Mention  : TB ?");
    p.modifierMention();
    EXPECT_EQ(valeur("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE CMEN_KEY = 4").toDouble(), 19.0);
}

// A floor another user saved since the window loaded it is not written over: refused naming the
// mention, the stored floor shown, then saved twice on from there.
TEST_F(OBilanConstanteCompensationTest, AFloorAnotherUserSavedSinceItWasLoadedIsRefused)
{
    ouvrir();
    OBilanConstanteCompensation& p = compensation();
    p.mentionTBV()->selectRow(1, false); // AB, 12
    // Made after the window loaded 12, with the version raised as well, so the window's copy is
    // out of date.
    db->exec("UPDATE VREL_MAQUETTE_MENTION SET MMEN_PLANCHER = 11, MMEN_VERSION = COALESCE(MMEN_VERSION, 0) + 1 WHERE CMEN_KEY = 2");
    saisir(p, "omenTPlancher", "13");
    confirmer("Confirmez-vous la Modification de la Mention  : AB ?");
    alerts.expect("ERREUR...", QString::fromUtf8("Le plancher de la mention AB a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."));
    p.modifierMention();
    alerts.verify();
    EXPECT_EQ(valeur("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE CMEN_KEY = 2").toDouble(), 11.0);
    EXPECT_TRUE(audits().isEmpty());
    // The window shows the stored 11, neither the 12 it had loaded nor the 13 just typed.
    EXPECT_EQ(lire(p, "omenTPlancher"), "11");
    // Two saves in a row: the second passes only if the first one brought the window's own version
    // up to date; otherwise the user would be refused because of their own save.
    for (const char* plancher : {"13", "13,5"}) {
        saisir(p, "omenTPlancher", QLatin1String(plancher));
        confirmer("Confirmez-vous la Modification de la Mention  : AB ?");
        p.modifierMention();
        EXPECT_EQ(valeur("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE CMEN_KEY = 2").toDouble(), QString(plancher).replace(',', '.').toDouble());
    }
}

// A rule another user saved since the window loaded it is neither changed nor deleted: refused
// naming it, the stored rule shown; a change then saves, and so does the deletion after it.
TEST_F(OBilanConstanteCompensationTest, ARuleAnotherUserSavedSinceItWasLoadedIsNeitherChangedNorDeleted)
{
    drapeaux("N", "O", "N", 0);
    ouvrir();
    OBilanConstanteCompensation& p = compensation();
    saisir(p, "ocomTNiveau", "1");
    saisir(p, "ocomTCode", "AN");
    panier("UE1");
    confirmer("Confirmez-vous l'Ajout de : 1-AN ?");
    p.ajouterCompensation();
    p.compensationTBV()->selectRow(0, false);
    // The addition above has already been audited, so the refusal is checked against this count
    // and not against an empty list.
    const auto avant = audits().size();
    // Another user renames it on both blocks.
    db->exec("UPDATE VREL_MAQUETTE_COMPENSATION SET MCOM_CODE = 'AUTRE', MCOM_VERSION = COALESCE(MCOM_VERSION, 0) + 1");
    // The message names the rule by its stored code, AUTRE, and not by the AN2 being typed. The
    // deletion further down gets the same text.
    const QString refus = QString::fromUtf8("La règle 1-AUTRE a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                            "Rechargez puis enregistrez de nouveau.");
    saisir(p, "ocomTCode", "AN2");
    confirmer("Confirmez-vous la Modification de : 1-AN2 ?");
    alerts.expect("ERREUR...", refus);
    p.modifierCompensation();
    alerts.verify();
    EXPECT_EQ(regles(), (QStringList{"S1 1 AUTRE UE1 20", "S2 1 AUTRE UE1 20"}));
    EXPECT_EQ(audits().size(), avant);

    // Only the version moves here, the contents stay the same, and the deletion is still refused:
    // the version is what is compared, not the fields.
    db->exec("UPDATE VREL_MAQUETTE_COMPENSATION SET MCOM_VERSION = COALESCE(MCOM_VERSION, 0) + 1");
    confirmer("Confirmez-vous la Suppression de : 1-AUTRE ?");
    alerts.expect("ERREUR...", refus);
    p.supprimerCompensation();
    alerts.verify();
    EXPECT_EQ(regles().size(), 2);

    // Shown as stored: saved, then deleted, from there.
    p.compensationTBV()->selectRow(0, false);
    EXPECT_EQ(lire(p, "ocomTCode"), "AUTRE");
    saisir(p, "ocomTCode", "AN2");
    confirmer("Confirmez-vous la Modification de : 1-AN2 ?");
    p.modifierCompensation();
    EXPECT_EQ(regles(), (QStringList{"S1 1 AN2 UE1 20", "S2 1 AN2 UE1 20"}));
    p.compensationTBV()->selectRow(0, false);
    confirmer("Confirmez-vous la Suppression de : 1-AN2 ?");
    p.supprimerCompensation();
    EXPECT_TRUE(regles().isEmpty());
}

TEST_F(OBilanConstanteCompensationTest, TheCurriculumRightAloneChangesNothingHere)
{
    ouvrir();
    // Taken away once the window is open, so each action has to check the right for itself when it
    // is called.
    retirerDroit("ddipBilan");
    OBilanConstanteCompensation& p = compensation();
    // A mention and a unit are selected so that a refusal cannot come from a missing selection.
    p.mentionTBV()->selectRow(0, false);
    p.compensationTBV()->selectRow(0, false);
    p.ueTBV()->selectRow(1, false);
    // All six actions are expected to give the same refusal, and no confirmation is queued, so the
    // right comes before any question. Even filling or emptying the basket, which writes nothing
    // to the database, is covered.
    for (auto action : {&OBilanConstanteCompensation::modifierMention, &OBilanConstanteCompensation::mettreCompensationDansPanier,
                        &OBilanConstanteCompensation::viderPanier, &OBilanConstanteCompensation::ajouterCompensation,
                        &OBilanConstanteCompensation::modifierCompensation, &OBilanConstanteCompensation::supprimerCompensation}) {
        alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
        (p.*action)();
    }
    EXPECT_EQ(lire(p, "ocomTFormule"), "");
    EXPECT_TRUE(audits().isEmpty());
}

} // namespace
