/*
 * Shows the candidates of one certificate, year and level as rows and its competences as columns,
 * and lets a user edit, date, save, validate, export and import them. After load has built the
 * widgets and initialiserConstantes has set what to show, chargerMatrices runs the numbered steps:
 * read the lists, clear, build rows and headers, reset the cells, place the results, enable the
 * controls. From then on the matrices hold the working state: tags carry identities and keys, and
 * grilleCourante turns them into the plain GrilleC2I used for checks and writing. Saving and
 * validating both go through ecrire. The flags ouverte_ and yaDuChangement decide what may be
 * edited and what closing must ask.
 */
#include "OC2IICMatrice.h"

#include "DroitC2I.h"
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "VersionsChargees.h"
#include "OC2IICDetail.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QHash>
#include <QSet>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using orm::Qualifier;
using orm::QualifierPtr;
using orm::SortOrdering;
using ui::AlertAnswer;
using namespace orvanel::c2i;

namespace {

// The table named in the audit entry that ecrire adds to its calls.
const QString kTable = QStringLiteral("VREL_INSCRIPTION_CCOMPETENCE");

// The fields the grid streams, by its own numbers.
enum Champ { Type, Candidat_, CleCompetence, Code, TypeCompetence, EtatCompetence, EtudNumero, PersId, Nom, Prenom, DateJury, DateJuryX, Etat, EtatX,
             TexteResultat, Marqueur, Version };
// Same order as Champ: a streamed row is indexed by the enum, so a field added or moved in one
// must be added or moved in the other.
const QStringList kChamps{QStringLiteral("ic2iType"), QStringLiteral("candidat"), QStringLiteral("c2ioKey"), QStringLiteral("c2ioCode"),
                          QStringLiteral("c2ioType"), QStringLiteral("ic2iccEtat"), QStringLiteral("etudNumero"), QStringLiteral("persId"),
                          QStringLiteral("ic2iNom"), QStringLiteral("ic2iPrenom"), QStringLiteral("ic2iDateJury"), QStringLiteral("ic2ixDateJury"),
                          QStringLiteral("ic2iEtat"), QStringLiteral("ic2ixEtat"), QStringLiteral("ic2iResultat"), QStringLiteral("ic2iResultatTag"),
                          QStringLiteral("ic2iVersion")};

// A null or empty value gives an empty string, so the callers can compare and join texts without
// testing first.
QString texteDe(const QVariant& v) { return foundation::isEmptyValue(v) ? QString() : v.toString(); }
const QString kConfirmation = QStringLiteral("Confirmation");
// The height handed both to the clearing of the matrices and to the sizing of their rows, so the
// two steps agree.
constexpr float kHauteur = 268;

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
// This red is also a state: marquer paints a refused cell with it and enErreur recognises the
// error by comparing the background with it. Using it as a header colour would make good cells
// read as errors.
QColor rouge() { return QColor(Qt::red); }

// True for OUI alone; whatever else the alert answers counts as a refusal.
bool demander(const QString& question)
{
    return ui::Alert::run(kConfirmation, question, QStringLiteral("OUI"), QStringLiteral("NON")) == AlertAnswer::Default;
}

// Null or unconvertible dates give an empty text. The format must stay dd/MM/yyyy, because
// modifierJuryMatrice parses the picker's text back with it.
QString texteDate(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return {};
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Null reads as 0, so a missing number and a stored 0 are the same to the callers.
int entierDe(const QVariant& v) { return foundation::isEmptyValue(v) ? 0 : v.toInt(); }

QScrollArea* enVue(HackedMatrix* m)
{
    auto* s = new QScrollArea;
    s->setWidget(m);
    // The matrix keeps its own size inside the area; resized to the viewport it would have nothing
    // to scroll.
    s->setWidgetResizable(false);
    return s;
}

} // namespace

OC2IICMatrice::OC2IICMatrice(QObject* parent) : GrilleJuryBase(parent) {}

OC2IICMatrice::~OC2IICMatrice()
{
    // The observer registered in loadNotifications captures this, so it is removed before the
    // object goes.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The view was made without a parent and the layouts have made the widgets its descendants, so
    // deleting it deletes them too.
    delete oconstView;
}

// Level 4 takes the default colour, as does any other value outside 1 to 3.
QColor OC2IICMatrice::couleurNiveau(int niveau)
{
    switch (niveau) {
    case 1: return rgb(240, 255, 95);
    case 2: return rgb(255, 155, 90);
    case 3: return rgb(170, 255, 105);
    default: return rgb(100, 150, 200);
    }
}

// The type is the level, plus 100 for a competence of type P or 200 for type T, as validerEtape2
// computes it: level 2 of type T gives 202. Untyped ones use the level's own colour, and an
// unknown value gives an invalid QColor.
QColor OC2IICMatrice::couleurEntete(int type)
{
    switch (type) {
    case 0: return fondMarron();
    case 101: return rgb(240, 255, 95);
    case 102: return rgb(255, 155, 90);
    case 103: return rgb(170, 255, 105);
    case 104: return rgb(100, 150, 200);
    case 201: return rgb(240, 205, 95);
    case 202: return rgb(255, 105, 90);
    case 203: return rgb(170, 205, 105);
    case 204: return rgb(100, 100, 200);
    default: return (type >= 1 && type <= 4) ? couleurNiveau(type) : QColor();
    }
}

// Must run before the other methods, which use these widgets without testing them. The matrices
// are created first, then declared to the base class and connected, and the grid ends empty and
// disabled until a certificate is loaded.
void OC2IICMatrice::load()
{
    oconstView = new QWidget;
    auto* haut = new QHBoxLayout;
    ouvrirButton = new QPushButton(QStringLiteral("Ouvrir"));
    fermerButton = new QPushButton(QStringLiteral("Fermer"));
    sauverButton = new QPushButton(QStringLiteral("Enregistrer"));
    toutButton = new QPushButton(QStringLiteral("Tout"));
    rienButton = new QPushButton(QStringLiteral("Rien"));
    modifierJuryPUB = new QComboBox;
    // The item's data, not its text, is what the code reads: 0 no jury, 1 odd, 2 even. The
    // database keeps even as 0, hence the conversions before juriesDeParite.
    modifierJuryPUB->addItem(QStringLiteral("Pas de jury"), 0);
    modifierJuryPUB->addItem(QStringLiteral("Jury impair"), 1);
    modifierJuryPUB->addItem(QStringLiteral("Jury pair"), 2);
    modifierDatePUB = new QComboBox;
    modifierJuryButton = new QPushButton(QStringLiteral("Jury"));
    for (QWidget* w : {static_cast<QWidget*>(ouvrirButton), static_cast<QWidget*>(fermerButton), static_cast<QWidget*>(sauverButton),
                       static_cast<QWidget*>(toutButton), static_cast<QWidget*>(rienButton), static_cast<QWidget*>(modifierJuryPUB),
                       static_cast<QWidget*>(modifierDatePUB), static_cast<QWidget*>(modifierJuryButton)})
        haut->addWidget(w);
    auto* filtres = new QHBoxLayout;
    choixResultatPUB = new QComboBox;
    choixResultatPUB->addItem(QStringLiteral("Tous"), 0);
    choixResultatPUB->addItem(QStringLiteral("Obtenu"), 1);
    choixResultatPUB->addItem(QStringLiteral("Non obtenu"), 2);
    choixPopulationPUB = new QComboBox;
    choixPopulationPUB->addItem(QStringLiteral("Tous"), 0);
    choixPopulationPUB->addItem(QStringLiteral("Internes"), 1);
    choixPopulationPUB->addItem(QStringLiteral("Externes"), 2);
    choixJuryPUB = new QComboBox;
    choixJuryPUB->addItem(QStringLiteral("Tous"), 0);
    choixJuryPUB->addItem(QStringLiteral("Jury impair"), 1);
    choixJuryPUB->addItem(QStringLiteral("Jury pair"), 2);
    choixJuryPUB->addItem(QStringLiteral("Sans jury"), 3);
    choixResultatButton = new QPushButton(QStringLiteral("Filtrer"));
    choixPopulationButton = new QPushButton(QStringLiteral("Filtrer"));
    choixJuryButton = new QPushButton(QStringLiteral("Filtrer"));
    for (QWidget* w : {static_cast<QWidget*>(choixResultatPUB), static_cast<QWidget*>(choixResultatButton), static_cast<QWidget*>(choixPopulationPUB),
                       static_cast<QWidget*>(choixPopulationButton), static_cast<QWidget*>(choixJuryPUB), static_cast<QWidget*>(choixJuryButton)})
        filtres->addWidget(w);
    erreurMessage = new QLabel;
    compteurMessage = new QLabel;

    cocheMatrix = new HackedMatrix;
    cocheMatrix->setCellKind(ui::CellKind::Button);
    ligneMatrix = new HackedMatrix;
    dateMatrix = new HackedMatrix;
    colonneMatrix = new HackedMatrix;
    choixMatrix = new HackedMatrix;
    // The row height of 17 is repeated on the matrices set side by side and the width of 60 on the
    // header and the results, so rows and columns line up across separate scroll areas.
    ligneMatrix->setCellSize({220, 17});
    colonneMatrix->setCellSize({60, 30});
    choixMatrix->setCellSize({60, 17});
    cocheMatrix->setCellSize({20, 17});
    cocheView = enVue(cocheMatrix);
    ligneView = enVue(ligneMatrix);
    dateView = enVue(dateMatrix);
    colonneView = enVue(colonneMatrix);
    choixView = enVue(choixMatrix);
    auto* grille = new QGridLayout;
    grille->addWidget(colonneView, 0, 3);
    grille->addWidget(cocheView, 1, 0);
    grille->addWidget(ligneView, 1, 1);
    grille->addWidget(dateView, 1, 2);
    grille->addWidget(choixView, 1, 3);
    auto* tout = new QVBoxLayout(oconstView);
    tout->addLayout(haut);
    tout->addLayout(filtres);
    tout->addLayout(grille, 1);
    tout->addWidget(erreurMessage);
    tout->addWidget(compteurMessage);
    declarerChamps(kChamps);
    // The first list holds the matrices that share the candidates' rows, the second the header
    // that shares the columns; choixMatrix is in both directions and is given again as the centre.
    declarerMatrices({{cocheMatrix, cocheView, 1}, {ligneMatrix, ligneView, 1}, {dateMatrix, dateView, 1}, {choixMatrix, choixView, 1}},
                     {{colonneMatrix, colonneView, 1}}, 1, {choixMatrix, choixView, 1});
    suivreDefilement();

    connect(ouvrirButton, &QPushButton::clicked, this, [this] { ouvrirMatrice(); });
    connect(fermerButton, &QPushButton::clicked, this, [this] { fermerMatrice(); });
    // The argument only selects the overload that asks for confirmation; the one without argument
    // saves at once and reports success.
    connect(sauverButton, &QPushButton::clicked, this, [this] { sauverMatrice(true); });
    connect(modifierJuryButton, &QPushButton::clicked, this, [this] { modifierJury(); });
    connect(toutButton, &QPushButton::clicked, this, [this] { selectionnerTout(true); });
    connect(rienButton, &QPushButton::clicked, this, [this] { selectionnerTout(false); });
    for (QPushButton* b : {choixResultatButton, choixPopulationButton, choixJuryButton})
        connect(b, &QPushButton::clicked, this, [this] { limiterMatrices(); });
    // The signal comes at each choice by the user, even of the same item; initialiserDatesJury
    // compares with myPosition to avoid refilling the dates.
    connect(modifierJuryPUB, &QComboBox::activated, this, [this] { initialiserDatesJury(); });
    connect(cocheMatrix, &ui::CellMatrix::action, this, [this](int r, int) { profilerSelection(r); });
    connect(ligneMatrix, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { afficherDetail(i.row()); });
    // An edited result cell is checked as soon as it is entered, so errors show before any save.
    surEdition(choixMatrix, this, [this](int r, int c) { executerCalculPourLigne(r, c); });

    // The detail panel needs the application (photos, juries); a grid run without it has none.
    if (Superviseur::superviseur()) {
        toOC2IICDetail = new OC2IICDetail(this);
        toOC2IICDetail->load();
        toOC2IICDetail->loadNotifications();
    }
    // With a key of 0 there is no certificate: the steps that read the database do nothing until
    // initialiserConstantes gives one.
    nettoyerConstantes();
    validerEtape1();
    setTVEnabled(false);
}

// To be called after load, which creates the detail panel. The observer listens to that panel
// alone, so the closing of a detail elsewhere does not touch this grid.
void OC2IICMatrice::loadNotifications()
{
    if (!toOC2IICDetail)
        return;
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byOC2IICDetailToOC2IIMatrice"), toOC2IICDetail,
                                                                [this](const foundation::Notification& n) { executerNotification(n.userInfo); });
}

