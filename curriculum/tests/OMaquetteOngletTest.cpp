// The curriculum editing pattern, on a small tab of two lists: the specialities of a diploma and
// the habilitations of the chosen speciality. The tab sits in the diploma window's place, so that
// its broadcasts come back to it through the module host as they do for the real tabs.
#include "FacultyApp.h"
#include "OGestionMaquettes.h"
#include "OMaquetteOnglet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Both lists are described as data in the constructor: row source, columns, fields, procedures.
// creerVue then builds widgets whose object names match those descriptions. List 1 hangs on list
// 0, so choosing a speciality decides which habilitations are shown. The two public members let a
// test switch the right of list 0 and see when it is asked.
class OngletEssai : public OMaquetteOnglet {
public:
    bool droitAccorde = true;
    int droitsDemandes = 0;

    explicit OngletEssai(QObject* parent = nullptr) : OMaquetteOnglet(parent)
    {
        // The scope passed to selectionnerEOD is a diploma code such as "LINF", which the first
        // list compares with fdipCode. It is text, not a numeric key.
        porteeTexte = true;
        Liste spe;
        spe.prefixe = "oconst";
        spe.entite = "VrelFormationSpecialisation";
        spe.format = "fdipCode = %@";
        spe.cle = "fspnKey";
        // The key goes by two names: fspnKey is the record's attribute, fspnkey the procedure
        // argument that carries it. The second must match the Argument::cle given to the
        // procedures below.
        spe.cleRetour = "fspnkey";
        spe.code = "fspnLibelle";
        spe.table = "VREL_FORMATION_SPECIALISATION";
        // A refresh that names this table reloads the list as well, although its rows come from
        // another one. The last test depends on it.
        spe.tablesDependantes = {"VREL_FORMATION_COHABILITATION"};
        spe.tri = {orm::SortOrdering::ascending("fspnLibelle")};
        spe.colonnes = {{"fspnLibelle", "Libellé"}, {"fspnAbreviation", "Abrév."}};
        spe.champs = {{"oconstTLibelle", "fspnLibelle", "VrelFormationSpecialisation.fspnLibelle"},
                      {"oconstTAbrev", "fspnAbreviation", "VrelFormationSpecialisation.fspnAbreviation"}};
        // Add and modify share these values, so both send the same scope and fields. The key goes
        // in front of them, and the modification puts the row's version after them.
        const QList<Argument> valeurs = {Argument::portee("fdipcode"), Argument::texte("fspnlibelle", "oconstTLibelle"),
                                         Argument::texte("fspnabreviation", "oconstTAbrev")};
        spe.ajouter = Procedure{"pLmdInsFspecialisation", QList<Argument>{Argument::cle("fspnkey")} + valeurs};
        spe.modifier = Procedure{"pLmdUpdFspecialisation", QList<Argument>{Argument::cle("fspnkey")} + valeurs +
                                                               QList<Argument>{Argument::version("fspnversion", "fspnVersion")}};
        spe.supprimer = Procedure{"pLmdDelFspecialisation", {Argument::cle("fspnkey")}};
        // The counter moves before the answer is given, so a refused request counts too. The
        // answer is read from the member at each call, which lets a test withdraw the right on a
        // tab already built.
        spe.droit = [this] {
            ++droitsDemandes;
            return droitAccorde;
        };
        // The order of the ajouterListe calls gives the indexes: this list is 0, the next is 1.
        // hab.parent and the list numbers in the tests rely on it.
        ajouterListe(spe);

        Liste hab;
        hab.prefixe = "orepart";
        hab.entite = "VrelFormationHabilitation";
        hab.format = "fspnKey = %@";
        // The %@ of the format above is filled from the row selected in list 0, not from the tab's
        // scope.
        hab.parent = 0;
        hab.cle = "fhabKey";
        hab.cleRetour = "fhabkey";
        hab.code = "fhabNiveau";
        hab.table = "VREL_FORMATION_HABILITATION";
        // Level rises and, within a level, the latest year comes first: 1/2025, 1/2024, 2/2025.
        // Tests that select a row by number count on this order.
        hab.tri = {orm::SortOrdering::ascending("fhabNiveau"), orm::SortOrdering::descending("fannKey")};
        hab.colonnes = {{"fhabNiveau", "Niveau"}, {"toVrelFormationAnnee.fannDebut", "Année"}};
        hab.champs = {{"orepartTNiveau", "fhabNiveau", "VrelFormationHabilitation.fhabNiveau"},
                      {"orepartTOuverture", "fhabOuvert", ""}};
        // This wording differs from the one list 0 uses ("SELECTION" in capitals), so a test can
        // tell which list refused.
        hab.messageSelection = "Il n'y a rien dans la sélection !";
        hab.ajouter = Procedure{"pLmdInsFhabilitation",
                                {Argument::cle("fhabkey"), Argument::cleParent("fspnkey"), Argument::annee("fannkey"),
                                 Argument::entier("fhabniveau", "orepartTNiveau"), Argument::combo("fhabouvert", "orepartTOuverture")}};
        // The level and the year are not among the arguments, so a modification can change the
        // open flag but cannot move a row to another level or year.
        hab.modifier = Procedure{"pLmdUpdFhabilitation", {Argument::ligne("fhabkey", "fhabKey"), Argument::combo("fhabouvert", "orepartTOuverture"),
                                                          Argument::version("fhabversion", "fhabVersion")}};
        hab.supprimer = Procedure{"pLmdDelFhabilitation", {Argument::cle("fhabkey")}};
        hab.enGras = [this](const orm::RecordPtr& r) { return r->valueForKey("fannKey").toInt() == app()->anneeReference().toInt(); };
        // The audit key joins the speciality selected in list 0 and the key of the habilitation
        // written, as "speciality-habilitation". For an add, myPrimaryKey must therefore already
        // hold the new row's key when this is called.
        hab.cleMouchard = [this](Operation) { return QStringLiteral("%1-%2").arg(chaine(cleSelection(0)), chaine(myPrimaryKey)); };
        hab.boutonsAuChargement = true;
        ajouterListe(hab);

        // The part before the arrow is what gets stored: choosing index 1, "N ---> Non", writes
        // "N" in FHAB_OUVERT.
        ajouterCombo({"orepartTOuverture", {"O ---> Oui", "N ---> Non"}});
    }

protected:
    // Widgets are found by object name, so each name here must equal the prefix of a list plus a
    // fixed suffix, or a field name given in champs. A name that differs would leave outlet()
    // without its widget.
    QWidget* creerVue() override
    {
        auto* w = new QWidget;
        auto* layout = new QVBoxLayout(w);
        // The layout is installed on w, so addWidget also makes w the parent of the child, and
        // deleting the view deletes them all.
        auto add = [&](QWidget* child, const QString& name) {
            child->setObjectName(name);
            layout->addWidget(child);
        };
        // Gives oconstTBV, oconstBAjouter and so on, then the same four names under orepart.
        for (const char* prefixe : {"oconst", "orepart"}) {
            add(new ui::TableView, QString(prefixe) + "TBV");
            for (const char* b : {"BAjouter", "BModifier", "BSupprimer"})
                add(new QPushButton(b), QString(prefixe) + b);
        }
        add(new QLineEdit, "oconstTLibelle");
        add(new QLineEdit, "oconstTAbrev");
        add(new QLineEdit, "orepartTNiveau");
        add(new QComboBox, "orepartTOuverture");
        return w;
    }
};

