/*
 * Finds a person by name, copies the choice into the attached form's fields and shows that
 * person's function, assignments and photo; a second class creates a missing person. chercher()
 * takes a single hit at once, otherwise affinerRecherche() refetches by the radio choice and opens
 * the list window, which fermerWindow() or quitterWindow() closes. Both searches share myMotif and
 * myQualifier, so the radio buttons refine the last typed name. A creation posts its result, and
 * pickers whose loadNotifications() has run select the new person through setSelection().
 */
#include "UtilResponsables.h"

#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_CreationPersonne.h"
#include "ui_UtilResponsables.h"

#include <QVBoxLayout>
#include <cmath>

using orm::Qualifier;
using orm::SortOrdering;

namespace {

// CreationPersonne posts under the same text written out as its own literal; the two must stay
// identical or pickers no longer hear of new persons.
const QString nomIndividuCree = QStringLiteral("IndividuCree");

// Quotity times 100, as the text "%.2f" of it read to its integer part.
int quotiteEnTag(const QString& quotite)
{
    // Rounding to two decimals comes before the cut because the product can fall just short: 0.29
    // * 100 gives 28.999..., which a plain cast would make 28, while "29.00" gives 29. A real
    // fraction is still dropped, so 0.335 gives 33. Text that is not a number gives 0.
    const QString t = QString::asprintf("%.2f", quotite.toDouble() * 100.0);
    return t.left(t.indexOf(QLatin1Char('.'))).toInt();
}

QString structureDuCode(const QString& code)
{
    // Takes the second dash-separated part: "A-B-C" gives "B". A code without a dash gives an
    // empty string.
    const QStringList parts = code.split(QLatin1Char('-'));
    return parts.size() > 1 ? parts[1] : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------

UtilResponsables::UtilResponsables(ContexteSaisie contexte, QObject* parent) : ControleurSaisie(std::move(contexte), parent)
{
    mySort = {SortOrdering::ascending(QStringLiteral("persLibelle")), SortOrdering::ascending(QStringLiteral("persLc"))};
    liste_->setSortOrderings(mySort);
    champsRecherche_ << QStringLiteral("adrNom");
    for (const char* outlet : {"adrOrdre", "adrNom", "adrPrenom", "recupFonctionTF", "recupAffectationTF"})
        champs_.insert(QString::fromLatin1(outlet), nullptr);

    form_ = std::make_unique<Ui::UtilResponsables>();
    auto* fenetre = new QDialog;
    form_->setupUi(fenetre);
    installerFenetre(fenetre, form_->tbv, form_->limiteLabel,
                     {ui::TableColumn{QStringLiteral("persLibelle"), QStringLiteral("Nom")},
                      ui::TableColumn{QStringLiteral("persLc"), QStringLiteral("Prénom")},
                      ui::TableColumn{QStringLiteral("persId"), QStringLiteral("Numéro")}},
                     15, QFont(QStringLiteral("Helvetica"), 12));
    // The tags 0, 1 and 2 are the cases affinerRecherche() switches on, so a change here has to be
    // made there too.
    choixType_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, form_->choixTypeCadre);
    choixType_->addCell(0, 0, QStringLiteral("Personnels"), 0);
    choixType_->addCell(0, 1, QStringLiteral("Personnels et structures"), 1);
    choixType_->addCell(0, 2, QStringLiteral("Etudiants"), 2);
    choixType_->selectCellAtRow(0, 0);
    auto* lay = new QVBoxLayout(form_->choixTypeCadre);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(choixType_);
    // Connected after the default cell is selected, so building the window cannot start a search.
    connect(choixType_, &ui::Matrix::action, this, [this] { affinerRecherche(choixType_); });
    connect(form_->boutonChoisir, &QPushButton::clicked, this, [this] { fermerWindow(form_->boutonChoisir); });
    connect(form_->boutonAnnuler, &QPushButton::clicked, this, [this] { quitterWindow(form_->boutonAnnuler); });
    toCreation_ = std::make_unique<CreationPersonne>(ctx_.dataBus, ctx_.repercuterMouchard);
    connect(form_->boutonCreer, &QPushButton::clicked, this, [this] { toCreation_->afficherCreation(form_->boutonCreer); });
}

// The registered callback captures this, so it must not outlive the picker.
UtilResponsables::~UtilResponsables() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void UtilResponsables::load() {}

void UtilResponsables::loadNotifications()
{
    // Whoever created the person: every picker shows the new one.
    foundation::NotificationCenter::defaultCenter().addObserver(this, nomIndividuCree, nullptr,
                                                                [this](const foundation::Notification& n) { executerNotification(n); });
}

void UtilResponsables::attacherFormulaire(QWidget* formulaire)
{
    ControleurSaisie::attacherFormulaire(formulaire);
    if (!formulaire)
        return;
    // findChild() returns null when the form has no such widget, so both are optional and tested
    // before each use.
    recupPhotoView_ = formulaire->findChild<QLabel*>(QStringLiteral("recupPhotoView"));
    recupAffectations_ = formulaire->findChild<QComboBox*>(QStringLiteral("recupAffectations"));
}

void UtilResponsables::chercher(QObject* sender)
{
    // Only the name field builds a new pattern. Another sender reruns the last qualifier.
    if (sender && sender == champ(QStringLiteral("adrNom"))) {
        // The typed text stands for itself: its "*" or "?" widen nothing.
        myMotif = Qualifier::escapeLikeText(texte(QStringLiteral("adrNom")).toUpper()) + QLatin1Char('*');
        // Typing "dup" gives the pattern "DUP*", a prefix search on the upper-case name. An empty
        // field gives "*" alone, which matches any name.
        myQualifier = Qualifier::parse(QStringLiteral("persLibelle like %@ and persType != 'STR' and temValide = 'O'"), {myMotif});
    }
    remplacerListe(chercherLignes(QStringLiteral("PalstPersonne"), myQualifier, true));
    // A single hit fills the form without opening the window. This first query does not look at
    // the radio choice, so the lone hit may be a student even when the staff cell is selected.
    if (liste_->count() == 1) {
        remplirPersonne(liste_->displayedObjects().first());
        liste_->setSelectionIndexes({0});
        poster(QStringLiteral("ChampSuivant"));
        return;
    }
    // No hit and several hits both end here; with none, the window may open on an empty list.
    affinerRecherche(sender);
}

void UtilResponsables::affinerRecherche(QObject*)
{
    // The null arm is needed: in SQL a comparison with null is not true, so "!=" alone would also
    // drop persons with no indQualite.
    static const QString horsEtudiants = QStringLiteral("(toPalstIndividu.indQualite = %@ or toPalstIndividu.indQualite != 'ETUDIANT')");
    const QAbstractButton* cell = choixType_->selectedCell();
    // Without a selected cell the tag becomes -1 and the default case keeps the qualifier already
    // set.
    switch (cell ? ui::Matrix::tag(cell) : -1) {
    case 0:
        myQualifier = Qualifier::parse(QStringLiteral("persLibelle like %@ and persType != 'STR' and temValide = 'O' and ") + horsEtudiants,
                                       {myMotif, foundation::null()});
        break;
    // This case leaves out the persType test, so the 'STR' rows stay in the list.
    case 1:
        myQualifier = Qualifier::parse(QStringLiteral("persLibelle like %@ and temValide = 'O' and ") + horsEtudiants,
                                       {myMotif, foundation::null()});
        break;
    case 2:
        myQualifier = Qualifier::parse(
            QStringLiteral("persLibelle like %@ and persType != 'STR' and temValide = 'O' and toPalstIndividu.indQualite = 'ETUDIANT'"),
            {myMotif});
        break;
    default:
        break; // the previous qualifier
    }
    remplacerListe(chercherLignes(QStringLiteral("PalstPersonne"), myQualifier, true));
    // Called by hand so that the details beside the list match the new rows even if the table
    // reports no change.
    tableViewSelectionDidChange(tbv_);
    montrerFenetre();
}

void UtilResponsables::remplirPersonne(const orm::RecordPtr& p)
{
    remplir(QStringLiteral("adrOrdre"), chaine(p->valueForKey(QStringLiteral("persId"))));
    remplir(QStringLiteral("adrNom"), chaine(p->valueForKey(QStringLiteral("persLibelle"))));
    remplir(QStringLiteral("adrPrenom"), chaine(p->valueForKey(QStringLiteral("persLc"))));
}

void UtilResponsables::fermerWindow(QObject*)
{
    const orm::RecordPtr p = ligneChoisie();
    // With no row chosen the window stays open and nothing is posted.
    if (!p)
        return;
    // The fields are filled before "ChampSuivant" goes out, so whoever receives it finds the new
    // values in the form.
    remplirPersonne(p);
    cacherFenetre();
    poster(QStringLiteral("ChampSuivant"));
}

void UtilResponsables::quitterWindow(QObject*)
{
    // Leaving without a choice does not clear the form: the typed name stays, selected for
    // retyping, and "ChampVide" is posted in place of "ChampSuivant".
    viderListe();
    cacherFenetre();
    selectionnerTexte(QStringLiteral("adrNom"));
    poster(QStringLiteral("ChampVide"));
}

void UtilResponsables::setSelection(const std::optional<QVariantList>& liste)
{
    // Everything is blanked before the tests, so a missing list, an empty one, an empty id or an
    // id of 0 leaves a cleared form rather than the previous person.
    viderListe();
    for (const char* outlet : {"adrOrdre", "adrNom", "adrPrenom"})
        remplir(QString::fromLatin1(outlet), QString());
    montrerPhoto(0);
    if (!liste || liste->isEmpty())
        return;
    const QVariant persId = liste->first();
    if (foundation::isEmptyValue(persId) || persId.toLongLong() == 0)
        return;
    // Fetched by id alone, without the temValide and persType tests of the search, so a stored
    // person who is no longer valid still shows.
    remplacerListe(bus().fetchEntityName(QStringLiteral("PalstPersonne"),
                                         Qualifier::parse(QStringLiteral("persId = %@"), {persId}), {}));
    if (liste_->count() > 0)
        remplirPersonne(liste_->displayedObjects().first());
}

void UtilResponsables::executerNotification(const foundation::Notification& n)
{
    // The key is the lower-case "persid" of the procedure's result, not the "persId" attribute. If
    // it is missing, setSelection() just clears the form.
    setSelection(QVariantList{n.userInfo.value(QStringLiteral("persid"))});
}

QString UtilResponsables::recupererIdentite(const QVariant& persId)
{
    // An empty id and an id with no matching person both give an empty string, so callers need no
    // test of their own.
    if (foundation::isEmptyValue(persId))
        return {};
    const orm::RecordPtr p = bus().fetchObject(QStringLiteral("PalstPersonne"), QStringLiteral("persId = %@"), {persId});
    if (!p)
        return {};
    return QStringLiteral("%1 %2").arg(chaine(p->valueForKey(QStringLiteral("persLibelle"))),
                                       chaine(p->valueForKey(QStringLiteral("persLc"))));
}

QString UtilResponsables::recupererLcCorps(const QVariant& cCorps)
{
    const orm::RecordPtr c = bus().fetchObject(QStringLiteral("PalstCorps"), QStringLiteral("cCorps = %@"), {cCorps});
    return c ? chaine(c->valueForKey(QStringLiteral("lcCorps"))) : QString();
}

void UtilResponsables::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != tbv_)
        return;
    ControleurSaisie::tableViewSelectionDidChange(table);
    // Clearing comes before refilling because positionnerInformations() returns early for a
    // structure or an empty selection, which would leave the previous person's details on show.
    viderInformations();
    positionnerInformations();
}