// Sets the controls of a closed grid: opening, ticking and, at the final level, filtering.
// Closing, saving and the jury controls go off whatever the argument; ouvrirMatrice enables those
// an open grid needs.
void OC2IICMatrice::setTVEnabled(bool on)
{
    ouvrirButton->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(fermerButton), static_cast<QWidget*>(sauverButton), static_cast<QWidget*>(modifierJuryPUB),
                       static_cast<QWidget*>(modifierDatePUB), static_cast<QWidget*>(modifierJuryButton)})
        w->setEnabled(false);
    const bool filtres = myLevel == 4 && on;
    for (QWidget* w : {static_cast<QWidget*>(choixResultatPUB), static_cast<QWidget*>(choixPopulationPUB), static_cast<QWidget*>(choixJuryPUB),
                       static_cast<QWidget*>(choixResultatButton), static_cast<QWidget*>(choixPopulationButton), static_cast<QWidget*>(choixJuryButton)})
        w->setEnabled(filtres);
    toutButton->setEnabled(on);
    rienButton->setEnabled(on);
}

// Records which grid to show and reads nothing: chargerMatrices must follow. The filters are
// hidden below the final level, where qualifierCandidats does not consult them.
void OC2IICMatrice::initialiserConstantes(const QString& code, int cle, int annee, int niveau, int parite)
{
    myCode = code;
    myKey = cle;
    myYear = annee;
    myLevel = niveau;
    myParite = parite;
    // No picker item has the value -1, so the next initialiserDatesJury cannot take its early
    // return and refills the dates for the new certificate.
    myPosition = -1;
    for (QPushButton* b : {choixResultatButton, choixPopulationButton, choixJuryButton})
        b->setVisible(niveau == 4);
    for (QComboBox* p : {choixResultatPUB, choixPopulationPUB, choixJuryPUB})
        p->setVisible(niveau == 4);
}