// In the diploma window's place: hears the refresh routed to that window.
class FenetreEssai : public OFenetre {
public:
    explicit FenetreEssai(QObject* parent) : OFenetre(parent), onglet(new OngletEssai(this)) {}
    void load() override { onglet->load(); }
    void setTVEnabled(bool on) override { onglet->setTVEnabled(on); }
    void rafraichirElements(const QString& table) override
    {
        // Noted before it is forwarded, so recus also holds names that match no list of the tab.
        // Tests read it to count the broadcasts that arrived.
        recus << table;
        onglet->rafraichirElements(table);
    }
    OngletEssai* onglet;
    QStringList recus;
};

// Each test starts with the tab built and shown but without a scope, so a test that needs rows
// first calls selectionnerEOD.
class OngletTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        enregistrerFenetre("OMaquetteDiplome", [](OGestionModule* g) { return std::make_unique<FenetreEssai>(g); });
        start();
        // The cast gives null if the host built some other window. The assertion then ends SetUp
        // before fenetre is dereferenced.
        fenetre = dynamic_cast<FenetreEssai*>(app->toOutils()->manager("OGestionMaquettes")->fenetre("OMaquetteDiplome"));
        ASSERT_TRUE(fenetre);
        tab = fenetre->onglet;
        tab->view()->show();
    }

    QLineEdit* champ(const char* name) { return tab->outlet<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return tab->outlet<QComboBox>(name); }
    // Goes through the real button, and Qt ignores click() on a disabled one. A test of the guards
    // behind the buttons has to call ajouter, modifier or supprimer itself.
    void cliquer(int liste, OMaquetteOnglet::Operation op) { tab->bouton(liste, op)->click(); }

    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    // First column of the first row. No row gives an invalid QVariant, which isValid() tells apart
    // from a stored value but toInt() turns into 0.
    QVariant scalaire(const QString& sql, const QVariantList& binds = {})
    {
        const auto r = db->rows(sql, binds);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    // One "level/year" text per row in displayed order, for example "2/2025", so that one
    // comparison checks both the content and the sort.
    QStringList niveaux()
    {
        QStringList out;
        for (const auto& r : tab->eod(1)->displayedObjects())
            out << QStringLiteral("%1/%2").arg(r->valueForKey("fhabNiveau").toInt()).arg(r->valueForKey("fannKey").toInt());
        return out;
    }

    FenetreEssai* fenetre = nullptr;
    OngletEssai* tab = nullptr;
    using Op = OMaquetteOnglet::Operation;
};