void UtilResponsables::viderInformations()
{
    form_->adrFonctionTF->clear();
    form_->adrAffectationTF->clear();
    remplir(QStringLiteral("recupFonctionTF"), QString());
    remplir(QStringLiteral("recupAffectationTF"), QString());
    if (recupAffectations_)
        recupAffectations_->clear();
}

void UtilResponsables::montrerPhoto(qlonglong noIndividu)
{
    // The photo callback is optional. It is called for the window's view and, when the attached
    // form has one, for the form's view too; callers pass 0 when there is no person to show.
    if (!ctx_.selectionnerPhoto)
        return;
    ctx_.selectionnerPhoto(noIndividu, form_->photoView);
    if (recupPhotoView_)
        ctx_.selectionnerPhoto(noIndividu, recupPhotoView_);
}

QVariantList UtilResponsables::positionnerInformations()
{
    // Reset before the early return, so a structure or an empty selection does not keep the last
    // photo.
    montrerPhoto(0);
    const orm::RecordPtr p = liste_->selectedObject();
    if (!p || p->valueForKey(QStringLiteral("persType")).toString() == QLatin1String("STR"))
        return {};
    // These texts are placeholders. They stay whenever the lookup below is switched off or brings
    // back nothing usable.
    form_->adrFonctionTF->setText(QStringLiteral("Dossier incomplet..."));
    remplir(QStringLiteral("recupFonctionTF"), QStringLiteral("Dossier incomplet..."));
    form_->adrAffectationTF->setText(QStringLiteral("Affectation inconnue..."));
    remplir(QStringLiteral("recupAffectationTF"), QStringLiteral("Affectation inconnue..."));
    if (recupAffectations_)
        recupAffectations_->clear();
    // The stored functions and the photo are keyed by persOrdre, not by the persId used for the
    // form's adrOrdre field.
    const qlonglong noIndividu = p->valueForKey(QStringLiteral("persOrdre")).toLongLong();
    const QVariantList answer = positionnerInformations(noIndividu);
    montrerPhoto(noIndividu);
    return answer;
}