void OC2IICMatrice::nettoyerConstantes()
{
    myKey = 0;
    myYear = 0;
    myLevel = 0;
    myParite = 1;
    myPosition = -1;
}

void OC2IICMatrice::executerEtape(int etape)
{
    switch (etape) {
    case 0: validerEtape0(); break;
    case 1: validerEtape1(); break;
    case 2: validerEtape2(); break;
    case 3: validerEtape3(); break;
    case 4: validerEtape4(); break;
    case 5: validerEtape5(); break;
    default: break;
    }
}

void OC2IICMatrice::viderListes()
{
    candidats_.clear();
    competences_.clear();
}

void OC2IICMatrice::chargerMatrices()
{
    // The order matters: each step relies on the one before, rows and headers on the lists read,
    // results on the rows and on reset cells.
    for (int e = 0; e < nombreDEtapes(); ++e)
        executerEtape(e);
    // A reloaded grid is a closed one: cells styled as editable in step 3, while ouverte_ was
    // still true, lose it here.
    gererAccesMatrice(false);
    ouverte_ = false;
    initialiserDatesJury();
}

// ---------------------------------------------------------------------------------------------
// Reading: the candidates, the competences and the results, each once for the whole grid

QList<orm::RecordPtr> OC2IICMatrice::juriesDeParite(int parite) const
{
    // Here parity is 1 for odd and 0 for even, unlike the pickers, where even is 2. The dates come
    // oldest first, which is the order of the date picker.
    return bus()->fetchArray(QStringLiteral("VrelC2IJury"), QStringLiteral("c2ieKey = %d and c2ijPariteJury = %d and fannKey = %d"),
                             {myKey, parite, myYear},
                             {SortOrdering::descending(QStringLiteral("c2ijPariteJury")), SortOrdering::ascending(QStringLiteral("c2ijDateJury"))});
}

// Every condition is joined by "and". The semester applies to levels 1 to 3; at the final level
// each filter adds its condition, and "Tous" (0) adds none.
QualifierPtr OC2IICMatrice::qualifierCandidats() const
{
    std::vector<QualifierPtr> et{Qualifier::parse(QStringLiteral("c2ieKey = %d and c2ireNiveau = %d and fannKey = %d"), {myKey, myLevel, myYear})};
    if (myLevel >= 1 && myLevel <= 3)
        et.push_back(Qualifier::parse(QStringLiteral("imrecSemestre = %d"), {myParite}));
    if (myLevel == 4) {
        const int resultat = choixResultatPUB->currentData().toInt();
        // Internal and external candidates have their state in different columns, so obtained
        // means either is positive and not obtained means both are 0.
        if (resultat == 1)
            et.push_back(Qualifier::parse(QStringLiteral("(ic2iEtat > 0 or ic2ixEtat > 0)")));
        else if (resultat == 2)
            et.push_back(Qualifier::parse(QStringLiteral("(ic2iEtat = 0 and ic2ixEtat = 0)")));
        const int population = choixPopulationPUB->currentData().toInt();
        if (population == 1)
            et.push_back(Qualifier::parse(QStringLiteral("ic2iType = %@"), {QStringLiteral("I")}));
        else if (population == 2)
            et.push_back(Qualifier::parse(QStringLiteral("ic2iType = %@"), {QStringLiteral("E")}));
        const int jury = choixJuryPUB->currentData().toInt();
        if (jury == 1 || jury == 2) {
            // Candidates carry a date, not a jury key, so a parity is translated into its dates:
            // two odd juries give two alternatives, each tested against the internal and the
            // external date.
            std::vector<QualifierPtr> ou;
            for (const orm::RecordPtr& j : juriesDeParite(jury == 1 ? 1 : 0)) {
                const QVariant d = j->valueForKey(QStringLiteral("c2ijDateJury"));
                ou.push_back(Qualifier::parse(QStringLiteral("ic2iDateJury = %@ or ic2ixDateJury = %@"), {d, d}));
            }
            // A parity without juries shows nobody.
            if (ou.empty())
                ou.push_back(Qualifier::parse(QStringLiteral("c2ieKey = %d"), {-1}));
            et.push_back(Qualifier::orOf(ou));
        } else if (jury == 3) {
            // Null variants are bound on purpose: without a jury means that neither date is set.
            et.push_back(Qualifier::parse(QStringLiteral("ic2iDateJury = %@ and ic2ixDateJury = %@"), {QVariant(), QVariant()}));
        }
    }
    return Qualifier::andOf(et);
}

// Rows streamed without records: a final grid reads tens of thousands of results.
QList<OC2IICMatrice::Candidat> OC2IICMatrice::lireCandidats(const QualifierPtr& q)
{
    QList<Candidat> out;
    parcourirRangees(QStringLiteral("VVrelInscritsC2I"), q, {Type, EtudNumero, PersId, Nom, Prenom, DateJury, DateJuryX, Etat, EtatX, TexteResultat, Marqueur, Version},
                     [&](const Rangee& v) {
                         Candidat c;
                         // The type decides which columns count: an external is known by persId
                         // with its own date and state columns, an internal by etudNumero. The
                         // rest of the grid then needs only the flag and the number.
                         c.externe = v[Type].toString() == QLatin1String("E");
                         c.numero = entierDe(v[c.externe ? PersId : EtudNumero]);
                         c.nom = texteDe(v[Nom]);
                         c.prenom = texteDe(v[Prenom]);
                         c.date = v[c.externe ? DateJuryX : DateJury].toDate();
                         c.etat = entierDe(v[c.externe ? EtatX : Etat]);
                         c.resultat = texteDe(v[TexteResultat]);
                         c.marqueur = entierDe(v[Marqueur]);
                         c.version = entierDe(v[Version]);
                         out << c;
                     });
    // Sorted by name then first name, ignoring case; the sort is stable, so namesakes stay in the
    // order read. This order gives the row numbers shown.
    std::stable_sort(out.begin(), out.end(), [](const Candidat& a, const Candidat& b) {
        const int n = a.nom.compare(b.nom, Qt::CaseInsensitive);
        return n != 0 ? n < 0 : a.prenom.compare(b.prenom, Qt::CaseInsensitive) < 0;
    });
    return out;
}