TEST_F(OngletTest, ScopeFillsTheListsAndTheFieldsOfTheFirstRow)
{
    tab->selectionnerEOD("LINF");
    ASSERT_EQ(tab->eod(0)->count(), 1);
    EXPECT_EQ(tab->tbv(0)->selectedRow(), 0);
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Informatique generale");
    EXPECT_EQ(tab->cleSelection(0).toLongLong(), faculty.speLicenceInfo);
    // The dependent list follows the selected row, sorted in memory.
    EXPECT_EQ(niveaux(), (QStringList{"1/2025", "1/2024", "2/2025"}));
    EXPECT_EQ(champ("orepartTNiveau")->text(), "1");
    EXPECT_EQ(combo("orepartTOuverture")->currentText(), "O ---> Oui");

    // Choosing another row shows it.
    tab->tbv(1)->selectRow(2, false);
    // Row 2 is 2/2025 in the order checked above, hence level 2 and the key of the second
    // habilitation.
    EXPECT_EQ(champ("orepartTNiveau")->text(), "2");
    EXPECT_EQ(tab->cleSelection(1).toLongLong(), faculty.habLicenceInfo2);

    // A scope with nothing empties the lists and the fields.
    tab->selectionnerEOD("NADA");
    EXPECT_EQ(tab->eod(0)->count(), 0);
    EXPECT_EQ(tab->eod(1)->count(), 0);
    EXPECT_EQ(champ("oconstTLibelle")->text(), "");
    EXPECT_EQ(champ("orepartTNiveau")->text(), "");
    // An index of -1 means no choice at all. Index 0 would show "O ---> Oui" for a row that does
    // not exist.
    EXPECT_EQ(combo("orepartTOuverture")->currentIndex(), -1);
}

TEST_F(OngletTest, AddWritesAuditsAndReloadsThroughTheBroadcast)
{
    tab->selectionnerEOD("LINF");
    champ("oconstTLibelle")->setText("Reseaux");
    champ("oconstTAbrev")->setText("RES");
    cliquer(0, Op::Ajouter);

    // The key is given during the insert, so the row is looked up by its label and its key is then
    // compared with the one the tab kept.
    const QVariant cle = scalaire("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_LIBELLE = 'Reseaux'");
    ASSERT_TRUE(cle.isValid());
    EXPECT_EQ(scalaire("SELECT FDIP_CODE FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?", {cle}).toString(), "LINF");
    EXPECT_EQ(tab->myPrimaryKey.toLongLong(), cle.toLongLong());
    const auto a = audits();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0], (QVariantList{"AJOUTER", "VREL_FORMATION_SPECIALISATION", cle.toString()}));
    // The broadcast came back: the list holds the new row, the table still on its first row.
    EXPECT_EQ(fenetre->recus, QStringList{"VREL_FORMATION_SPECIALISATION"});
    EXPECT_EQ(tab->eod(0)->count(), 2);
    // The new row does not take the selection. "Reseaux" sorts after "Informatique generale", so
    // it stands at row 1, and the typed fields are overwritten by the values of row 0.
    EXPECT_EQ(tab->tbv(0)->selectedRow(), 0);
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Informatique generale");

    // A row of the second list: its parent's key, the year and the typed values; composite audit key.
    tab->tbv(0)->selectRow(1, false);
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Reseaux");
    EXPECT_EQ(tab->eod(1)->count(), 0);
    champ("orepartTNiveau")->setText("3");
    combo("orepartTOuverture")->setCurrentIndex(1);
    cliquer(1, Op::Ajouter);
    EXPECT_EQ(db->rows("SELECT FANN_KEY, FHAB_NIVEAU, FHAB_OUVERT FROM VREL_FORMATION_HABILITATION WHERE FSPN_KEY = ?", {cle}),
              (QList<QVariantList>{{2025, 3, "N"}}));
    // myPrimaryKey now holds the habilitation's key, no longer that of the speciality added above,
    // so both halves of the audit key are checked.
    EXPECT_EQ(audits().last().value(2).toString(), cle.toString() + "-" + tab->myPrimaryKey.toString());
    EXPECT_EQ(niveaux(), QStringList{"3/2025"});
}

