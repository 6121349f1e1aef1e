// The descriptive texts per country and language: the texts tab of the diploma window in the real
// window, the ECTS tabs of units and elements in a small host window that stands in for theirs
// (it shares its list with the tab and selects its item again on the broadcast, as they do).
#include "ControlHelpers.h"
#include "FacultyApp.h"
#include "OGestionMaquettes.h"
#include "OMaquetteDiplome.h"
#include "OMaquetteDiplomeComplement.h"
#include "OMaquetteEcEcts.h"
#include "OMaquetteUeEcts.h"
#include "OConstanteLocalisations.h"
#include "PaysLanguesFixture.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Stands in for the unit or the element window: its list of items and the ECTS tab it hosts.
class HoteEssai : public OFenetre {
public:
    HoteEssai(QObject* parent, QString onglet, QString entite, QString cle)
        : OFenetre(parent), entite_(std::move(entite)), cle_(std::move(cle))
    {
        if (onglet == QLatin1String("OMaquetteUeEcts")) {
            auto* ue = new OMaquetteUeEcts(this);
            ue->setOconstUeEOD(&liste);
            tab = ue;
        } else {
            auto* ec = new OMaquetteEcEcts(this);
            ec->setOconstEcEOD(&liste);
            tab = ec;
        }
    }
    void load() override { tab->load(); }
    void loadNotifications() override { tab->loadNotifications(); }
    void rafraichirElements() override
    {
        ++rafraichis;
        selectionner();
    }
    // Lists the items of the year, then selects the one at that row (-1: none).
    void choisir(int row)
    {
        liste.setObjectArray(Superviseur::superviseur()->superDataBus()->fetchArray(entite_, "fannKey = 2025", {}, {orm::SortOrdering::ascending(cle_)}));
        liste.setSelectionIndexes(row < 0 ? QList<int>{} : QList<int>{row});
        selectionner();
    }
    void selectionner()
    {
        const auto r = liste.selectedObject();
        tab->selectionnerEOD(r ? r->valueForKey(cle_).toString() : QStringLiteral("0"));
    }

    orm::DisplayGroup liste;
    OMaquetteOngletTextes* tab = nullptr;
    int rafraichis = 0;

private:
    QString entite_, cle_;
};

class TextesTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        fixture = chargerPaysLangues(*db);
        for (const char* code : {"UE1", "UE2"})
            ue << db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", code}, {"mueLibelle", QString("Unite ") + code}}).toLongLong();
        for (const char* code : {"EC1", "EC2"})
            ec << db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", code}, {"mecLibelle", QString("Element ") + code}}).toLongLong();
        db->insertRow("PalstComposanteVrelarite", {{"cStructure", "SCI"}, {"lcStructure", "UFR SCI"}, {"llStructure", "UFR Sciences"}, {"cRne", "0861234X"}});
        // The user may write the texts of his diplomas.
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_COMPLEMENTS = 'A'");
        enregistrerFenetre("OMaquetteUe", [](OGestionModule* g) { return std::make_unique<HoteEssai>(g, "OMaquetteUeEcts", "VrelMaquetteUe", "mueKey"); });
        enregistrerFenetre("OMaquetteEc", [](OGestionModule* g) { return std::make_unique<HoteEssai>(g, "OMaquetteEcEcts", "VrelMaquetteEc", "mecKey"); });
        start();
        gestion = app->toOutils()->manager("OGestionMaquettes");
        diplome = dynamic_cast<OMaquetteDiplome*>(gestion->fenetre("OMaquetteDiplome"));
        ASSERT_TRUE(diplome);
        tab = dynamic_cast<OMaquetteDiplomeComplement*>(diplome->onglet(4));
        ASSERT_TRUE(tab);
        // Open, so that the changes broadcast come back to the tabs.
        diplome->afficher();
    }
    void TearDown() override
    {
        alerts.verify();
        FacultyApp::TearDown();
    }

    HoteEssai* hote(const char* classe) { return dynamic_cast<HoteEssai*>(gestion->fenetre(classe)); }
    static QPlainTextEdit* vue(OMaquetteOnglet* t, const QString& n) { return t->outlet<QPlainTextEdit>(n); }
    static QLineEdit* champ(OMaquetteOnglet* t, const QString& n) { return t->outlet<QLineEdit>(n); }
    static QComboBox* combo(OMaquetteOnglet* t, const QString& n) { return t->outlet<QComboBox>(n); }
    // What the user's choice of an item does: the combo box tells its delegate.
    static void choisir(QComboBox* c, const QString& code)
    {
        ControlHelpers::selectionnerValeur(code, c);
        emit c->activated(c->currentIndex());
    }
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    QVariant scalaire(const QString& sql, const QVariantList& binds = {})
    {
        const auto r = db->rows(sql, binds);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    QString texte(const QVariant& numero, const char* pays, const char* langue)
    {
        return scalaire("SELECT TMU_TEXTE FROM PALST_TEXTE_MULTILINGUE WHERE TMU_ORDRE = ? AND C_PAYS = ? AND C_LANGUE = ?",
                        {numero, pays, langue})
            .toString();
    }
    QVariantList dernierAudit()
    {
        const auto r = db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY DESC");
        return r.isEmpty() ? QVariantList{} : r.first();
    }
    int audits() { return scalaire("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD").toInt(); }
    void modifier(OMaquetteOnglet* t, const QString& nom)
    {
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : " + nom + " ?", ui::AlertAnswer::Other);
        t->bouton(0, OMaquetteOnglet::Operation::Modifier)->click();
    }

    PaysLangues fixture;
    QList<qlonglong> ue, ec;
    OGestionModule* gestion = nullptr;
    OMaquetteDiplome* diplome = nullptr;
    OMaquetteDiplomeComplement* tab = nullptr;
};