bool OC2IICMatrice::validerEtape0()
{
    yaDuChangement = false;
    setTVEnabled(false);
    // Without a certificate both lists are emptied, so the following steps build an empty grid.
    if (myKey == 0) {
        candidats_.clear();
        competences_.clear();
        return true;
    }
    candidats_ = lireCandidats(qualifierCandidats());
    competences_.clear();
    std::vector<QualifierPtr> et{Qualifier::parse(QStringLiteral("c2ieKey = %d and fannKey = %d"), {myKey, myYear})};
    // Levels 1 to 3 show their own competences; the final level has no such condition and takes
    // those of every level.
    if (myLevel >= 1 && myLevel <= 3)
        et.push_back(Qualifier::parse(QStringLiteral("c2ircNiveau = %d"), {myLevel}));
    // This order is the order of the columns. At the final level it also decides which duplicate
    // survives below: the one of the lowest level, since it is read first.
    const auto lignes = bus()->fetchArray(QStringLiteral("VVrelC2ICompetences"), Qualifier::andOf(et),
                                          {SortOrdering::ascending(QStringLiteral("c2ircNiveau")), SortOrdering::ascending(QStringLiteral("c2ioType")),
                                           SortOrdering::ascending(QStringLiteral("c2ioCode"))});
    QSet<QString> vues;
    for (const orm::RecordPtr& r : lignes) {
        Competence c;
        c.cle = entierDe(r->valueForKey(QStringLiteral("c2ioKey")));
        c.niveau = entierDe(r->valueForKey(QStringLiteral("c2ircNiveau")));
        c.code = r->valueForKey(QStringLiteral("c2ioCode")).toString();
        c.type = foundation::isEmptyValue(r->valueForKey(QStringLiteral("c2ioType"))) ? QString() : r->valueForKey(QStringLiteral("c2ioType")).toString();
        // At the final level a competence attached to two parts is one column.
        if (myLevel == 4) {
            // Built exactly like the header text in validerEtape2. placerResultats looks columns
            // up by that text to find again the keys of the duplicates dropped here.
            const QString nom = c.code + QLatin1Char('\n') + c.type;
            if (vues.contains(nom))
                continue;
            vues.insert(nom);
        }
        competences_ << c;
    }
    return true;
}

// Later steps expect one row and one column to remain after this: they add one fewer than they
// need. That leftover row is why so many methods test candidats_ before walking the rows.
void OC2IICMatrice::validerEtape1() { nettoyerMatrices(kHauteur); }