TEST_F(OngletTest, RefusalsWriteNothing)
{
    const QString rien = "Il n'y a rien dans la SELECTION !";
    // Without a scope; on an empty list; on rows of which none is selected.
    alerts.expect("IMPOSSIBLE...", rien);
    // An add needs no selected row, but it does need a scope: without one the new speciality would
    // have no diploma code.
    cliquer(0, Op::Ajouter);
    for (Op op : {Op::Modifier, Op::Supprimer}) {
        alerts.expect("IMPOSSIBLE...", rien);
        cliquer(0, op);
    }
    tab->selectionnerEOD("LINF");
    // Loading selects the first row, so the selection has to be removed to reach this refusal. The
    // assertion makes sure that it really is empty.
    tab->tbv(1)->deselectAll();
    ASSERT_TRUE(tab->eod(1)->selectedObjects().isEmpty());
    for (Op op : {Op::Modifier, Op::Supprimer}) {
        alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
        cliquer(1, op);
    }
    // A label longer than the model's column.
    champ("oconstTLibelle")->setText(QString(201, 'x'));
    alerts.expect("Attention...", "Erreur sur la longueur du champ : fspnLibelle - 200 maximum");
    cliquer(0, Op::Ajouter);
    // The questions answered with their default ("NON").
    champ("oconstTLibelle")->setText("Autre");
    // The question names the row by its stored label, not by the "Autre" just typed in the field.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : Informatique generale ?");
    cliquer(0, Op::Modifier);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : Informatique generale ?");
    cliquer(0, Op::Supprimer);
    alerts.verify();

    EXPECT_TRUE(audits().isEmpty());
    EXPECT_TRUE(fenetre->recus.isEmpty());
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_FORMATION_SPECIALISATION").toInt(), 3);
    EXPECT_EQ(scalaire("SELECT FSPN_LIBELLE FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?", {faculty.speLicenceInfo}).toString(),
              "Informatique generale");
}

TEST_F(OngletTest, ModifyOnYesAndDatabaseErrorStopsBeforeTheAudit)
{
    tab->selectionnerEOD("LINF");
    champ("oconstTLibelle")->setText("Informatique appliquee");
    // AlertAnswer::Other is the "OUI" button. Without it the question gets its default answer and
    // nothing is written.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : Informatique generale ?", ui::AlertAnswer::Other);
    cliquer(0, Op::Modifier);
    EXPECT_EQ(scalaire("SELECT FSPN_LIBELLE FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?", {faculty.speLicenceInfo}).toString(),
              "Informatique appliquee");
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_SPECIALISATION", QString::number(faculty.speLicenceInfo)}}));
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Informatique appliquee");

    // The speciality still has habilitations: the database refuses, the user's values stay.
    champ("oconstTAbrev")->setText("typed");
    alerts.expect("SUPPRESSION", {}, ui::AlertAnswer::Other);
    alerts.expect("ERREUR...");
    cliquer(0, Op::Supprimer);
    alerts.verify();
    // The one audit and the one broadcast are those of the earlier modification. The failed
    // deletion added neither.
    EXPECT_EQ(audits().size(), 1);
    EXPECT_EQ(fenetre->recus.size(), 1);
    EXPECT_EQ(champ("oconstTAbrev")->text(), "typed");
}

