// From a new embedded database to a printed C2I certificate: the certificate made in the window of
// the tools menu with its settings by marks and its jury, a person from outside who obtains it,
// then the certificate printed through the certificates window and read back.
// The forms first, for the form generator to see them.
#include "ui_OC2ICConstantes.h"
#include "ui_OC2ICDescriptif.h"
#include "ui_OC2ICDocuments.h"
#include "ui_Superviseur.h"
#include "PremiersPas.h"

#include "OC2ICConstantes.h"
#include "OC2ICDescriptif.h"
#include "OC2ICDocuments.h"
#include "Outils.h"
#include "foundation/Value.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class ParcoursC2IDocuments : public PremiersPas {};

bool contient(const QString& page, const QString& texte)
{
    QStringList parts;
    for (const QString& m : texte.split(' ', Qt::SkipEmptyParts))
        parts << QRegularExpression::escape(m);
    return page.contains(QRegularExpression(parts.join("\\s+")));
}

TEST_F(ParcoursC2IDocuments, DuCertificatObtenuAuCertificatImprime)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    demarrer();
    OGestionModule* c2i = gestion("OGestionC2I");
    ASSERT_TRUE(c2i->connaitTag(902) && c2i->connaitTag(903)) << "the tools menu offers the documents";

    // The certificate, validated by marks in one part, and its jury of the even semesters.
    auto* w = dynamic_cast<OC2ICConstantes*>(c2i->fenetre("OC2ICConstantes"));
    ASSERT_TRUE(w);
    app->toOutils()->load(901);
    Ui::OC2ICConstantes& f = *w->ui();
    f.ocertifTCode->setText("C2I-N1");
    f.ocertifTLibelle->setText("Certificat informatique et internet");
    f.ocertifTAbreviation->setText("C2i");
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : C2I-N1 ?", AlertAnswer::Alternate, [&] { f.ajouterCertifButton->click(); });
    ASSERT_TRUE(w->certificat());
    const qlonglong cle = w->certificat()->valueForKey("c2ieKey").toLongLong();
    OC2ICDescriptif* d = w->toOC2ICDescriptif();
    Ui::OC2ICDescriptif& g = *d->ui();
    d->oconstNiveaux()->cellAtRow(0, 1)->click();
    d->oconstType()->cellAtRow(0, 0)->click();
    g.obtentionN1TF->setText("10");
    g.moyenneTF->setText("10");
    oui("MODIFICATION", "Confirmez-vous la Modification des constantes de l'année ?", AlertAnswer::Alternate,
        [&] { g.validerConstantesButton->click(); });
    d->ongletMatrix()->cellAtRow(0, 0)->click();
    const QDate jury(annee + 1, 6, 15);
    g.juryDateTF->setText(jury.toString("dd/MM/yyyy"));
    d->oconstParite()->cellAtRow(0, 1)->click();
    oui("AJOUT", QStringLiteral("Confirmez-vous l'ajout avec la date  : %1 ?").arg(jury.toString("dd/MM/yyyy")), AlertAnswer::Alternate,
        [&] { g.ajouterJuryButton->click(); });
    w->oconstPanel()->close();
    ASSERT_TRUE(app->toOutils()->isTVEnabled());

    // A person from outside, known to the shared persons' table, obtains it with 14 at the final
    // session (through the candidates' procedures, as the final list would call them).
    database::Database& db = *app->superDataBus()->dataBusAdaptor();
    const qlonglong personne = db.insertRow("PalstPersonne", {{"persLibelle", "LEROUX"}, {"persLc", "Claire"}, {"persType", "MME"}}).toLongLong();
    KVADataBusOC* bus = app->superDataBus();
    ASSERT_TRUE(bus->executerProcedure("pLmdInsIc2IExternes", {{"c2iekey", cle}, {"persid", personne}, {"fannkey", annee}}));
    ASSERT_TRUE(bus->executerProcedure("pLmdUpdIc2I", {{"c2iekey", cle}, {"etudnumero", QVariant()}, {"idiplnumero", QVariant()}, {"persid", personne},
                                                       {"ic2isessionn1", "14"}, {"ic2isessionn2", QVariant()}, {"ic2isessionn3", QVariant()},
                                                       {"ic2idatejury", jury}, {"fannkey", annee}}));
    ASSERT_EQ(db.rows("SELECT IC2IX_RESULTAT FROM VREL_INSCRIPTION_C2I_EXTERNES WHERE PERS_ID = ?", {personne}).first()[0].toString(), "OBTIENT");

    // A certificate printed.
    auto* c = dynamic_cast<OC2ICCertificats*>(c2i->fenetre("OC2ICCertificats"));
    ASSERT_TRUE(c);
    app->toOutils()->load(903);
    ASSERT_TRUE(c->oconstPanel()->isVisible());
    EXPECT_FALSE(app->toOutils()->isTVEnabled());
    c->ui()->ocertificatTBV->selectRow(0, false);
    c->ui()->responsabiliteField->setText("Pour le Président et par délégation");
    c->ui()->responsableField->setText("Jean Durand");
    ui::RecordingWorkspace workspace;
    c->ui()->imprimerButton->click();
    ASSERT_EQ(workspace.opened().size(), 1);
    QProcess texte;
    texte.start("pdftotext", {"-layout", workspace.opened().first(), "-"});
    ASSERT_TRUE(texte.waitForFinished(30000));
    const QString page = QString::fromUtf8(texte.readAllStandardOutput());
    EXPECT_TRUE(contient(page, "CERTIFICAT INFORMATIQUE ET INTERNET")) << page.toStdString();
    EXPECT_TRUE(contient(page, "MME LEROUX Claire"));
    EXPECT_TRUE(contient(page, "Certificat informatique et internet (C2i)"));
    EXPECT_TRUE(contient(page, jury.toString("dd/MM/yyyy")));
    EXPECT_TRUE(contient(page, "Jean Durand"));

    c->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

} // namespace