TEST_F(TextesTest, SpecialityTextsAreKeptPerCountryAndLanguageUnderOneNumberPerText)
{
    const QString spe = QString::number(faculty.speLicenceInfo);
    tab->selectionnerEOD(spe, "LINF");
    // The installation's country and language; the former country is not offered.
    EXPECT_EQ(items(tab->oconstTPays()), (QStringList{"FR ---> France", "GB ---> Royaume-Uni"}));
    EXPECT_EQ(tab->oconstTPays()->currentText(), "FR ---> France");
    EXPECT_EQ(tab->oconstTLangue()->currentText(), "FR ---> Français");
    // Nothing stored yet: every text and the label show a single space.
    ASSERT_EQ(tab->textes().size(), 32);
    for (const auto& t : tab->textes())
        EXPECT_EQ(vue(tab, t.outlet)->toPlainText(), " ") << t.outlet.toStdString();
    EXPECT_EQ(champ(tab, "oconstTLibelle")->text(), " ");

    vue(tab, "oconstTV01_01")->setPlainText("Origine");
    vue(tab, "oconstTV10_01")->setPlainText("Implication");
    vue(tab, "oconstTV05_08")->setPlainText("");
    champ(tab, "oconstTLibelle")->setText("Informatique");
    modifier(tab, spe + " - France, Français");
    const auto numeros = db->rows("SELECT FCOM_POL_ORIGINE, FCOM_IMP_DESCRIPTIF, FCOM_DAC_PUBLICS FROM VREL_FORMATION_COMPLEMENT "
                                  "WHERE FSPN_KEY = ? AND FANN_KEY = 2025", {faculty.speLicenceInfo});
    ASSERT_EQ(numeros.size(), 1);
    const QVariant origine = numeros[0][0];
    EXPECT_EQ(texte(origine, "FR", "FR"), "Origine");
    EXPECT_EQ(texte(numeros[0][1], "FR", "FR"), "Implication");
    EXPECT_EQ(texte(numeros[0][2], "FR", "FR"), " ");
    // The texts changed and the label, each under a number of its own; the others are not written.
    EXPECT_EQ(scalaire("SELECT COUNT(DISTINCT TMU_ORDRE) FROM PALST_TEXTE_MULTILINGUE").toInt(), 4);
    const QVariant libelle = scalaire("SELECT FDHA_LIBELLE FROM VREL_FORMATION_TRADUCTION WHERE FSPN_KEY = ?", {faculty.speLicenceInfo});
    EXPECT_EQ(texte(libelle, "FR", "FR"), "Informatique");
    EXPECT_EQ(dernierAudit(), (QVariantList{"MODIFIER", "VREL_FORMATION_COMPLEMENT", spe + "-France-Français"}));

    // Another country: its languages, without the installation's, so no language and no texts.
    choisir(tab->oconstTPays(), "GB");
    EXPECT_EQ(items(tab->oconstTLangue()), (QStringList{"EN ---> Anglais", "CY ---> Gallois"}));
    EXPECT_EQ(tab->oconstTLangue()->currentIndex(), -1);
    EXPECT_EQ(vue(tab, "oconstTV01_01")->toPlainText(), " ");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : " + spe + " - Royaume-Uni,  ?", ui::AlertAnswer::Other);
    alerts.expect("Attention...", "Il faut choisir une LANGUE !");
    tab->bouton(0, OMaquetteOnglet::Operation::Modifier)->click();

    // A language redisplays: the same texts have no English version yet.
    choisir(tab->oconstTLangue(), "EN");
    EXPECT_EQ(vue(tab, "oconstTV01_01")->toPlainText(), " ");
    vue(tab, "oconstTV01_01")->setPlainText("Origin");
    modifier(tab, spe + " - Royaume-Uni, Anglais");
    EXPECT_EQ(texte(origine, "GB", "EN"), "Origin");
    EXPECT_EQ(texte(origine, "FR", "FR"), "Origine");
    EXPECT_EQ(scalaire("SELECT FCOM_POL_ORIGINE FROM VREL_FORMATION_COMPLEMENT WHERE FSPN_KEY = ?", {faculty.speLicenceInfo}), origine);

    // Back to French.
    choisir(tab->oconstTPays(), "FR");
    choisir(tab->oconstTLangue(), "FR");
    EXPECT_EQ(vue(tab, "oconstTV01_01")->toPlainText(), "Origine");
    EXPECT_EQ(champ(tab, "oconstTLibelle")->text(), "Informatique");
}