QVariantList UtilResponsables::positionnerInformations(qlonglong noIndividu)
{
    // The context can impose its own date; the system date is only the fallback.
    const QDate aujourdhui = ctx_.aujourdhui ? ctx_.aujourdhui() : QDate::currentDate();
    // Unless the setting is exactly "OUI" no lookup is made, and the caller's placeholders remain.
    if (!ctx_.useTirelo || ctx_.useTirelo() != QLatin1String("OUI"))
        return {};
    myPosition = chercherPosition(noIndividu, aujourdhui);
    // Unwraps one of the two row lists that chercherPosition() packs into QVariants. A missing or
    // foreign value converts to an empty list, so the isEmpty() tests below are enough.
    const auto rows = [](const QVariant& v) { return v.value<QList<QVariantMap>>(); };
    const QList<QVariantMap> fonction = rows(myPosition.value(0));
    const QList<QVariantMap> affectation = rows(myPosition.value(1));

    if (!fonction.isEmpty()) {
        const QString text = chaine(fonction.first().value(QStringLiteral("Attribute0")));
        const QStringList items = text.split(QLatin1Char('$'));
        // The text is split on "$" and needs at least three parts: "A$B$C" is shown as "B - C",
        // and part 0 is not used.
        if (!text.isEmpty() && items.size() > 2) {
            const QString f = QStringLiteral("%1 - %2").arg(items[1], items[2]);
            form_->adrFonctionTF->setText(f);
            remplir(QStringLiteral("recupFonctionTF"), f);
        }
    }
    if (!affectation.isEmpty()) {
        const QString text = chaine(affectation.first().value(QStringLiteral("Attribute0")));
        const QStringList items = text.split(QLatin1Char('$'));
        // Whole groups of four only: a trailing incomplete group is left out.
        const int groupes = text.isEmpty() ? 0 : int(items.size()) / 4;
        // Each assignment takes four "$"-separated parts: code, label, one that is not read, and
        // quotity. Nine parts make 9 / 4 = 2 groups; the second reads parts 4, 5 and 7, and part 8
        // is ignored.
        for (int g = 0; g < groupes; ++g) {
            const QString code = items[4 * g], libelle = items[4 * g + 1], quotite = items[4 * g + 3];
            // With code "X-12-Y", label "Physique" and quotity "0.5" this gives "12 (0.5) :
            // Physique". Passing the three values in one arg() call keeps a "%1" inside a value
            // from being replaced in turn.
            const QString titre = QStringLiteral("%1 (%2) : %3").arg(structureDuCode(code), quotite, libelle);
            // The first assignment goes to the text fields, with its quotity as the "tag" property
            // (0.5 becomes 50). Later ones go to the combo.
            if (g == 0) {
                form_->adrAffectationTF->setText(libelle);
                if (QLineEdit* f = champ(QStringLiteral("recupAffectationTF"))) {
                    f->setText(titre);
                    f->setProperty("tag", quotiteEnTag(quotite));
                }
            } else if (!libelle.isEmpty() && recupAffectations_) {
                // The quotity travels as the item's user data, in the same hundredths as the "tag"
                // property above. Later assignments without a label are skipped.
                recupAffectations_->addItem(titre, quotiteEnTag(quotite));
            }
        }
    }
    return myPosition;
}