TEST_F(OngletTest, DeletingTheLastRowsSelectsTheNewLastThenNothing)
{
    // The master's habilitations without rights attached can go.
    tab->selectionnerEOD("MINF");
    ASSERT_EQ(niveaux(), (QStringList{"1/2025", "1/2024", "2/2025"}));
    // Row 2 is the last one. Once it is gone the index no longer exists, and the selection falls
    // back to row 1, which is 1/2024.
    tab->tbv(1)->selectRow(2, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : 2 ?", ui::AlertAnswer::Other);
    cliquer(1, Op::Supprimer);
    EXPECT_EQ(niveaux(), (QStringList{"1/2025", "1/2024"}));
    EXPECT_EQ(tab->tbv(1)->selectedRow(), 1);
    EXPECT_EQ(champ("orepartTNiveau")->text(), "1");
    // The tab's own key must follow the table's selection. If it still held the deleted row's key,
    // the next modification or deletion would aim at that row.
    EXPECT_EQ(tab->cleSelection(1), tab->eod(1)->displayedObjects()[1]->valueForKey("fhabKey"));
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", "VREL_FORMATION_HABILITATION",
                                             QStringLiteral("%1-%2").arg(faculty.speMasterInfo).arg(faculty.habMasterInfo2)}));

    // The only row of a list.
    const QVariant spe = db->insertRow("VrelFormationSpecialisation", {{"fdipCode", "MINF"}, {"fspnLibelle", "Vide"}});
    // These rows are written straight to the database, so the scope is chosen again to bring them
    // into the lists.
    db->insertRow("VrelFormationHabilitation", {{"fspnKey", spe}, {"fannKey", 2025}, {"fhabNiveau", 2}, {"fhabOuvert", "O"}});
    tab->selectionnerEOD("MINF");
    tab->tbv(0)->selectRow(1, false);
    ASSERT_EQ(niveaux(), QStringList{"2/2025"});
    alerts.expect("SUPPRESSION", {}, ui::AlertAnswer::Other);
    cliquer(1, Op::Supprimer);
    alerts.verify();
    EXPECT_EQ(tab->eod(1)->count(), 0);
    EXPECT_EQ(tab->tbv(1)->selectedRow(), -1);
    EXPECT_EQ(champ("orepartTNiveau")->text(), "");
    // With no row left the key reads as 0, not as that of the row just deleted.
    EXPECT_EQ(tab->cleSelection(1).toInt(), 0);
    // The main list kept its row.
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Vide");
}

TEST_F(OngletTest, EditStateFreezesSelectionAndButtonsAndAsksRightsEachTime)
{
    tab->selectionnerEOD("LINF");
    tab->setTVEnabled(false);
    for (Op op : {Op::Ajouter, Op::Modifier, Op::Supprimer}) {
        EXPECT_FALSE(tab->bouton(0, op)->isEnabled());
        EXPECT_FALSE(tab->bouton(1, op)->isEnabled());
    }
    // A click on a row changes nothing while the frame is held.
    ui::TableView* t = tab->tbv(1);
    // The rectangle is in viewport coordinates, so the click is sent to the viewport and not to
    // the table itself. The same point is used twice: the second click selects row 2, which proves
    // that the first one did hit a row.
    const QRect cellule = t->visualRect(t->model()->index(2, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cellule.center());
    EXPECT_EQ(t->selectedRow(), 0);
    tab->setTVEnabled(true);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cellule.center());
    EXPECT_EQ(t->selectedRow(), 2);
    EXPECT_EQ(champ("orepartTNiveau")->text(), "2");

    // The right guards its own list only, and is asked again for a new scope.
    tab->droitAccorde = false;
    // Read just before the new scope is chosen. The test asks for a higher count and not an exact
    // one, so the number of requests during a load is free to change.
    const int avant = tab->droitsDemandes;
    tab->selectionnerEOD("LMAT");
    EXPECT_GT(tab->droitsDemandes, avant);
    EXPECT_FALSE(tab->bouton(0, Op::Ajouter)->isEnabled());
    // The second list has no droit function, so withdrawing the right of the first leaves its
    // buttons alone.
    EXPECT_TRUE(tab->bouton(1, Op::Ajouter)->isEnabled());
}