TEST_F(TextesTest, ACountryThatChoosesItsLanguageShowsThatLanguagesTexts)
{
    const QString spe = QString::number(faculty.speLicenceInfo);
    tab->selectionnerEOD(spe, "LINF");
    vue(tab, "oconstTV01_01")->setPlainText("Origine");
    modifier(tab, spe + " - France, Français");
    choisir(tab->oconstTPays(), "GB");
    choisir(tab->oconstTLangue(), "EN");
    vue(tab, "oconstTV01_01")->setPlainText("Origin");
    modifier(tab, spe + " - Royaume-Uni, Anglais");

    // Back in France the installation's language comes with the country, and its texts with it:
    // a save then keeps each language's own.
    choisir(tab->oconstTPays(), "FR");
    ASSERT_EQ(tab->oconstTLangue()->currentText(), "FR ---> Français");
    EXPECT_EQ(vue(tab, "oconstTV01_01")->toPlainText(), "Origine");
    modifier(tab, spe + " - France, Français");
    const QVariant origine = scalaire("SELECT FCOM_POL_ORIGINE FROM VREL_FORMATION_COMPLEMENT WHERE FSPN_KEY = ?", {faculty.speLicenceInfo});
    EXPECT_EQ(texte(origine, "FR", "FR"), "Origine");
    EXPECT_EQ(texte(origine, "GB", "EN"), "Origin");
}

TEST_F(TextesTest, SpecialityRefusalsWriteNothing)
{
    auto* modifier = tab->bouton(0, OMaquetteOnglet::Operation::Modifier);
    // No speciality chosen.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    tab->modifierConstante();
    const QString spe = QString::number(faculty.speLicenceInfo);
    tab->selectionnerEOD(spe, "LINF");
    // The question answered with its default.
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Default);
    modifier->click();
    // No country.
    ControlHelpers::selectionnerValeur("", tab->oconstTPays());
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : " + spe + " - , Français ?", ui::AlertAnswer::Other);
    alerts.expect("Attention...", "Il faut choisir un PAYS !");
    modifier->click();
    alerts.verify();
    EXPECT_EQ(audits(), 0);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE").toInt(), 0);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_FORMATION_COMPLEMENT").toInt(), 0);
}

