// A new user's road to a registration-wish mask, through the windows' own actions: the curriculum
// made in its windows and two students registered to its track, then the masks window of the tools
// menu, a mask made in its header panel, the zones of its grid set by clicks, and the sheets
// printed for the two students and two anonymous ones.
// The forms first, for the form generator to see them.
#include "ui_OIPLecteurMasque.h"
#include "ui_Superviseur.h"
#include "ui_OIPedagogiqueLecteur.h"
#include "PremiersInscrits.h"

#include "HackedMatrix.h"
#include "OIPLecteurEdition.h"
#include "OIPLecteurMasque.h"
#include "OIPLecteurMatrice.h"
#include "OIPedagogiqueLecteur.h"
#include "Outils.h"
#include "foundation/Value.h"
#include "ui/RecordingWorkspace.h"
#include "ui/TableView.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace {

class ParcoursMasques : public PremiersInscrits {
public:
    static void cliquerZone(OIPLecteurMatrice* g, int r, int c)
    {
        HackedMatrix* m = g->choixMatrix();
        m->scrollCellToVisible(r, c);
        QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->cellFrame(r, c).center());
    }
};

TEST_F(ParcoursMasques, DeLaBaseNeuveAuMasqueDesVoeux)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    OGestionModule* inscriptions = gestion("OGestionIPedagogiques");
    ASSERT_TRUE(inscriptions->connaitTag(210)) << "the tools menu offers the masks";
    auto* w = dynamic_cast<OIPedagogiqueLecteur*>(inscriptions->fenetre("OIPedagogiqueLecteur"));
    ASSERT_TRUE(w);
    app->toOutils()->load(210);
    ASSERT_TRUE(w->oconstPanel()->isVisible());
    Ui::OIPedagogiqueLecteur& f = *w->ui();
    EXPECT_EQ(f.oconstTTitre->text(), "Semestre 1");
    EXPECT_EQ(w->oconstEOD.count(), 0);

    // A mask of the first semester, its proposed label kept.
    f.oconstBAjouter->click();
    Ui::OIPLecteurMasque& panneau = *w->toOIPLecteurMasque()->ui();
    ASSERT_TRUE(w->toOIPLecteurMasque()->oconstPanel()->isVisible());
    const QString libelle = panneau.oconstTLibelle->text();
    EXPECT_TRUE(libelle.startsWith("Semestre 1 - L1 ")) << libelle.toStdString();
    panneau.oconstBValider->click();
    alerts.verify();
    ASSERT_EQ(w->oconstEOD.count(), 1);
    const qlonglong masque = w->myPrimaryKey.toLongLong();
    ASSERT_GT(masque, 0);

    // The grid: the track, then the separator (its element is compulsory: no element column).
    OIPLecteurMatrice* g = w->toOIPLecteurMatrice();
    ASSERT_EQ(g->colonneMatrix()->numberOfColumns(), 2);
    EXPECT_TRUE(g->colonneMatrix()->cellAt(0, 0).text().startsWith("GL\n---\n"));
    EXPECT_EQ(g->mySeparation, 1);
    f.ouvrirButton->click();
    ASSERT_TRUE(g->estOuverte());
    // Zone 1: box 1 means the track; zone 2: box 3.
    g->tagMatrix()->selectCellAtRow(0, 0);
    cliquerZone(g, 0, 0);
    g->tagMatrix()->selectCellAtRow(0, 2);
    cliquerZone(g, 1, 0);
    alerts.verify();
    const QVariant mrsem = g->colonneMatrix()->cellAt(0, 0).tag();
    EXPECT_EQ(app->superAdaptor()->rows("SELECT MMAT_LIGNE, MMAT_COLONNE, MMAT_VALEUR, MMAT_TYPE FROM VREL_MASQUE_MATRICE WHERE MENT_KEY = ? "
                                        "ORDER BY MMAT_LIGNE",
                                        {masque}),
              (QList<QVariantList>{{1, 1, mrsem, "PA"}, {2, 3, mrsem, "PA"}}));
    f.fermerButton->click();

    // The sheets of the mask: the two students not yet printed, and two anonymous sheets.
    ASSERT_TRUE(f.oconstBImprimer->isEnabled());
    f.oconstBImprimer->click();
    auto* feuilles = qobject_cast<OIPLecteurEdition*>(w->toOIPLecteurEdition());
    ASSERT_TRUE(feuilles);
    ASSERT_TRUE(feuilles->oconstPanel()->isVisible());
    ASSERT_EQ(feuilles->etudiantEOD().count(), 2);
    feuilles->etudiantTBV()->selectRowIndexes({0, 1}, false);
    feuilles->nbAnonymes()->setText("2");
    ui::RecordingWorkspace bureau;
    alerts.expect("ATTENTION", "Est-ce bien 2 Selectionne(s) et 2 Anonyme(s) ?");
    feuilles->imprimerListe();
    alerts.verify();
    ASSERT_EQ(bureau.opened().size(), 1);
    QStringList numeros;
    for (const auto& l : feuilles->lignesImprimees())
        numeros << l.value("etudNumero").toString();
    ASSERT_EQ(numeros.size(), 4);
    EXPECT_EQ(numeros.mid(2), (QStringList{"999999", "999998"})) << "the anonymous sheets count down";
    // Printed, the students leave the list of those not yet printed.
    EXPECT_EQ(feuilles->etudiantEOD().count(), 0);
    feuilles->oconstPanel()->close();

    // Closed, the window gives the main window back.
    EXPECT_TRUE(w->oconstPanel()->close());
    EXPECT_EQ(app->superAdaptor()->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE IN ('VREL_MASQUE_ENTETE', 'VREL_MASQUE_MATRICE')")
                  .value(0)
                  .value(0)
                  .toInt(),
              3);
}

} // namespace