TEST_F(OngletTest, WritesNeedTheirRightAndAFreeApplicationAndRefuseSilently)
{
    tab->selectionnerEOD("LINF");
    // All the fields get values that an add would accept, so that the guard alone can be what
    // stops the writes below.
    champ("oconstTLibelle")->setText("Reseaux");
    champ("oconstTAbrev")->setText("RES");
    champ("orepartTNiveau")->setText("3");
    combo("orepartTOuverture")->setCurrentIndex(0);
    const auto compter = [this] {
        return QList<int>{scalaire("SELECT COUNT(*) FROM VREL_FORMATION_SPECIALISATION").toInt(),
                          scalaire("SELECT COUNT(*) FROM VREL_FORMATION_HABILITATION").toInt()};
    };
    const QList<int> avant = compter();
    struct Cas {
        const char* quoi;
        bool droit, libre;
        // Without the right only list 0 refuses, since list 1 sets no droit. When the application
        // is held, both do.
        QList<int> listes; // the lists refused
    };
    // A disabled button is no check: the paths are called as a chooser's notification would.
    // No question and no alert either: the responder fails the test on any.
    for (const Cas& c : {Cas{"without the right", false, true, {0}}, Cas{"held by another window", true, false, {0, 1}}}) {
        SCOPED_TRACE(c.quoi);
        tab->droitAccorde = c.droit;
        // This holds the whole application, unlike tab->setTVEnabled in the test above, which
        // freezes just the tab.
        app->setTVEnabled(c.libre);
        for (int liste : c.listes) {
            tab->ajouter(liste);
            tab->modifier(liste);
            tab->supprimer(liste);
            // The tabs' own paths meet the same guard.
            EXPECT_FALSE(tab->executerProcedure(liste, *tab->liste(liste).ajouter));
        }
        EXPECT_EQ(compter(), avant);
    }
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_TRUE(fenetre->recus.isEmpty());

    // Given back, the same add goes through.
    tab->droitAccorde = true;
    app->setTVEnabled(true);
    // "Reseaux" and "RES" are still in the fields, because no refused call reloaded the list. One
    // speciality is added and the habilitations keep their count.
    tab->ajouter(0);
    EXPECT_EQ(compter(), (QList<int>{avant[0] + 1, avant[1]}));
}

TEST_F(OngletTest, TablesDrawTheirMarkedRowsBoldAndSortByMovedColumns)
{
    tab->selectionnerEOD("LINF");
    ui::TableView* t = tab->tbv(1);
    ASSERT_EQ(niveaux(), (QStringList{"1/2025", "1/2024", "2/2025"}));
    // Row 0 is selected and of the reference year: it is bold and draws no background of its own.
    // Row 1 is of 2024 and shows the opposite on both points.
    const auto selected = t->appearanceForCell(0, 0);
    EXPECT_TRUE(selected.font.bold());
    EXPECT_FALSE(selected.drawsBackground);
    const auto older = t->appearanceForCell(1, 0);
    EXPECT_FALSE(older.font.bold());
    EXPECT_TRUE(older.drawsBackground);
    EXPECT_EQ(older.textColor, QColor(Qt::black));
    // Row 2 is of 2025 again, and the second column is read to show that bold applies beyond the
    // first cell.
    EXPECT_TRUE(t->appearanceForCell(2, 1).font.bold());

    // The year column moved first: the rows follow the columns' new order.
    t->horizontalHeader()->moveSection(1, 0);
    EXPECT_EQ(niveaux(), (QStringList{"1/2024", "1/2025", "2/2025"}));
}

TEST_F(OngletTest, DependentTableReloadsTheSecondListOfTheSelectedRow)
{
    tab->selectionnerEOD("LINF");
    // Direct SQL goes round the records already in memory. Without invalidateAll, the reload could
    // show the old "O" again.
    db->exec("UPDATE VREL_FORMATION_HABILITATION SET FHAB_OUVERT = 'N' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo1});
    app->superEditingContext()->invalidateAll();
    // This table belongs to neither list: it is a dependent table of list 0. The reload starts
    // there and goes on to list 1 for the selected speciality, which is where the changed flag
    // shows.
    tab->rafraichirElements("VREL_FORMATION_COHABILITATION");
    EXPECT_EQ(combo("orepartTOuverture")->currentText(), "N ---> Non");
    // A name of no list changes nothing.
    champ("orepartTNiveau")->setText("typed");
    tab->rafraichirElements("VREL_MAQUETTE_EC");
    // A reload would have put the row's level back in the field, so the typed text still being
    // there shows that neither list was reloaded.
    EXPECT_EQ(champ("orepartTNiveau")->text(), "typed");
}

} // namespace