TEST_F(TextesTest, LinksAreNamedByTheRankTypedAndRemovedAsListed)
{
    const QString spe = QString::number(faculty.speLicenceInfo);
    tab->selectionnerEOD(spe, "LINF");
    using L = OMaquetteDiplomeComplement;
    auto* rang = champ(tab, "oconstTRang");
    alerts.expect("IMPOSSIBLE...", "Il faut un RANG !");
    tab->modifierConstanteLink();

    // A rank not listed creates the link; the broadcast comes back through the window.
    rang->setText("2");
    champ(tab, "oconstTDescriptif")->setText("Plaquette");
    champ(tab, "oconstTReference")->setText("https://example.org/linf");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : " + spe + " - 2 France, Français ?", ui::AlertAnswer::Other);
    tab->modifierConstanteLink();
    EXPECT_EQ(db->rows("SELECT C_PAYS, C_LANGUE, FCOL_RANG, FCOL_URL_DESCRIPTIF FROM VREL_FORMATION_COMPLEMENT_LINK"),
              (QList<QVariantList>{{"FR", "FR", 2, "Plaquette"}}));
    EXPECT_EQ(dernierAudit(), (QVariantList{"MODIFIER", "VREL_FORMATION_COMPLEMENT_LINK", spe + "-2-FR-FR"}));
    ASSERT_EQ(tab->eod(L::Liens)->count(), 1);
    EXPECT_EQ(tab->tbv(L::Liens)->selectedRow(), 0);
    EXPECT_EQ(champ(tab, "oconstTReference")->text(), "https://example.org/linf");

    // A rank wider than the column.
    rang->setText("1234");
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    alerts.expect("Attention...", "Erreur sur la longueur de la partie ENTIERE : Rang - 3 maximum");
    tab->modifierConstanteLink();

    // The combo boxes move to English without reloading the list: the removal takes the link as
    // listed, not the English link of the same rank.
    db->insertRow("VrelFormationComplementLink", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", 2025}, {"cPays", "GB"},
                                                  {"cLangue", "EN"}, {"fcolRang", 2}, {"fcolUrlDescriptif", "Leaflet"}});
    choisir(tab->oconstTPays(), "GB");
    choisir(tab->oconstTLangue(), "EN");
    ASSERT_EQ(tab->eod(L::Liens)->count(), 1);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : " + spe + " - 2 FR, FR ?", ui::AlertAnswer::Other);
    tab->supprimerConstanteLink();
    EXPECT_EQ(db->rows("SELECT C_PAYS, C_LANGUE, FCOL_RANG FROM VREL_FORMATION_COMPLEMENT_LINK"), (QList<QVariantList>{{"GB", "EN", 2}}));
    EXPECT_EQ(dernierAudit(), (QVariantList{"SUPPRIMER", "VREL_FORMATION_COMPLEMENT_LINK", spe + "-2-FR-FR"}));
    // The refresh lists the links of the combo boxes' country and language.
    ASSERT_EQ(tab->eod(L::Liens)->count(), 1);
    EXPECT_EQ(champ(tab, "oconstTDescriptif")->text(), "Leaflet");

    tab->selectionnerEOD(QString::number(faculty.speMasterInfo), "MINF");
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    tab->supprimerConstanteLink();
}

// A link another user changed, or made of the rank typed, since the list was loaded: refused
// naming its rank, nothing written; the list, shown as stored, saves on.
TEST_F(TextesTest, ALinkAnotherUserChangedOrMadeSinceTheListWasLoadedIsRefused)
{
    const QString spe = QString::number(faculty.speLicenceInfo);
    tab->selectionnerEOD(spe, "LINF");
    using L = OMaquetteDiplomeComplement;
    auto* rang = champ(tab, "oconstTRang");
    auto* descriptif = champ(tab, "oconstTDescriptif");
    const auto enregistrer = [&](const char* r, const char* texte, const QString& refus) {
        rang->setText(r);
        descriptif->setText(texte);
        alerts.expect("MODIFICATION", QString("Confirmez-vous la Modification de  : %1 - %2 France, Français ?").arg(spe, r), ui::AlertAnswer::Other);
        if (!refus.isEmpty())
            alerts.expect("ERREUR...", QString::fromUtf8("Le lien de rang %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                         "enregistré. Rechargez puis enregistrez de nouveau.")
                                           .arg(refus));
        tab->modifierConstanteLink();
        alerts.verify();
    };
    const auto liens = [this] { return db->rows("SELECT FCOL_RANG, FCOL_URL_DESCRIPTIF FROM VREL_FORMATION_COMPLEMENT_LINK ORDER BY FCOL_RANG"); };
    enregistrer("2", "Plaquette", {});
    const int audit = audits();

    db->exec("UPDATE VREL_FORMATION_COMPLEMENT_LINK SET FCOL_URL_DESCRIPTIF = 'Brochure', FCOL_VERSION = COALESCE(FCOL_VERSION, 0) + 1");
    enregistrer("2", "Plaquette 2025", "2");
    EXPECT_EQ(liens(), (QList<QVariantList>{{2, "Brochure"}}));
    EXPECT_EQ(audits(), audit);
    EXPECT_EQ(descriptif->text(), "Brochure");
    enregistrer("2", "Plaquette 2025", {});
    EXPECT_EQ(liens(), (QList<QVariantList>{{2, "Plaquette 2025"}}));

    // A rank the list did not show, made since by another user.
    db->insertRow("VrelFormationComplementLink", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", 2025}, {"cPays", "FR"}, {"cLangue", "FR"},
                                                  {"fcolRang", 3}, {"fcolUrlDescriptif", "Annexe"}, {"fcolVersion", 1}});
    enregistrer("3", "Programme", "3");
    EXPECT_EQ(liens(), (QList<QVariantList>{{2, "Plaquette 2025"}, {3, "Annexe"}}));
    ASSERT_EQ(tab->eod(L::Liens)->count(), 2);
    enregistrer("3", "Programme", {});
    EXPECT_EQ(liens(), (QList<QVariantList>{{2, "Plaquette 2025"}, {3, "Programme"}}));
}