QVariantList UtilResponsables::chercherPosition(qlonglong noIndividu, const QDate& pourDate)
{
    // The order is relied on by positionnerInformations(): function at index 0, assignment at
    // index 1.
    return {QVariant::fromValue(recupererFonction(noIndividu, pourDate)),
            QVariant::fromValue(recupererAffectation(noIndividu, pourDate))};
}

QList<QVariantMap> UtilResponsables::recupererFonction(qlonglong noIndividu, const QDate& pourDate)
{
    return fonctionStockee(QStringLiteral("F_Lmd_Recup_Agent_Fonction"), noIndividu, pourDate);
}

QList<QVariantMap> UtilResponsables::recupererAffectation(qlonglong noIndividu, const QDate& pourDate)
{
    return fonctionStockee(QStringLiteral("F_Lmd_Recup_Agent_Affectation"), noIndividu, pourDate);
}

QList<QVariantMap> UtilResponsables::fonctionStockee(const QString& nom, qlonglong noIndividu, const QDate& pourDate)
{
    // Tested here as well, so a direct call to chercherPosition() also gives two empty lists when
    // the setting is off.
    if (!ctx_.useTirelo || ctx_.useTirelo() != QLatin1String("OUI"))
        return {};
    // myString is only a readable form of the call. The execution below uses the named arguments
    // and passes the date as a QDate, not as this text.
    myString = QStringLiteral("%1(%2,%3,%4)").arg(nom, QString::number(noIndividu), chaine(annee()),
                                                 pourDate.toString(QStringLiteral("dd/MM/yyyy")));
    return bus().executeSQLFunction(nom, {{QStringLiteral("noindividu"), noIndividu},
                                          {QStringLiteral("fannkey"), annee()},
                                          {QStringLiteral("djour"), pourDate}});
}