void OC2IICMatrice::ecrireLigne(int r, const Candidat& c)
{
    auto coche = cocheMatrix->cellAt(r, 0);
    // The tag of the tick cell (1 external, 0 internal) and the tag of the label (the number)
    // together identify the row. The number alone would not do, since a student number and a
    // persId come from different series.
    coche.setTag(c.externe ? 1 : 0);
    // Unticked before colorerLigne, which reads the state to choose the background.
    coche.setState(0);
    auto label = ligneMatrix->cellAt(r, 0);
    // Gives for instance "3 - 1204 - NOM Prenom" for the third row. Name and first name go in one
    // call, so a "%1" inside a name is not taken for a placeholder.
    label.setText(QStringLiteral("%1 - %2 - %3 %4").arg(r + 1).arg(c.numero).arg(c.nom, c.prenom));
    label.setTag(c.numero);
    auto date = dateMatrix->cellAt(r, 0);
    date.setText(c.date.isValid() ? c.date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    date.setTag(0);
    colorerLigne(r);
}

// Recomputes the look from the cells alone, so it can be called after any change of tick. A tick
// wins over the external red on the label, while the date cell stays red: a ticked external at
// level 4 has a blue label with black text and a red date.
void OC2IICMatrice::colorerLigne(int r)
{
    const bool externe = cocheMatrix->cellAt(r, 0).tag() == 1;
    const bool coche = cocheMatrix->cellAt(r, 0).state() == 1;
    const QColor fond = coche ? couleurNiveau(myLevel) : (externe ? rouge() : QColor(Qt::white));
    const QColor texte = externe && !coche ? QColor(Qt::white) : QColor(Qt::black);
    static const QFont f = police(10);
    ligneMatrix->cellAt(r, 0).setAppearance(f, fond, texte, false, false);
    dateMatrix->cellAt(r, 0).setAppearance(f, externe ? rouge() : QColor(Qt::white), externe ? QColor(Qt::white) : QColor(Qt::black), false, false);
}

void OC2IICMatrice::validerEtape2()
{
    // One row is already there: three candidates need two more.
    if (!candidats_.isEmpty())
        ajouterLignes(int(candidats_.size()) - 1);
    for (int i = 0; i < candidats_.size(); ++i)
        ecrireLigne(i, candidats_[i]);
    dimensionnerLignes(kHauteur);

    // myStarter is the index of the first competence column: 1 at the final level, where column 0
    // holds the overall result, 0 elsewhere. Competence i is therefore in column i + myStarter,
    // and the methods working on competences start from it.
    myStarter = 0;
    if (myLevel == 4 && !competences_.isEmpty()) {
        myStarter = 1;
        auto h = colonneMatrix->cellAt(0, 0);
        h.setAppearance(police(8), couleurNiveau(4), Qt::black, false, true);
        h.setText(QStringLiteral("Resultat"));
        // This tag is not a competence key; placerResultats and grilleCourante start at myStarter
        // and so do not take it for one.
        h.setTag(4);
    }
    for (int i = 0; i < competences_.size(); ++i) {
        const int c = i + myStarter;
        // Column 0 exists already. At the final level the first competence is in column 1, so it
        // does add one.
        if (c > 0)
            ajouterColonne();
        const Competence& k = competences_[i];
        const int type = k.niveau + (k.type == QLatin1String("P") ? 100 : k.type == QLatin1String("T") ? 200 : 0);
        auto h = colonneMatrix->cellAt(0, c);
        h.setAppearance(police(8), couleurEntete(type), Qt::black, false, true);
        h.setText(k.code + QLatin1Char('\n') + k.type);
        // The key in the header's tag is how a result finds its column.
        h.setTag(k.cle);
    }
    alignerColonnes();
    dimensionnerEntete();
}

// Prepares one row to be filled again. The tags must return to 0, because placerResultats treats a
// positive tag as a cell already filled and might keep the old value.
void OC2IICMatrice::viderCellulesLigne(int r)
{
    for (int c = 0; c < choixMatrix->numberOfColumns(); ++c) {
        auto x = choixMatrix->cellAt(r, c);
        x.setText({});
        x.setTag(0);
        if (c < myStarter)
            x.setAppearance(police(10), couleurNiveau(4), Qt::black, false, false);
        else
            marquer(r, c, 0);
    }
}

void OC2IICMatrice::validerEtape3()
{
    // Column by column: the cells of a column share one look.
    ui::CellMatrixModel* m = choixMatrix->matrixModel();
    const QFont f = police(10);
    const bool ouverte = ouverte_;
    // Resets text, tag and style a column at a time rather than cell by cell. It must come before
    // the results are placed, since a tag left from an earlier reading would count as a stored
    // result.
    for (int c = 0; c < m->columns(); ++c) {
        const bool resultat = c < myStarter;
        m->resetColumn(c, QString(), 0, [&](ui::CellStyle& st) {
            st.font = f;
            st.background = resultat ? couleurNiveau(4) : fondMarron();
            st.textColor = Qt::black;
            st.editable = ouverte && !resultat;
            st.wraps = false;
        });
    }
    dimensionnerCentre();
}

// The results streamed straight into their cells, no list made.
void OC2IICMatrice::placerResultats(const QualifierPtr& q, int seulementLigne)
{
    // Columns by key; at the final level also by code and type, for the same competence stored
    // under another key (another year's part): the certificate's competences, read once, give the
    // keys, so no result row carries its code.
    QHash<int, int> parCle;
    QHash<QString, int> parCode;
    for (int c = myStarter; c < colonneMatrix->numberOfColumns(); ++c) {
        const auto h = colonneMatrix->cellAt(0, c);
        parCle.insert(h.tag(), c);
        parCode.insert(h.text(), c);
    }
    const bool finale = myLevel == 4;
    if (finale) {
        const QString entite = QStringLiteral("VrelC2ICompetence");
        const orm::Entity& e = bus()->dataBusModel().entityOrThrow(entite);
        const int cle = e.attributeIndex(QStringLiteral("c2ioKey")), code = e.attributeIndex(QStringLiteral("c2ioCode")),
                  type = e.attributeIndex(QStringLiteral("c2ioType"));
        // No year in this condition: the keys wanted are precisely those of the same competence in
        // other years.
        bus()->parcourirEntityName(
            entite, Qualifier::parse(QStringLiteral("c2ieKey = %d"), {myKey}),
            [&](const QVariant* v) {
                const int c = parCode.value(texteDe(v[code]) + QLatin1Char('\n') + texteDe(v[type]), -1);
                // The keys of the displayed columns are kept as they are; others are added beside
                // them. If column 2 is key 12 with a given code and type, and key 40 has the same
                // pair, results stored under 40 also land in column 2.
                if (c >= 0 && !parCle.contains(entierDe(v[cle])))
                    parCle.insert(entierDe(v[cle]), c);
            },
            {QStringLiteral("c2ioKey"), QStringLiteral("c2ioCode"), QStringLiteral("c2ioType")});
    }
    QList<QColor> fonds;
    // Starts at column 0 and not at myStarter, so that the list is indexed by the column number
    // itself.
    for (int c = 0; c < colonneMatrix->numberOfColumns(); ++c)
        fonds << colonneMatrix->cellAt(0, c).background();
    static const QString oui = QStringLiteral("O"), non = QStringLiteral("N");
    static const QFont f = police(10);
    QHash<QPair<int, int>, int> lignes;
    // A negative row means the whole grid. With one row given, the map holds that row alone and
    // results of other candidates find no place.
    for (int r = 0; r < ligneMatrix->numberOfRows(); ++r)
        if (seulementLigne < 0 || r == seulementLigne)
            lignes.insert({cocheMatrix->cellAt(r, 0).tag(), ligneMatrix->cellAt(r, 0).tag()}, r);
    const QList<int> lus{Type, Candidat_, CleCompetence, EtatCompetence};
    parcourirRangees(QStringLiteral("VVrelInscritsCcompetence"), q, lus, [&](const Rangee& v) {
        Resultat x;
        x.externe = v[Type].toString() == QLatin1String("E");
        x.numero = entier(v[Candidat_]);
        x.cle = entier(v[CleCompetence]);
        x.acquis = entierDe(v[EtatCompetence]) > 0;
        const int c = parCle.value(x.cle, -1);
        // Results are not read with the candidate filters, nor by level, so some belong to no
        // displayed row or column; they get -1 and are skipped.
        const int r = lignes.value({x.externe ? 1 : 0, x.numero}, -1);
        if (c < 0 || r < 0)
            return;
        auto cel = choixMatrix->cellAt(r, c);
        // Two records for one cell (the same competence stored in another year's part): an
        // acquired one is kept rather than the last read.
        if (cel.tag() > 0 && (cel.text() == QLatin1String("O") || !x.acquis))
            return;
        cel.setText(x.acquis ? oui : non);
        // The key of the record read, which may differ from the header's when the result came from
        // another year's competence. grilleCourante passes it on with the cell.
        cel.setTag(x.cle);
        // O and N both take the column's colour: the colour tells that a result exists, and brown
        // that none does.
        cel.setAppearance(f, fonds[c], Qt::black, ouverte_, false);
    });
}

void OC2IICMatrice::validerEtape4()
{
    if (candidats_.isEmpty() || myKey == 0)
        return;
    compteurMessage->setText(QStringLiteral("CONSTRUCT"));
    // Repainted at once, because the reading that follows does not return to the event loop.
    compteurMessage->repaint();
    std::vector<QualifierPtr> et{Qualifier::parse(QStringLiteral("c2ieKey = %d and fannKey = %d"), {myKey, myYear})};
    placerResultats(Qualifier::andOf(et));
    if (myLevel == 4 && myStarter == 1) {
        // Rows are found by identity and not by position: after rafraichirDonneesCentrales the
        // list has been read again and may no longer match the order of the rows on screen.
        QHash<QPair<int, int>, int> lignes;
        for (int r = 0; r < ligneMatrix->numberOfRows(); ++r)
            lignes.insert({cocheMatrix->cellAt(r, 0).tag(), ligneMatrix->cellAt(r, 0).tag()}, r);
        for (int i = 0; i < candidats_.size(); ++i) {
            const int r = lignes.value({candidats_[i].externe ? 1 : 0, candidats_[i].numero}, -1);
            if (r < 0)
                continue;
            auto cel = choixMatrix->cellAt(r, 0);
            cel.setText(candidats_[i].resultat);
            // The marker goes into the tag: executerCalculPourLigne recalculates the overall
            // result only where it is 0.
            cel.setTag(candidats_[i].marqueur);
        }
    }
}

void OC2IICMatrice::validerEtape5()
{
    const bool plein = !candidats_.isEmpty() && !competences_.isEmpty();
    setTVEnabled(plein);
    // A filter that matches nobody leaves an empty grid; the filters stay usable so that the user
    // can widen them, although setTVEnabled has just turned them off.
    if (!plein && myLevel == 4)
        for (QWidget* w : {static_cast<QWidget*>(choixResultatPUB), static_cast<QWidget*>(choixPopulationPUB), static_cast<QWidget*>(choixJuryPUB),
                           static_cast<QWidget*>(choixResultatButton), static_cast<QWidget*>(choixPopulationButton), static_cast<QWidget*>(choixJuryButton)})
            w->setEnabled(true);
    positionnerMatrices();
}

// The date cells are the database's again with the others: a date dropped with the changes must
// not stay to be stored by the next validation.
void OC2IICMatrice::rafraichirDonneesCentrales()
{
    // Rows and headers are not rebuilt: the list is read again and the cells are refilled in
    // place, reset first and results after. Ticks are kept.
    candidats_ = lireCandidats(qualifierCandidats());
    validerEtape3();
    validerEtape4();
    if (!candidats_.isEmpty()) {
        QHash<QPair<int, int>, QString> dates;
        for (const Candidat& c : candidats_)
            dates.insert({c.externe ? 1 : 0, c.numero}, c.date.isValid() ? c.date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        // A row whose candidate is no longer in the list read gets an empty date.
        for (int r = 0; r < dateMatrix->numberOfRows(); ++r)
            dateMatrix->cellAt(r, 0).setText(dates.value({cocheMatrix->cellAt(r, 0).tag(), ligneMatrix->cellAt(r, 0).tag()}));
    }
    gererAccesMatrice(ouverte_);
}

// ---------------------------------------------------------------------------------------------
// Cells

void OC2IICMatrice::marquer(int r, int c, int etat)
{
    // The state is 0 for empty (brown), 1 for a value (the column's colour) and 2 for an error
    // (red). The result column stays read-only even in an open grid.
    auto cel = choixMatrix->cellAt(r, c);
    const QColor fond = etat == 2 ? rouge() : etat == 1 ? colonneMatrix->cellAt(0, c).background() : fondMarron();
    static const QFont f = police(10);
    cel.setAppearance(f, fond, Qt::black, ouverte_ && c >= myStarter, false);
}

bool OC2IICMatrice::enErreur(int r, int c) const { return choixMatrix->cellAt(r, c).background() == rouge(); }

void OC2IICMatrice::gererAccesMatrice(bool on)
{
    // Set first, because marquer and placerResultats read it for the cells they style later.
    ouverte_ = on;
    static const QFont f = police(10);
    // The background is left alone, so filled cells keep their colour while access changes;
    // starting at myStarter leaves the result column out.
    for (int c = myStarter; c < choixMatrix->numberOfColumns(); ++c)
        choixMatrix->matrixModel()->restyleColumn(c, [&](ui::CellStyle& st) {
            st.font = f;
            st.textColor = Qt::black;
            st.editable = on;
            st.wraps = false;
        });
}

// A copy of what is on screen, unsaved edits included, in the plain form the checks and the
// writing work on. Changing the copy changes nothing on screen; modifierJuryMatrice writes its
// dates back itself.
GrilleC2I OC2IICMatrice::grilleCourante() const
{
    GrilleC2I g;
    g.avecResultat = myStarter == 1;
    for (int c = myStarter; c < colonneMatrix->numberOfColumns(); ++c) {
        const auto h = colonneMatrix->cellAt(0, c);
        // The header text is the code and the type on two lines, taken apart again here.
        g.colonnes << ColonneC2I{h.tag(), GrilleJuryBase::ligneDe(h.text(), 0), GrilleJuryBase::ligneDe(h.text(), 1)};
    }
    // An empty grid still has a blank row, which must not become a candidate.
    if (candidats_.isEmpty())
        return g;
    for (int r = 0; r < ligneMatrix->numberOfRows(); ++r) {
        LigneC2I l;
        l.libelle = ligneMatrix->cellAt(r, 0).text();
        l.numero = ligneMatrix->cellAt(r, 0).tag();
        l.externe = cocheMatrix->cellAt(r, 0).tag() == 1;
        l.cochee = cocheMatrix->cellAt(r, 0).state() == 1;
        l.date = dateMatrix->cellAt(r, 0).text();
        if (myStarter == 1) {
            l.resultat = choixMatrix->cellAt(r, 0).text();
            l.marqueur = choixMatrix->cellAt(r, 0).tag();
        }
        // The cells are numbered from the first competence: column 3 of a final grid is cell 2 of
        // the line. The error flag comes from the red background.
        for (int c = myStarter; c < choixMatrix->numberOfColumns(); ++c)
            l.cellules << CelluleC2I{choixMatrix->cellAt(r, c).text(), choixMatrix->cellAt(r, c).tag(), enErreur(r, c)};
        g.lignes << l;
    }
    return g;
}

int OC2IICMatrice::nombreCoches() const
{
    int n = 0;
    if (candidats_.isEmpty())
        return 0;
    for (int r = 0; r < cocheMatrix->numberOfRows(); ++r)
        n += cocheMatrix->cellAt(r, 0).state() == 1 ? 1 : 0;
    return n;
}

void OC2IICMatrice::executerCalculPourLigne(int r, int c)
{
    static bool enCours = false;
    // The calculation writes into cells, which could bring the edit signal back here; the static
    // flag stops that, for all grids at once. An exit added further down must set it back to
    // false, or no edit would be treated any more.
    if (enCours || c < myStarter || candidats_.isEmpty())
        return;
    enCours = true;
    // Marked as changed before the value is judged, so closing asks the question even when the
    // last entry was refused.
    yaDuChangement = true;
    sauverButton->setEnabled(true);
    const GrilleC2I g = grilleCourante();
    // The grid was read after the edit, so it holds the new text. Removing myStarter turns the
    // matrix column into the cell's index in the line.
    const SaisieC2I s = saisirCellule(g, r, c - myStarter);
    switch (s.issue) {
    case IssueSaisie::Vide:
        erreurMessage->setText({});
        marquer(r, c, 0);
        break;
    case IssueSaisie::Valeur: marquer(r, c, 1); break;
    case IssueSaisie::Erreur:
        erreurMessage->setText(s.message);
        marquer(r, c, 2);
        choixMatrix->selectCell(r, c);
        break;
    }
    // The grid is read a second time because marquer has just changed the background, and with it
    // the error flag of the cell. A result whose marker is not 0 is left as it is.
    if (myStarter == 1 && choixMatrix->cellAt(r, 0).tag() == 0)
        choixMatrix->cellAt(r, 0).setText(resultatCompetences(grilleCourante().lignes.at(r)));
    enCours = false;
}

// ---------------------------------------------------------------------------------------------
// Opening, closing, rows

void OC2IICMatrice::poster(int position)
{
    // Position 0 is posted when the grid is opened or a detail is shown, 1 when either is left.
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byMatriceToConstantes"), this, {{QStringLiteral("Position"), position}});
}

void OC2IICMatrice::ouvrirMatrice()
{
    poster(0);
    yaDuChangement = false;
    ouvrirButton->setEnabled(false);
    fermerButton->setEnabled(true);
    // Nothing to save yet; the first edit or jury date enables the button.
    sauverButton->setEnabled(false);
    const bool finale = myLevel == 4;
    modifierJuryPUB->setEnabled(finale);
    modifierDatePUB->setEnabled(finale);
    modifierJuryButton->setEnabled(finale);
    // The filters reload the grid, which would drop edits in progress, so they are off while it is
    // open.
    for (QWidget* w : {static_cast<QWidget*>(choixResultatPUB), static_cast<QWidget*>(choixPopulationPUB), static_cast<QWidget*>(choixJuryPUB),
                       static_cast<QWidget*>(choixResultatButton), static_cast<QWidget*>(choixPopulationButton), static_cast<QWidget*>(choixJuryButton)})
        w->setEnabled(false);
    gererAccesMatrice(true);
}

bool OC2IICMatrice::fermerMatrice()
{
    // The closing is attempted only after OUI, and may still be given up in quitter.
    return demander(QStringLiteral("Etes-vous sur de vouloir Fermer ?")) && quitter();
}

// Answers whether the grid may be left: true when it was closed already or has just been closed,
// false when the user stays or the save failed. The caller must not go on after false.
bool OC2IICMatrice::quitter()
{
    // A candidate's detail on screen gives its candidate back as it closes.
    if (toOC2IICDetail && toOC2IICDetail->oconstPanel() && toOC2IICDetail->oconstPanel()->isVisible())
        toOC2IICDetail->oconstPanel()->close();
    if (!ouverte_)
        return true;
    if (yaDuChangement) {
        const AlertAnswer a = ui::Alert::run(kConfirmation, QStringLiteral("Voulez-vous Enregistrer les Changements avant de Fermer ?"), QStringLiteral("OUI"),
                                             QStringLiteral("NON"), QStringLiteral("Ne Plus Fermer"));
        if (a == AlertAnswer::Other)
            return false;
        // A refused or failed save keeps the grid open, so the edits can be corrected instead of
        // being lost.
        if (a == AlertAnswer::Default && !sauverMatrice())
            return false;
        // Runs after OUI and after NON: it shows what was stored in the first case and removes the
        // abandoned edits in the second.
        rafraichirDonneesCentrales();
    }
    poster(1);
    yaDuChangement = false;
    gererAccesMatrice(false);
    setTVEnabled(true);
    return true;
}

void OC2IICMatrice::limiterMatrices()
{
    // The new criteria take effect through qualifierCandidats, read again during the full reload;
    // ticks are lost with it.
    if (demander(QStringLiteral("Etes-vous sur de vouloir MODIFER les CRITERES d'affichage ?")))
        chargerMatrices();
}

void OC2IICMatrice::profilerSelection(int ligne)
{
    if (ligne >= 0 && ligne < cocheMatrix->numberOfRows())
        colorerLigne(ligne);
}

void OC2IICMatrice::selectionnerTout(bool cocher)
{
    if (!demander(cocher ? QStringLiteral("Etes-vous sur de vouloir TOUT SELECTIONNER ?") : QStringLiteral("Etes-vous sur de vouloir TOUT DESELECTIONNER ?")))
        return;
    if (candidats_.isEmpty())
        return;
    for (int r = 0; r < cocheMatrix->numberOfRows(); ++r) {
        cocheMatrix->cellAt(r, 0).setState(cocher ? 1 : 0);
        // Setting the state from code does not repaint the label, so each row is coloured here.
        profilerSelection(r);
    }
    positionnerMatrices();
}

void OC2IICMatrice::initialiserDatesJury()
{
    const int tag = modifierJuryPUB->currentData().toInt();
    // Avoids reading the juries again, and keeps the date already chosen, when the choice has not
    // changed.
    if (tag == myPosition)
        return;
    myPosition = tag;
    if (tag < 0 || tag > 2)
        return;
    // Cleared before the test on 0, so choosing no jury leaves an empty list of dates.
    modifierDatePUB->clear();
    if (tag == 0 || myKey == 0)
        return;
    for (const orm::RecordPtr& j : juriesDeParite(tag == 1 ? 1 : 0))
        modifierDatePUB->addItem(texteDate(j->valueForKey(QStringLiteral("c2ijDateJury"))));
}

void OC2IICMatrice::afficherDetail(int ligne)
{
    // Details are for a closed final grid: an open one could hold edits that the reading of the
    // row afterwards would overwrite.
    if (!toOC2IICDetail || myLevel != 4 || ouverte_ || candidats_.isEmpty() || ligne < 0 || ligne >= ligneMatrix->numberOfRows())
        return;
    // The row is remembered because executerNotification gets the candidate's number but not its
    // place in the grid.
    myCandidat = ligne;
    toOC2IICDetail->afficherDetailDuCertificat(myKey, ligneMatrix->cellAt(ligne, 0).tag(), cocheMatrix->cellAt(ligne, 0).tag());
    poster(0);
    setTVEnabled(false);
}

void OC2IICMatrice::executerNotification(const QVariantMap& info)
{
    // The controls come back before any test, so the grid does not stay locked when the row cannot
    // be read again.
    poster(1);
    setTVEnabled(true);
    const bool externe = info.value(QStringLiteral("c2ieType")).toInt() != 0;
    const int numero = info.value(QStringLiteral("c2ieCandidat")).toInt();
    const int r = myCandidat;
    if (r < 0 || r >= ligneMatrix->numberOfRows() || candidats_.isEmpty())
        return;
    // The filters are left out on purpose: a candidate whose result has just changed may no longer
    // match them, yet its row must still be refreshed.
    const QualifierPtr q = Qualifier::parse(externe ? QStringLiteral("c2ieKey = %d and c2ireNiveau = %d and fannKey = %d and persId = %d")
                                                    : QStringLiteral("c2ieKey = %d and c2ireNiveau = %d and fannKey = %d and etudNumero = %d"),
                                            {myKey, myLevel, myYear, numero});
    const QList<Candidat> un = lireCandidats(q);
    if (un.isEmpty())
        return;
    // Only this row is read again; the list of the grid keeps every candidate.
    for (Candidat& c : candidats_)
        if (c.externe == externe && c.numero == numero)
            c = un.first();
    // The order counts: the tick is removed before the colouring that reads it, and the cells are
    // emptied before the results are placed.
    cocheMatrix->cellAt(r, 0).setState(0);
    dateMatrix->cellAt(r, 0).setText(un.first().date.isValid() ? un.first().date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    colorerLigne(r);
    viderCellulesLigne(r);
    // The query names one candidate and the row index limits the placing to its row; the other
    // rows keep what they show.
    placerResultats(Qualifier::parse(externe ? QStringLiteral("ic2iType = 'E' and persId = %d and c2ieKey = %d and fannKey = %d")
                                                           : QStringLiteral("ic2iType = 'I' and etudNumero = %d and c2ieKey = %d and fannKey = %d"),
                                                   {numero, myKey, myYear}),
                    r);
    if (myStarter == 1) {
        choixMatrix->cellAt(r, 0).setText(un.first().resultat);
        choixMatrix->cellAt(r, 0).setTag(un.first().marqueur);
    }
}

// ---------------------------------------------------------------------------------------------
// Jury dates, checks, saving and validating

void OC2IICMatrice::modifierJury()
{
    const int tag = modifierJuryPUB->currentData().toInt();
    // A date is required for an odd or even jury. Choosing no jury passes without one.
    if (tag == 1 && modifierDatePUB->currentText().isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Date jury impaire INCONNUE !"), QStringLiteral("OK"));
        return;
    }
    if (tag == 2 && modifierDatePUB->currentText().isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Date jury paire INCONNUE !"), QStringLiteral("OK"));
        return;
    }
    const int n = nombreCoches();
    if (n == 0) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'Etudiant de selectionne !"), QStringLiteral("OK"));
        return;
    }
    if (demander(QStringLiteral("Etes-vous sur de vouloir MODIFIER la date de jury des LIGNES SELECTIONNEES : %1 ?").arg(n)))
        modifierJuryMatrice();
}

bool OC2IICMatrice::modifierJuryMatrice()
{
    erreurMessage->setText({});
    const int tag = modifierJuryPUB->currentData().toInt();
    // Without a chosen date this is an invalid QDate, passed on as such with the jury choice.
    const QDate date = QDate::fromString(modifierDatePUB->currentText(), QStringLiteral("dd/MM/yyyy"));
    // A working copy: the refusal is decided on it before a date is changed on screen.
    GrilleC2I g = grilleCourante();
    if (const auto refus = refusDateJury(g, tag, date)) {
        erreurMessage->setText(*refus);
        return false;
    }
    if (appliquerDateJury(g, tag, date) > 0) {
        // Line i of the copy is row i of the grid, so the dates can be put back by index. They are
        // on screen only until the grid is saved or validated.
        for (int r = 0; r < g.lignes.size(); ++r)
            dateMatrix->cellAt(r, 0).setText(g.lignes[r].date);
        yaDuChangement = true;
        sauverButton->setEnabled(true);
    }
    return true;
}

// Takes row indexes and the action named in the audit entry. The rows are checked, turned into one
// call each, then sent together; false means nothing was stored, and the message or the refreshed
// grid tells why.
bool OC2IICMatrice::ecrire(const QList<int>& lignes, const QString& action)
{
    erreurMessage->setText({});
    const GrilleC2I g = grilleCourante();
    const auto echec = verifierGrille(g, lignes, [this](Verification v, int i, int n) {
        compteurMessage->setText(QStringLiteral("VERIF%1 %2 / %3").arg(int(v)).arg(i).arg(n));
        compteurMessage->repaint();
    });
    // One failed check stops the whole writing, the correct rows included.
    if (echec) {
        erreurMessage->setText(*echec);
        return false;
    }
    // Each candidate's record as loaded with the grid.
    QHash<QPair<bool, int>, int> versions;
    for (const Candidat& c : candidats_)
        versions.insert({c.externe, c.numero}, c.version);
    Appels appels;
    QStringList libelles;
    QSet<QPair<bool, int>> ecrits;
    for (int i = 0; i < lignes.size(); ++i) {
        compteurMessage->setText(QStringLiteral("SAVE %1 / %2").arg(i + 1).arg(lignes.size()));
        const QString chaine = chaineResultat(g, lignes[i]);
        // A line that yields no text has nothing to store: it gets neither a call nor a label.
        if (chaine.isEmpty())
            continue;
        const LigneC2I& l = g.lignes[lignes[i]];
        appels << qMakePair(QStringLiteral("pLmdUpdIc2ICompetence"),
                            QVariantMap{{QStringLiteral("c2iekey"), myKey},
                                        {QStringLiteral("ic2iccchaine"), chaine},
                                        {QStringLiteral("fannkey"), myYear},
                                        {QStringLiteral("ic2iversion"), versions.value({l.externe, l.numero})}});
        ecrits.insert({l.externe, l.numero});
        // Added in step with the calls, so label i names call i. The audit call comes last and has
        // no label.
        libelles << g.lignes[lignes[i]].libelle;
    }
    // Tested before the audit entry is added; afterwards the list would never be empty and an
    // audit entry could be sent alone.
    if (appels.isEmpty()) {
        erreurMessage->setText(QStringLiteral("Aucun resultat a enregistrer"));
        return false;
    }
    // The right is read again as the rows are written, then every row and the audit entry in one
    // transaction.
    appels << ::c2i::appelMouchard(QStringLiteral("%1-%2-%3-%4").arg(myYear).arg(myKey).arg(myLevel).arg(myParite), kTable, action);
    if (!::c2i::verifierDroitC2I())
        return false;
    if (envoyer(appels, libelles)) {
        // Each candidate written is one version further on: the grid saves on from there.
        for (Candidat& c : candidats_)
            if (ecrits.contains({c.externe, c.numero}))
                ++c.version;
        return true;
    }
    // Saved by another user since the grid loaded it: the grid shows what is stored now.
    if (refusPourVersion(bus()->myExecutedProcResult())) {
        // The user's edits are replaced by the stored values, so nothing is left to save and both
        // the flag and the button are reset. Other failures leave the edits in place.
        rafraichirDonneesCentrales();
        yaDuChangement = false;
        sauverButton->setEnabled(false);
    }
    return false;
}

// Writes every row, ticked or not, and asks nothing, which lets quitter use it after its own
// question.
bool OC2IICMatrice::sauverMatrice()
{
    QList<int> toutes;
    for (int r = 0; r < (candidats_.isEmpty() ? 0 : ligneMatrix->numberOfRows()); ++r)
        toutes << r;
    return ecrire(toutes, QStringLiteral("ENREGISTRER"));
}

void OC2IICMatrice::sauverMatrice(bool)
{
    if (!demander(QStringLiteral("Etes-vous sur de vouloir Enregistrer les Changements ?")))
        return;
    if (!sauverMatrice())
        return;
    yaDuChangement = false;
    // Read back so that the screen shows what the database holds; then the button waits for the
    // next edit.
    rafraichirDonneesCentrales();
    sauverButton->setEnabled(false);
}

void OC2IICMatrice::valider()
{
    const int n = nombreCoches();
    if (n == 0) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'Etudiant de selectionne !"), QStringLiteral("OK"));
        return;
    }
    if (demander(QStringLiteral("Etes-vous sur de vouloir VALIDER les LIGNES SELECTIONNEES : %1 ?").arg(n)))
        validerMatrice();
}

bool OC2IICMatrice::validerMatrice()
{
    // Same writing as a save but limited to the ticked rows and recorded under another action.
    QList<int> cochees;
    for (int r = 0; r < (candidats_.isEmpty() ? 0 : cocheMatrix->numberOfRows()); ++r)
        if (cocheMatrix->cellAt(r, 0).state() == 1)
            cochees << r;
    return ecrire(cochees, QStringLiteral("VALIDER"));
}

bool OC2IICMatrice::exporter()
{
    // A closed grid has no edit in progress, so the file does not carry values that were never
    // saved.
    if (ouverte_)
        return false;
    const int n = candidats_.isEmpty() ? 0 : nombreCoches();
    if (n == 0) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'Etudiant de selectionne !"), QStringLiteral("OK"));
        return false;
    }
    if (!demander(QStringLiteral("Etes-vous sur de vouloir EXPORTER les LIGNES SELECTIONNEES : %1 ?").arg(n)))
        return false;
    // The exporter reads the matrices themselves, ticks included, so they are handed over at each
    // export with the current year.
    toOC2IICExportation.cocheMatrix = cocheMatrix;
    toOC2IICExportation.ligneMatrix = ligneMatrix;
    toOC2IICExportation.colonneMatrix = colonneMatrix;
    toOC2IICExportation.choixMatrix = choixMatrix;
    toOC2IICExportation.myYear = myYear;
    return !toOC2IICExportation.exporterMatricesDe(myCode, myLevel, myParite).isEmpty();
}