TEST_F(TextesTest, RightsEditStateAndPages)
{
    auto* modifier = tab->bouton(0, OMaquetteOnglet::Operation::Modifier);
    auto* lien = tab->bouton(OMaquetteDiplomeComplement::Liens, OMaquetteOnglet::Operation::Modifier);
    tab->selectionnerEOD(QString::number(faculty.speLicenceInfo), "LINF");
    EXPECT_TRUE(modifier->isEnabled());
    EXPECT_TRUE(lien->isEnabled());
    // Without the texts right nor responsibility, asked again for the speciality chosen.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_COMPLEMENTS = 'N'");
    tab->selectionnerEOD(QString::number(faculty.speMasterInfo), "MINF");
    EXPECT_FALSE(modifier->isEnabled());
    EXPECT_FALSE(lien->isEnabled());
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_COMPLEMENTS = 'A'");
    tab->selectionnerEOD(QString::number(faculty.speMasterInfo), "MINF");
    EXPECT_TRUE(modifier->isEnabled());
    diplome->setTVEnabled(false);
    EXPECT_FALSE(modifier->isEnabled());
    EXPECT_FALSE(tab->oconstTPays()->isEnabled());
    EXPECT_FALSE(tab->oconstTLangue()->isEnabled());
    diplome->setTVEnabled(true);
    EXPECT_TRUE(tab->oconstTLangue()->isEnabled());

    // Eleven pages on four rows of three; the twelfth cell is off.
    ui::Matrix* pages = tab->oconstOnglet();
    EXPECT_FALSE(pages->cellAtRow(3, 2)->isEnabled());
    EXPECT_EQ(tab->oconstSwapView()->contentView()->objectName(), "oconstView01");
    for (auto [r, c, page] : {std::tuple{1, 1, "oconstView05"}, std::tuple{3, 1, "oconstView11"}, std::tuple{0, 2, "oconstView03"}}) {
        pages->cellAtRow(r, c)->click();
        EXPECT_EQ(tab->oconstSwapView()->contentView()->objectName(), page);
    }
}

TEST_F(TextesTest, ElementTabWritesTheSelectedElementOfItsWindow)
{
    HoteEssai* h = hote("OMaquetteEc");
    ASSERT_TRUE(h);
    OMaquetteOngletTextes* t = h->tab;
    // No element selected in the window's list.
    h->choisir(-1);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    t->modifierConstante();

    h->choisir(1);
    // Another country than the installation's: its first language by name.
    choisir(t->oconstTPays(), "GB");
    EXPECT_EQ(t->oconstTLangue()->currentText(), "EN ---> Anglais");
    vue(t, "oconstTVObjectifs")->setPlainText("Objectives");
    vue(t, "oconstTVBesoins")->setPlainText("Needs");
    champ(t, "oconstTLibelle")->setText("Element two");
    modifier(t, "EC2 - Royaume-Uni, Anglais");
    const auto n = db->rows("SELECT MCEC_OBJECTIFS, MCEC_BESOINS_PARTICULIERS FROM VREL_MAQUETTE_COMPLEMENT_EC WHERE MEC_KEY = ?", {ec[1]});
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(texte(n[0][0], "GB", "EN"), "Objectives");
    EXPECT_EQ(texte(n[0][1], "GB", "EN"), "Needs");
    EXPECT_EQ(texte(scalaire("SELECT MDEC_LIBELLE FROM VREL_MAQUETTE_TRADUCTION_EC WHERE MEC_KEY = ?", {ec[1]}), "GB", "EN"), "Element two");
    EXPECT_EQ(dernierAudit(), (QVariantList{"MODIFIER", "VREL_MAQUETTE_COMPLEMENT_EC", QString::number(ec[1])}));
    // The window heard the change and chose its element again: the tab shows what was saved.
    EXPECT_EQ(h->rafraichis, 1);
    EXPECT_EQ(vue(t, "oconstTVObjectifs")->toPlainText(), "Objectives");

    // The other element has no text of its own.
    h->choisir(0);
    EXPECT_EQ(vue(t, "oconstTVObjectifs")->toPlainText(), " ");
    EXPECT_EQ(champ(t, "oconstTLibelle")->text(), " ");
}