// ---------------------------------------------------------------------------------------------

CreationPersonne::CreationPersonne(KVADataBusOC* dataBus, Mouchard mouchard, QObject* parent)
    : QObject(parent), bus_(dataBus), mouchard_(std::move(mouchard))
{
    form_ = std::make_unique<Ui::CreationPersonne>();
    panel_ = new QDialog;
    form_->setupUi(panel_);
    panel_->setModal(false);
    civilite_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, form_->matrixIndCiviliteCadre);
    civilite_->addCell(0, 0, QStringLiteral("M."), 1);
    // Tag 2 is the one for which validerCreation() asks for a maiden name; the cell's text itself
    // is what gets stored as the civility.
    civilite_->addCell(0, 1, QStringLiteral("MME"), 2);
    civilite_->addCell(0, 2, QStringLiteral("MLLE"), 3);
    civilite_->selectCellAtRow(0, 0);
    auto* lay = new QVBoxLayout(form_->matrixIndCiviliteCadre);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(civilite_);
    connect(form_->boutonValider, &QPushButton::clicked, this, [this] { validerCreation(form_->boutonValider); });
}

// The dialog has no parent, so it is deleted here.
CreationPersonne::~CreationPersonne() { delete panel_; }

void CreationPersonne::afficherCreation(QObject*)
{
    // Only the text fields are emptied; the civility keeps its last choice from one creation to
    // the next.
    for (QLineEdit* f : {form_->tfIndNom, form_->tfIndNomJF, form_->tfIndPrenom, form_->tfIndActivite})
        f->clear();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    form_->tfIndNom->setFocus();
    form_->tfIndNom->selectAll();
}