bool OC2IICMatrice::importer()
{
    // The question comes last: it is not asked when the grid is open or no certificate is set.
    if (ouverte_ || myKey == 0 || !demander(QStringLiteral("Etes-vous sur de vouloir IMPORTER un fichier <csv> ?")))
        return false;
    if (!toOC2IICImportation.importerDonneesDe(myKey, myCode, myYear, myLevel, myParite))
        return false;
    // The rows went straight to the database, so the grid is rebuilt from it. When nothing was
    // stored the method has returned already and the grid is untouched.
    chargerMatrices();
    return true;
}

bool OC2IICMatrice::importerFichierQcm()
{
    if (ouverte_ || myKey == 0 || !demander(QStringLiteral("Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?")))
        return false;
    if (!toOC2IICImportation.importerDonneesQcmDe(myKey, myCode, myYear, myLevel, myParite))
        return false;
    // A full reload and not a refresh, since an import may change which candidates the filters let
    // through.
    chargerMatrices();
    return true;
}

bool OC2IICMatrice::importerFichierIntermediaire()
{
    if (ouverte_ || myKey == 0 || !demander(QStringLiteral("Etes-vous sur de vouloir IMPORTER un fichier INTERMEDIAIRE <csv> ?")))
        return false;
    if (!toOC2IICImportation.importerDonneesIntermediairesDe(myKey, myCode, myYear, myLevel, myParite))
        return false;
    // Reached only when the import stored rows, as for the other two files.
    chargerMatrices();
    return true;
}