TEST_F(TextesTest, UnitTabShowsItsSiteFacultyAndSemestersAndSavesThem)
{
    HoteEssai* h = hote("OMaquetteUe");
    ASSERT_TRUE(h);
    auto* t = dynamic_cast<OMaquetteUeEcts*>(h->tab);
    ASSERT_TRUE(t);
    db->insertRow("VrelMaquetteComplementUe", {{"mueKey", ue[0]}, {"clocKey", fixture.siteCardiff}, {"compCode", "0861234X"},
                                               {"mcueSemestres", "S1 S2"}});
    db->insertRow("VrelMaquetteComplementUe", {{"mueKey", ue[1]}, {"mcueSemestres", "S3"}});
    h->choisir(0);
    EXPECT_EQ(t->myClocKey, fixture.siteCardiff);
    EXPECT_EQ(champ(t, "oconstTRne")->text(), "CARDIFF");
    EXPECT_EQ(champ(t, "oconstTVille")->text(), "Cardiff");
    EXPECT_EQ(combo(t, "oconstTPays")->currentText(), "GB ---> Royaume-Uni");
    EXPECT_EQ(champ(t, "structLibelle")->text(), "UFR Sciences");
    EXPECT_EQ(champ(t, "structRne")->text(), "0861234X");
    EXPECT_EQ(champ(t, "oconstTSemestres")->text(), "S1 S2");

    // A unit without site nor faculty: empty fields, the site's country as it was; saved with no site.
    h->choisir(1);
    EXPECT_EQ(t->myClocKey, 0);
    for (const char* f : {"oconstTRne", "oconstTEtab", "oconstTAdresse1", "oconstTCp", "oconstTVille", "structCode", "structRne"})
        EXPECT_EQ(champ(t, f)->text(), "") << f;
    EXPECT_EQ(combo(t, "oconstTPays")->currentText(), "GB ---> Royaume-Uni");
    vue(t, "oconstTVContenu")->setPlainText("Contenu");
    modifier(t, "UE2 - France, Français");
    EXPECT_EQ(db->rows("SELECT CLOC_KEY IS NULL, COMP_CODE IS NULL, MCUE_SEMESTRES FROM VREL_MAQUETTE_COMPLEMENT_UE WHERE MUE_KEY = ?", {ue[1]}),
              (QList<QVariantList>{{1, 1, "S3"}}));
    EXPECT_EQ(dernierAudit(), (QVariantList{"MODIFIER", "VREL_MAQUETTE_COMPLEMENT_UE", QString::number(ue[1])}));
    EXPECT_EQ(vue(t, "oconstTVContenu")->toPlainText(), "Contenu");

    // A site chosen in another chooser is not this tab's; its own chooser's choice is.
    OConstanteLocalisations autre;
    foundation::NotificationCenter::defaultCenter().post("localisationIsSelected", static_cast<const OConstantePanneau*>(&autre),
                                                         {{"Key", QString::number(fixture.sitePoitiers)}});
    EXPECT_EQ(t->myClocKey, 0);
    foundation::NotificationCenter::defaultCenter().post("localisationIsSelected",
                                                         static_cast<const OConstantePanneau*>(t->toOConstanteLocalisations()),
                                                         {{"Key", QString::number(fixture.sitePoitiers)}});
    EXPECT_EQ(champ(t, "oconstTEtab")->text(), "Universite de Poitiers");
    EXPECT_EQ(combo(t, "oconstTPays")->currentText(), "FR ---> France");
    champ(t, "structRne")->setText("0861234X");
    modifier(t, "UE2 - France, Français");
    EXPECT_EQ(db->rows("SELECT CLOC_KEY, COMP_CODE FROM VREL_MAQUETTE_COMPLEMENT_UE WHERE MUE_KEY = ?", {ue[1]}),
              (QList<QVariantList>{{fixture.sitePoitiers, "0861234X"}}));
}

} // namespace