bool CreationPersonne::refuser(QLineEdit* champ, const QString& message)
{
    // The alert comes first and the focus after it, so the user returns straight to the field to
    // correct. The result is always false.
    ui::Alert::run(QStringLiteral("ATTENTION"), message, QStringLiteral("OK"));
    champ->setFocus();
    champ->selectAll();
    return false;
}

void CreationPersonne::validerCreation(QObject*)
{
    const QAbstractButton* cell = civilite_->selectedCell();
    const bool nomDeJeuneFille = cell && ui::Matrix::tag(cell) == 2;
    // The checks stop at the first missing field, so one alert appears at a time and the panel
    // keeps what was typed.
    if (form_->tfIndNom->text().isEmpty()) {
        refuser(form_->tfIndNom, QStringLiteral("Il faut un nom !"));
        return;
    }
    if (nomDeJeuneFille && form_->tfIndNomJF->text().isEmpty()) {
        refuser(form_->tfIndNomJF, QStringLiteral("Il faut un nom de jeune fille !"));
        return;
    }
    if (form_->tfIndPrenom->text().isEmpty()) {
        refuser(form_->tfIndPrenom, QStringLiteral("Il faut un prenom !"));
        return;
    }
    const QString nom = form_->tfIndNom->text().toUpper();
    // Both ids are sent as 0, and the new persid is read from the procedure's result. Texts are
    // put in upper case before being cut, since upper-casing can lengthen them ("ß" becomes "SS").
    // The patronymic is the maiden name for "MME" and the usual name otherwise.
    const QVariantMap arguments{
        {QStringLiteral("noindividu"), 0},
        {QStringLiteral("persid"), 0},
        {QStringLiteral("insccivilite"), (cell ? cell->text() : QString()).left(4)},
        {QStringLiteral("insnomusuel"), nom.left(79)},
        {QStringLiteral("insnompatronymique"), (nomDeJeuneFille ? form_->tfIndNomJF->text().toUpper() : nom).left(79)},
        {QStringLiteral("insprenom"), form_->tfIndPrenom->text().toUpper().left(29)},
        {QStringLiteral("insindactivite"), form_->tfIndActivite->text().toUpper().left(99)},
        {QStringLiteral("insindcsituationfamille"), QStringLiteral("X")},
    };
    // On failure the panel stays open with its input, and neither the log callback nor the
    // notification runs.
    if (!bus_->executerProcedure(QStringLiteral("palstInsIndividuBve"), arguments)) {
        ui::Alert::run(QStringLiteral("PROBLEME"), QStringLiteral("L'enregistrement n'a pas ete effectue !"), QStringLiteral("OK"));
        return;
    }
    const QVariantMap resultat = bus_->myExecutedProcResult();
    if (mouchard_)
        mouchard_(resultat.value(QStringLiteral("persid")), QStringLiteral("PALST_PERSONNE"), QStringLiteral("AJOUTER"));
    // The whole result is sent as user info; its "persid" entry is what the pickers use to fetch
    // and show the new person.
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("IndividuCree"), this, resultat);
    panel_->hide();
}
