#include "OEditionServices.h"

#include "ControlHelpers.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "UtilResponsables.h"
#include "access/Qualifier.h"
#include "access/SortOrdering.h"
#include "documents/ReportRenderer.h"
#include "documents/ResourceLookup.h"
#include "documents/RowSource.h"
#include "documents/Spreadsheet.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/Workspace.h"
#include "ui_OEditionServices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <list>
#include <tuple>
#include <vector>

using foundation::Decimal;
using orm::Qualifier;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {

Superviseur* app() { return Superviseur::superviseur(); }
QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }
QString texte(const RecordPtr& r, const char* cle) { return r ? chaine(r->valueForKeyPath(QLatin1String(cle))) : QString(); }
qlonglong entier(const RecordPtr& r, const char* cle) { return r ? r->valueForKey(QLatin1String(cle)).toLongLong() : 0; }

Decimal decimalDe(double heures)
{
    // Sums of hours come back as doubles with at most two decimals: read them as hundredths
    // rather than through their text, the lines being read by the ten thousand.
    const double centiemes = heures * 100.0;
    const double arrondi = std::round(centiemes);
    if (std::abs(centiemes - arrondi) < 1e-6 && std::abs(arrondi) < 1e15)
        return Decimal::fromDigits(qlonglong(arrondi), 2);
    return Decimal::fromVariant(heures).value_or(Decimal());
}
Decimal decimal(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return decimalDe(v.toDouble());
    if (foundation::isEmptyValue(v))
        return {};
    return Decimal::fromVariant(v).value_or(Decimal());
}
std::optional<Decimal> decimalOuRien(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return std::nullopt;
    return Decimal::fromVariant(v);
}
// A typed or stored number as the procedures and sheets take it: "12,5" and "12.5" alike.
std::optional<Decimal> decimalDuTexte(const QString& t)
{
    const QString s = t.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    return Decimal::parse(s);
}

const QString tout = QStringLiteral("TOUT ---> TOUT");
const QString incomplet = QStringLiteral(" ---> Dossier incomplet...");

QStringList itemsCategorie()
{
    return {tout,
            QStringLiteral("PEU ---> Enseignant Etablissement"),
            QStringLiteral("PNE ---> Non Enseignant Etablissement"),
            QStringLiteral("PEA ---> Enseignant Autre Etablissement"),
            QStringLiteral("EXT ---> Intervenant Exterieur"),
            QStringLiteral("E3C ---> Etudiant 3eme Cycle"),
            QStringLiteral("IUT ---> Enseignant IUT"),
            incomplet};
}

QStringList listeFichiers;

const char* enTeteP = "Nom\tPrenom\tCategorie\tPosition\tComposante\tCM (P)\tTD (P)\tTP (P)\tAutre (P)\thETD (P)";
const char* enTeteR = "\tCM (R)\tTD (R)\tTP (R)\tAutre (R)\thETD (R)";
const char* enTete2 = "Nom\tPrenom\tCategorie\tPosition\tComposante\tObligation\tDecharge\tCM (P-COMP)\tTD (P-COMP)\tTP (P-COMP)\t"
                      "Autre (P-COMP)\thETD (P-COMP)\tCM (P-Autres)\tTD (P-Autres)\tTP (P-Autres)\tAutre (P-Autres)\thETD (P-Autres)";
const char* enTete2R = "\tCM (R-COMP)\tTD (R-COMP)\tTP (R-COMP)\tAutre (R-COMP)\thETD (R-COMP)\tCM (R-Autres)\tTD (R-Autres)\t"
                       "TP (R-Autres)\tAutre (R-Autres)\thETD (R-Autres)";

} // namespace

void FichiersTemporaires::retenir(const QString& path)
{
    static bool branche = false;
    if (!branche && QCoreApplication::instance()) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { supprimerTout(); });
        branche = true;
    }
    listeFichiers << path;
}

void FichiersTemporaires::supprimerTout()
{
    for (const QString& p : std::as_const(listeFichiers))
        QFile::remove(p);
    listeFichiers.clear();
}

QStringList FichiersTemporaires::retenus() { return listeFichiers; }

void OEditionServices::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OEditionServices"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OEditionServices>(g); });
}

OEditionServices::OEditionServices(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OEditionServices>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    gelant_ = new PanneauGelant(panel_, this);

    attente_ = new QDialog(panel_);
    attente_->setObjectName(QStringLiteral("attentePanel"));
    attente_->setWindowTitle(QStringLiteral("Services d'enseignement"));
    auto* l = new QVBoxLayout(attente_);
    l->addWidget(new QLabel(QStringLiteral("Le chargement des services de l'année peut prendre plusieurs minutes."), attente_));
    auto* boutons = new QHBoxLayout;
    auto* continuer = new QPushButton(QStringLiteral("Continuer"), attente_);
    continuer->setObjectName(QStringLiteral("continuerButton"));
    auto* abandonner = new QPushButton(QStringLiteral("Abandonner"), attente_);
    abandonner->setObjectName(QStringLiteral("abandonnerButton"));
    boutons->addWidget(abandonner);
    boutons->addWidget(continuer);
    l->addLayout(boutons);
    connect(continuer, &QPushButton::clicked, this, [this] { continuerAfficher(); });
    connect(abandonner, &QPushButton::clicked, this, [this] { abandonnerAfficher(); });

    exportation_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstTExportationCadre);
    exportation_->addCell(0, 0, QStringLiteral("Composantes (P)"), 11);
    exportation_->addCell(0, 1, QStringLiteral("Composantes (P+R)"), 12);
    exportation_->addCell(1, 0, QStringLiteral("Composante / Autres (P)"), 21);
    exportation_->addCell(1, 1, QStringLiteral("Composante / Autres (P+R)"), 22);
    exportation_->selectCellAtRow(0, 0);
    auto* cadre = new QVBoxLayout(ui_->oconstTExportationCadre);
    cadre->setContentsMargins(0, 0, 0, 0);
    cadre->addWidget(exportation_);

    connect(ui_->filtrerButton, &QPushButton::clicked, this, [this] { limiterIntervenants(); });
    connect(ui_->oconstTNom, &QLineEdit::returnPressed, this, [this] { limiterIntervenants(); });
    connect(ui_->imprimerPrevisionnelButton, &QPushButton::clicked, this, [this] { imprimer(1); });
    connect(ui_->imprimerDefinitifButton, &QPushButton::clicked, this, [this] { imprimer(2); });
    connect(ui_->exporterButton, &QPushButton::clicked, this, [this] { exporter(); });

    using ui::TableColumn;
    const auto heures = ui::formats::decimal(2);
    ui_->intervenantTBV->setColumns({{QStringLiteral("dossierAJourTag"), QStringLiteral("")},
                                     {QStringLiteral("nomUsuel"), QStringLiteral("Nom")},
                                     {QStringLiteral("prenom"), QStringLiteral("Prénom")},
                                     {QStringLiteral("categorie"), QStringLiteral("Catégorie")},
                                     {QStringLiteral("composante"), QStringLiteral("Composante")}});
    const QList<TableColumn> sommes = {{QStringLiteral("cmSomme"), QStringLiteral("CM"), heures},
                                       {QStringLiteral("tdSomme"), QStringLiteral("TD"), heures},
                                       {QStringLiteral("tpSomme"), QStringLiteral("TP"), heures},
                                       {QStringLiteral("xxSomme"), QStringLiteral("Autre"), heures},
                                       {QStringLiteral("totalSomme"), QStringLiteral("HTD"), heures}};
    ui_->serviceTBV->setColumns(QList<TableColumn>{{QStringLiteral("typeAction"), QStringLiteral("")},
                                                   {QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("E.C.")}}
                                + sommes);
    ui_->composanteTBV->setColumns(QList<TableColumn>{{QStringLiteral("typeAction"), QStringLiteral("")},
                                                      {QStringLiteral("toVrelConstanteBudget.lcStructure"), QStringLiteral("Composante")}}
                                   + sommes);
    ui_->detailTBV->setColumns({{QStringLiteral("mrapSemestre"), QStringLiteral("Sem.")},
                                {QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoCode"), QStringLiteral("Code")},
                                {QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireMode.mhmoCode"), QStringLiteral("Mode")},
                                {QStringLiteral("combien"), QStringLiteral("E.C.")}});
    ui_->intervenantTBV->setDisplayGroup(&intervenantEOD_);
    ui_->serviceTBV->setDisplayGroup(&serviceEOD_);
    ui_->composanteTBV->setDisplayGroup(&composanteEOD_);
    ui_->detailTBV->setDisplayGroup(&detailEOD_);
    ui_->intervenantTBV->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

OEditionServices::~OEditionServices() { delete panel_; }

int OEditionServices::annee() const { return app() ? app()->anneeReference().toInt() : 0; }

void OEditionServices::load()
{
    TVSetEnabled = true;
    if (app()) {
        picker_ = std::make_unique<UtilResponsables>(app()->contexteSaisie());
        picker_->load();
        picker_->loadNotifications();
        if (!lecteurRh_)
            lecteurRh_ = [this](qlonglong noIndividu, const QDate& date) {
                const auto f = picker_->recupererFonction(noIndividu, date);
                const auto a = picker_->recupererAffectation(noIndividu, date);
                return QStringList{f.isEmpty() ? QString() : chaine(f.first().value(QStringLiteral("Attribute0"))),
                                   a.isEmpty() ? QString() : chaine(a.first().value(QStringLiteral("Attribute0")))};
            };
        // The picker writes the person's function and assignments into the window's displays.
        picker_->setChamp(QStringLiteral("recupFonctionTF"), ui_->oconstTFonction);
        picker_->setChamp(QStringLiteral("recupAffectationTF"), ui_->oconstTAffectation);
        ui_->oconstTAffectations->setObjectName(QStringLiteral("recupAffectations"));
        picker_->attacherFormulaire(panel_);
        ui_->oconstTAffectations->setObjectName(QStringLiteral("oconstTAffectations"));
        ui_->oconstTTitre1->setText(chaine(app()->getStringValue(QStringLiteral("VREL_EDITION_SERVICES_1"))));
        ui_->oconstTTitre2->setText(chaine(app()->getStringValue(QStringLiteral("VREL_EDITION_SERVICES_2"))));
    }
    mySpecificite = QStringLiteral("(Calcul avec TD = TP pour les heures comprises dans le service statutaire) ");
    lePlusSimple = false;
    for (ui::TableView* t : {ui_->intervenantTBV, ui_->serviceTBV, ui_->composanteTBV, ui_->detailTBV})
        t->setTableViewDelegate(this);
    for (orm::DisplayGroup* g : {&intervenantEOD_, &serviceEOD_, &servicePlusEOD_, &composanteEOD_, &detailEOD_})
        g->setDelegate(this);
}

bool OEditionServices::windowShouldClose()
{
    // The application comes back with the panel (PanneauGelant), however it closes.
    return TVSetEnabled;
}

void OEditionServices::afficher()
{
    if (panel_->isVisible() || !app())
        return;
    // Persons' human-resources data are shown only to those who keep the teaching charges.
    const bool droit = app()->aDroitPourHabilitation()
        || !app()->superDataBus()
                ->fetchArray(QStringLiteral("VVrelDroitHabilitation"),
                             QStringLiteral("dlogKey = %@ and fannKey = %@ and toVrelDroitDiplome.ddipCharges = 'A'"),
                             {app()->agent(), app()->anneeReference()}, {})
                .isEmpty();
    if (!droit) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    ui_->oconstTNom->clear();
    initialiserConstantes();
    attente_->show();
    attente_->raise();
}

void OEditionServices::abandonnerAfficher() { attente_->hide(); }

void OEditionServices::continuerAfficher()
{
    attente_->raise();
    selectionnerEOD();
    attente_->hide();
    if (!gelant_->afficher())
        panel_->show();
    panel_->raise();
}

void OEditionServices::initialiserConstantes()
{
    for (QComboBox* c : {ui_->oconstTSelCategorie, ui_->oconstTSelComposante, ui_->oconstTSelDossier}) {
        c->clear();
        c->setEditable(false);
    }
    ui_->oconstTSelCategorie->addItems(itemsCategorie());
    ui_->oconstTSelComposante->addItem(tout);
    const auto budgets = lire(QStringLiteral("VrelConstanteBudget"), QStringLiteral("fannKey = %@"), {annee()});
    budgetsParStructure_.clear();
    for (const RecordPtr& b : budgets)
        budgetsParStructure_.insert(texte(b, "cStructure"), b);
    QList<RecordPtr> tries = budgets;
    orm::sortRecords(tries, {SortOrdering::ascending(QStringLiteral("lcStructure"))});
    for (const RecordPtr& b : tries)
        ui_->oconstTSelComposante->addItem(texte(b, "lcStructure") + ControlHelpers::itemSeparator() + texte(b, "cbudKey"));
    ui_->oconstTSelComposante->addItem(incomplet);
    ui_->oconstTSelDossier->addItems({tout, QStringLiteral("+ ---> A jour"), QStringLiteral("- ---> En cours")});
    for (QComboBox* c : {ui_->oconstTSelCategorie, ui_->oconstTSelComposante, ui_->oconstTSelDossier})
        c->setCurrentIndex(0);
}

QList<RecordPtr> OEditionServices::lire(const QString& entity, const QString& format, const QVariantList& args)
{
    ++lectures_[entity];
    // The views' rows are distinct already: no DISTINCT over thousands of aggregated rows.
    KVADataBusOC* bus = app()->superDataBus();
    return bus->fetchArrayWithEOC(bus->dataBusEditingContext(), entity, Qualifier::parse(format, args), {}, false);
}

// The lines of a level, planned then realised: thousands of read-only rows streamed into the
// level's own lines, as the jury grids stream theirs, without a record or a map of keys per row.
void OEditionServices::lireNiveau(Niveau& niveau, const char* prevu, const char* realise, const char* cle,
                                  const QHash<qlonglong, int>& rangs, int y)
{
    KVADataBusOC* bus = app()->superDataBus();
    niveau.lignes.clear();
    niveau.parPersonne.clear();
    static const char* const noms[NombreDeChamps] = {"persId",  "",        "mrapSemestre", "cmSomme",    "tdSomme",
                                                     "tpSomme", "xxSomme", "mhcoCodeCm",   "mhcoCodeTd", "mhcoCodeTp"};
    for (const bool estPrevu : {true, false}) {
        const QString entite = QString::fromLatin1(estPrevu ? prevu : realise);
        ++lectures_[entite];
        const orm::Entity& e = bus->dataBusModel().entityOrThrow(entite);
        (estPrevu ? niveau.prevu : niveau.realise) = &e;
        int positions[NombreDeChamps];
        QStringList lus;
        for (int k = 0; k < NombreDeChamps; ++k) {
            const QString nom = QLatin1String(k == Cle ? cle : noms[k]);
            positions[k] = e.attributeIndex(nom);
            if (positions[k] >= 0)
                lus << nom;
        }
        bus->parcourirEntityName(
            entite, Qualifier::parse(QStringLiteral("fannKey = %@"), {y}),
            [&](const QVariant* valeurs) {
                LigneService l;
                l.prevu = estPrevu;
                for (int k = 0; k < NombreDeChamps; ++k) {
                    const int i = positions[k];
                    if (i < 0 || foundation::isEmptyValue(valeurs[i])) {
                        l.nuls |= quint16(1u << k);
                        continue;
                    }
                    const QVariant& v = valeurs[i];
                    switch (k) {
                    case PersId: l.persId = v.toLongLong(); break;
                    case Cle: l.cle = v.toLongLong(); break;
                    case Semestre: l.semestre = v.toLongLong(); break;
                    case CodeCm:
                    case CodeTd:
                    case CodeTp: {
                        const QString code = v.toString();
                        qsizetype c = codes_.indexOf(code);
                        if (c < 0) {
                            codes_ << code;
                            c = codes_.size() - 1;
                        }
                        l.codes[k - CodeCm] = qint16(c);
                        break;
                    }
                    default: {
                        const QVariant d = orm::coerceToType(v, orm::AttributeType::Decimal);
                        if (d.typeId() == QMetaType::Double)
                            l.heures[k - Cm] = d.toDouble();
                        else
                            l.nuls |= quint16(1u << k);
                    }
                    }
                }
                l.rang = rangs.value(l.cle);
                niveau.lignes.push_back(std::move(l));
            },
            lus);
    }
    // By person, then in the tables' order: planned before realised, then by element (and
    // semester) or by structure, without regard to case.
    std::stable_sort(niveau.lignes.begin(), niveau.lignes.end(), [](const LigneService& a, const LigneService& b) {
        return std::tuple(a.persId, !a.prevu, a.rang, a.semestre) < std::tuple(b.persId, !b.prevu, b.rang, b.semestre);
    });
    for (qsizetype i = 0; i < qsizetype(niveau.lignes.size());) {
        const qlonglong p = niveau.lignes[size_t(i)].persId;
        qsizetype j = i;
        while (j < qsizetype(niveau.lignes.size()) && niveau.lignes[size_t(j)].persId == p)
            ++j;
        niveau.parPersonne.insert(p, {i, j - i});
        i = j;
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

void OEditionServices::selectionnerEOD()
{
    const int y = annee();
    const auto constantes = lire(QStringLiteral("VrelConstanteService"), QStringLiteral("fannKey <= %@"), {y});
    myReference = 0;
    int plusRecente = 0;
    for (const RecordPtr& c : constantes)
        if (entier(c, "fannKey") >= plusRecente) {
            plusRecente = int(entier(c, "fannKey"));
            myReference = int(entier(c, "cserKey"));
        }

    completions_.clear();
    fichesRh_.clear();
    const auto personnes = lire(QStringLiteral("VVrelServiceNiveau1"), QStringLiteral("fannKey = %@"), {y});
    QStringList enDefaut;
    for (const RecordPtr& r : personnes)
        completerPersonne(r, enDefaut);
    chargerServices(y, personnes);

    intervenantEOD_.setQualifier(Qualifier::parse(QStringLiteral("fannKey = %@"), {y}));
    intervenantEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("nomUsuel")), SortOrdering::ascending(QStringLiteral("prenom"))});
    intervenantEOD_.setObjectArray(personnes);

    // One alert per load, however many persons or lines are concerned.
    if (!enDefaut.isEmpty())
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), enDefaut.join(QLatin1Char('\n')), QStringLiteral("OK"));
    QStringList sansRapport;
    int lignesSansRapport = 0;
    for (const Niveau* niveau : {&niveau3_, &niveau4_, &niveau5_})
        for (const LigneService& l : niveau->lignes)
            if (!l.total) {
                ++lignesSansRapport;
                for (const qint16 c : l.codes) {
                    const QString code = codes_.value(c);
                    if (!services::ratioValable(ratios_.value(code)) && !sansRapport.contains(code))
                        sansRapport << code;
                }
            }
    if (lignesSansRapport > 0)
        ui::Alert::run(QStringLiteral("ATTENTION"),
                       QStringLiteral("Les codes horaires %1 n'ont pas de rapport utilisable (dénominateur nul ou absent) : "
                                      "les heures équivalent TD de %2 lignes ne sont pas calculées.")
                           .arg(sansRapport.join(QStringLiteral(", ")))
                           .arg(lignesSansRapport),
                       QStringLiteral("OK"));
    forcer_ = true;
    tableViewSelectionDidChange(ui_->intervenantTBV);
}

void OEditionServices::completerPersonne(const RecordPtr& r, QStringList& enDefaut)
{
    const bool tirelo = app()->useTirelo() == QLatin1String("OUI");
    const bool dexul = !tirelo && app()->useDexul() == QLatin1String("OUI") && !texte(r, "serAnnee").isEmpty();
    const bool structure = texte(r, "persType") == QLatin1String("STR");
    const qlonglong noIndividu = entier(r, "noIndividu");
    const QDate aujourdhui = QDate::currentDate();
    QVariantMap c;
    c[QStringLiteral("dossierAJour")] = structure ? QStringLiteral("OUI") : QStringLiteral("NON");
    c[QStringLiteral("dossierAJourTag")] = structure ? QStringLiteral("+") : QStringLiteral("-");
    c[QStringLiteral("categorie")] = QString();
    c[QStringLiteral("codeCorps")] = QString();
    c[QStringLiteral("libelleCorps")] = QString();
    c[QStringLiteral("limite")] = QVariant();
    c[QStringLiteral("codeComposante")] = QVariant();
    c[QStringLiteral("composante")] = QString();
    c[QStringLiteral("quotite")] = QVariant();
    c[QStringLiteral("quotitePlus")] = QVariant();

    QString fonction, affectation;
    if (tirelo) {
        const QStringList fiche = lecteurRh_(noIndividu, aujourdhui);
        fonction = fiche.value(0);
        affectation = fiche.value(1);
        fichesRh_.insert(noIndividu, {fonction, affectation});
    }
    if (!fonction.isEmpty()) {
        const QStringList items = fonction.split(QLatin1Char('$'));
        const bool ajour = (items[0] == QLatin1String("OUI") && items.size() > 9) || structure;
        c[QStringLiteral("dossierAJour")] = ajour ? QStringLiteral("OUI") : QStringLiteral("NON");
        c[QStringLiteral("dossierAJourTag")] = ajour ? QStringLiteral("+") : QStringLiteral("-");
        if (items.size() > 9) {
            c[QStringLiteral("categorie")] = items[8];
            c[QStringLiteral("codeCorps")] = items[3];
            c[QStringLiteral("libelleCorps")] = picker_->recupererLcCorps(items[3]);
            const auto limite = decimalDuTexte(items[9]);
            c[QStringLiteral("limite")] = limite ? limite->toVariant() : QVariant();
        } else {
            enDefaut << QStringLiteral("Le dossier de %1 %2 pose probleme !").arg(texte(r, "nomUsuel"), texte(r, "prenom"));
        }
    }
    if (dexul) {
        c[QStringLiteral("categorie")] = texte(r, "serType");
        c[QStringLiteral("libelleCorps")] = texte(r, "serSituation");
        c[QStringLiteral("limite")] = r->valueForKey(QStringLiteral("serLimite"));
    }
    if (!affectation.isEmpty()) {
        const QStringList items = affectation.split(QLatin1Char('$'));
        if (items.size() > 3) {
            const QStringList parts = items[0].split(QLatin1Char('-'));
            const auto cle = decimalDuTexte(parts.value(0));
            c[QStringLiteral("codeComposante")] = cle ? QVariant(qlonglong(cle->toDouble())) : QVariant();
            // A structure key without "-" gives no label rather than the key again.
            c[QStringLiteral("composante")] = parts.size() > 1 ? parts.value(1) : QString();
            // The human-resources application may name the structure by its code: the budget
            // structure of the year that carries it gives the key and the label.
            if (const RecordPtr b = budgetsParStructure_.value(parts.value(1))) {
                c[QStringLiteral("codeComposante")] = b->valueForKey(QStringLiteral("cbudKey"));
                c[QStringLiteral("composante")] = texte(b, "lcStructure");
            }
            const auto q = decimalDuTexte(items[3]);
            c[QStringLiteral("quotite")] = q ? q->toVariant() : QVariant();
            Decimal plus;
            for (int i = 7; i < items.size(); i += 4)
                if (const auto v = decimalDuTexte(items[i]))
                    plus = plus + *v;
            c[QStringLiteral("quotitePlus")] = plus.isNegative() || plus.isZero() ? QVariant() : plus.rounded(2).toVariant();
        }
    }
    if (dexul) {
        c[QStringLiteral("codeComposante")] = r->valueForKey(QStringLiteral("serComposante"));
        c[QStringLiteral("composante")] = texte(r, "lcStructure");
        c[QStringLiteral("quotite")] = Decimal::fromDigits(100, 2).toVariant();
    }
    completions_.insert(entier(r, "persId"), c);
    for (auto it = c.cbegin(); it != c.cend(); ++it)
        r->takeValueForKey(it.value(), it.key());
}

void OEditionServices::appliquerCompletions(const QList<RecordPtr>& rows)
{
    for (const RecordPtr& r : rows) {
        const QVariantMap c = completions_.value(entier(r, "persId"));
        for (auto it = c.cbegin(); it != c.cend(); ++it)
            r->takeValueForKey(it.value(), it.key());
    }
}

void OEditionServices::chargerServices(int y, const QList<RecordPtr>& personnes)
{
    ratios_.clear();
    codes_.clear();
    for (const RecordPtr& h : lire(QStringLiteral("VrelMaquetteHoraireCode"), QStringLiteral("mhcoCode like %@"), {QStringLiteral("*")})) {
        services::RatioHoraire ratio;
        const QVariant n = h->valueForKey(QStringLiteral("mhcoNumerateur")), d = h->valueForKey(QStringLiteral("mhcoDenominateur"));
        if (!foundation::isEmptyValue(n))
            ratio.numerateur = n.toLongLong();
        if (!foundation::isEmptyValue(d))
            ratio.denominateur = d.toLongLong();
        ratios_.insert(texte(h, "mhcoCode"), ratio);
    }
    // The elements and structures the lines name, in memory once, so that sorting and showing the
    // lines reads no row of them one by one.
    const auto elements = lire(QStringLiteral("VrelMaquetteEc"), QStringLiteral("fannKey = %@"), {y});

    // Each element's and structure's place in name order, so that the lines sort by numbers.
    const auto rangs = [](QList<std::pair<QString, qlonglong>> noms) {
        std::stable_sort(noms.begin(), noms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QHash<qlonglong, int> out;
        for (int i = 0; i < noms.size(); ++i)
            out.insert(noms[i].second, i + 1);
        return out;
    };
    QList<std::pair<QString, qlonglong>> codes, libelles;
    for (const RecordPtr& e : elements)
        codes.append({texte(e, "mecCode").toLower(), entier(e, "mecKey")});
    for (const RecordPtr& b : std::as_const(budgetsParStructure_))
        libelles.append({texte(b, "lcStructure").toLower(), entier(b, "cbudKey")});
    const QHash<qlonglong, int> rangsElements = rangs(codes);
    lireNiveau(niveau3_, "VVrelPrevisionnelNiveau3", "VVrelServiceNiveau3", "mecKey", rangsElements, y);
    lireNiveau(niveau4_, "VVrelPrevisionnelNiveau4", "VVrelServiceNiveau4", "mecKey", rangsElements, y);
    lireNiveau(niveau5_, "VVrelPrevisionnelNiveau5", "VVrelServiceNiveau5", "cbudKey", rangs(libelles), y);

    // Every line's hours with its person's context, once.
    for (const RecordPtr& p : personnes) {
        const qlonglong persId = entier(p, "persId");
        const services::ContexteAgent contexte = contexteDe(p);
        for (Niveau* niveau : {&niveau3_, &niveau4_, &niveau5_}) {
            const auto [debut, n] = niveau->parPersonne.value(persId, {0, 0});
            for (qsizetype i = debut; i < debut + n; ++i)
                niveau->lignes[size_t(i)].total = services::totalLigne(ligneHeures(niveau->lignes[size_t(i)]), contexte);
        }
    }
}

services::ContexteAgent OEditionServices::contexteDe(const RecordPtr& personne) const
{
    if (!personne || !app())
        return {};
    const QString fonction = fichesRh_.value(entier(personne, "noIndividu")).value(0);
    return services::contexteDepuisFonction(fonction, app()->univAbreviation());
}

const OEditionServices::Indices& OEditionServices::indices(const orm::Entity& e) const
{
    auto it = indices_.find(&e);
    if (it == indices_.end()) {
        Indices i;
        i.cm = e.attributeIndex(QStringLiteral("cmSomme"));
        i.td = e.attributeIndex(QStringLiteral("tdSomme"));
        i.tp = e.attributeIndex(QStringLiteral("tpSomme"));
        i.xx = e.attributeIndex(QStringLiteral("xxSomme"));
        i.codeCm = e.attributeIndex(QStringLiteral("mhcoCodeCm"));
        i.codeTd = e.attributeIndex(QStringLiteral("mhcoCodeTd"));
        i.codeTp = e.attributeIndex(QStringLiteral("mhcoCodeTp"));
        i.type = e.attributeIndex(QStringLiteral("typeAction"));
        i.persId = e.attributeIndex(QStringLiteral("persId"));
        i.mecKey = e.attributeIndex(QStringLiteral("mecKey"));
        i.cbudKey = e.attributeIndex(QStringLiteral("cbudKey"));
        i.semestre = e.attributeIndex(QStringLiteral("mrapSemestre"));
        it = indices_.insert(&e, i);
    }
    return *it;
}

// Lines are read by the thousand at each load: their values by position, not by name.
services::LigneHeures OEditionServices::ligneHeures(const RecordPtr& r) const
{
    const Indices& i = indices(r->entity());
    const auto valeur = [&r](int k) { return k < 0 ? QVariant() : r->attributeValue(k); };
    const auto ratio = [&](int k) { return ratios_.value(valeur(k).toString()); };
    services::LigneHeures l;
    l.cm = decimal(valeur(i.cm));
    l.td = decimal(valeur(i.td));
    l.tp = decimal(valeur(i.tp));
    l.xx = decimal(valeur(i.xx));
    l.ratioCm = ratio(i.codeCm);
    l.ratioTd = ratio(i.codeTd);
    l.ratioTp = ratio(i.codeTp);
    return l;
}

QString OEditionServices::typeDe(const RecordPtr& r) const
{
    const int k = indices(r->entity()).type;
    return k < 0 ? QString() : r->attributeValue(k).toString();
}

services::LigneHeures OEditionServices::ligneHeures(const LigneService& l) const
{
    services::LigneHeures h;
    h.cm = decimalDe(l.heures[0]);
    h.td = decimalDe(l.heures[1]);
    h.tp = decimalDe(l.heures[2]);
    h.xx = decimalDe(l.heures[3]);
    h.ratioCm = ratios_.value(codes_.value(l.codes[0]));
    h.ratioTd = ratios_.value(codes_.value(l.codes[1]));
    h.ratioTp = ratios_.value(codes_.value(l.codes[2]));
    return h;
}

QList<RecordPtr> OEditionServices::lignesDe(Niveau& niveau, qlonglong persId, bool telles)
{
    QList<RecordPtr> out;
    const auto [debut, n] = niveau.parPersonne.value(persId, {0, 0});
    out.reserve(n);
    orm::EditingContext* ec = app()->superDataBus()->dataBusEditingContext();
    static const QString cle = QStringLiteral("totalSomme");
    static const QVariant p = QStringLiteral("P"), d = QStringLiteral("D");
    const QVariant an = annee();
    for (qsizetype k = debut; k < debut + n; ++k) {
        LigneService& l = niveau.lignes[size_t(k)];
        if (!telles)
            l.total = services::totalLigne(ligneHeures(l), contexte_);
        const orm::Entity* e = l.prevu ? niveau.prevu : niveau.realise;
        const Indices& i = indices(*e);
        orm::Record::Values valeurs(qsizetype(e->attributes.size()), foundation::null());
        const auto poser = [&](int position, Champ c, const QVariant& v) {
            if (position >= 0 && !(l.nuls & (1u << c)))
                valeurs[position] = v;
        };
        if (const int f = e->attributeIndex(QStringLiteral("fannKey")); f >= 0)
            valeurs[f] = an;
        if (i.type >= 0)
            valeurs[i.type] = l.prevu ? p : d;
        poser(i.persId, PersId, l.persId);
        poser(i.mecKey >= 0 ? i.mecKey : i.cbudKey, Cle, l.cle);
        poser(i.semestre, Semestre, l.semestre);
        poser(i.cm, Cm, l.heures[0]);
        poser(i.td, Td, l.heures[1]);
        poser(i.tp, Tp, l.heures[2]);
        poser(i.xx, Xx, l.heures[3]);
        poser(i.codeCm, CodeCm, codes_.value(l.codes[0]));
        poser(i.codeTd, CodeTd, codes_.value(l.codes[1]));
        poser(i.codeTp, CodeTp, codes_.value(l.codes[2]));
        auto r = std::make_shared<orm::Record>(e, ec, std::move(valeurs));
        r->takeValueForKey(l.total ? l.total->toVariant() : QVariant(), cle);
        out << r;
    }
    return out;
}

int OEditionServices::calculerEqTdPour(const QList<RecordPtr>& rows, const QString& type)
{
    int sansValeur = 0;
    for (const RecordPtr& r : rows) {
        if (typeDe(r) != type)
            continue;
        const auto total = services::totalLigne(ligneHeures(r), contexte_);
        r->takeValueForKey(total ? total->toVariant() : QVariant(), QStringLiteral("totalSomme"));
        if (!total)
            ++sansValeur;
    }
    return sansValeur;
}

// ---------------------------------------------------------------------------------------------
// Filters

void OEditionServices::limiterIntervenants()
{
    const int y = annee();
    intervenantEOD_.setQualifier(nullptr);
    QStringList conditions{QStringLiteral("fannKey = %@")};
    QVariantList valeurs{y};
    const QString nom = ui_->oconstTNom->text();
    if (!nom.isEmpty()) {
        // The typed text is a prefix: its own "*" or "?" widen nothing.
        conditions << QStringLiteral("nomUsuel like %@");
        valeurs << Qualifier::escapeLikeText(nom.toUpper()) + QLatin1Char('*');
    }
    const auto filtre = [&](QComboBox* combo, const char* cle) {
        if (combo->currentIndex() > 0) {
            conditions << QStringLiteral("%1 = %@").arg(QLatin1String(cle));
            valeurs << ControlHelpers::recupererValeur(0, combo);
        }
    };
    filtre(ui_->oconstTSelCategorie, "categorie");
    filtre(ui_->oconstTSelComposante, "composante");
    filtre(ui_->oconstTSelDossier, "dossierAJourTag");
    if (conditions.size() > 1) {
        intervenantEOD_.setQualifier(Qualifier::parse(conditions.join(QStringLiteral(" and ")), valeurs));
        intervenantEOD_.updateDisplayedObjects();
    } else {
        // The persons again as the database has them, each completed as the first load did.
        const auto personnes = lire(QStringLiteral("VVrelServiceNiveau1"), QStringLiteral("fannKey = %@"), {y});
        appliquerCompletions(personnes);
        intervenantEOD_.setObjectArray(personnes);
    }
    forcer_ = true;
    tableViewSelectionDidChange(ui_->intervenantTBV);
}

// ---------------------------------------------------------------------------------------------
// Selection

RecordPtr OEditionServices::personneChoisie() const
{
    const auto sel = intervenantEOD_.selectedObjects();
    return sel.size() == 1 ? sel.first() : nullptr;
}

void OEditionServices::viderPersonne()
{
    myPrimaryKey = 0;
    ui_->oconstTFonction->clear();
    ui_->oconstTAffectation->clear();
    ui_->oconstTRealise->clear();
    ui_->oconstTPrevision->clear();
    ui_->oconstTAffectations->clear();
    totalPrevision_.reset();
    totalRealise_.reset();
}

void OEditionServices::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table == ui_->intervenantTBV) {
        if (enSelection_)
            return;
        const QList<int> rows = table->selectedRowIndexes();
        // The view may tell one change twice; a change made by the window itself always counts.
        if (!forcer_ && rows == derniereSelection_ && intervenantEOD_.count() == derniereTaille_)
            return;
        forcer_ = false;
        derniereSelection_ = rows;
        derniereTaille_ = intervenantEOD_.count();
        viderPersonne();
        const int n = intervenantEOD_.count();
        if (!rows.isEmpty() && n > 0 && rows.size() > 1) {
            detache_ = enSelection_ = true;
            intervenantEOD_.setSelectionIndexes(rows);
            detache_ = enSelection_ = false;
            serviceEOD_.setObjectArray({});
            servicePlusEOD_.setObjectArray({});
            composanteEOD_.setObjectArray({});
            detailEOD_.setObjectArray({});
            if (picker_)
                picker_->setSelection(QVariantList{0});
            return;
        }
        qlonglong persId = 0;
        if (!rows.isEmpty() && n > 0) {
            const int row = rows.first() >= n ? 0 : rows.first();
            detache_ = enSelection_ = true;
            intervenantEOD_.setSelectionIndexes({row});
            if (table->selectedRow() != row || rows.size() != 1)
                table->selectRow(row, false);
            detache_ = enSelection_ = false;
            persId = entier(intervenantEOD_.selectedObject(), "persId");
        } else {
            detache_ = enSelection_ = true;
            intervenantEOD_.clearSelection();
            detache_ = enSelection_ = false;
        }
        myPrimaryKey = persId;
        if (!lePlusSimple && picker_)
            picker_->setSelection(QVariantList{persId});
        selectionnerContexteIntervenant(persId);
        selectionnerServiceDeIntervenant(persId);
        return;
    }
    if (table == ui_->serviceTBV) {
        const int row = table->selectedRow();
        const RecordPtr l = row >= 0 && row < serviceEOD_.count() ? serviceEOD_.displayedObjects().at(row) : nullptr;
        mySecondaryKey = entier(l, "mecKey");
        myPrimaryType = texte(l, "typeAction");
        if (!lePlusSimple)
            selectionnerDetailDeIntervenant(entier(l, "persId"), mySecondaryKey, myPrimaryType);
    }
}

void OEditionServices::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    if (detache_ || group == &intervenantEOD_)
        return;
    ui::TableView* t = group == &serviceEOD_ ? ui_->serviceTBV : group == &composanteEOD_ ? ui_->composanteTBV
                     : group == &detailEOD_ ? ui_->detailTBV : nullptr;
    if (!t)
        return;
    detache_ = true;
    tableViewSelectionDidChange(t);
    detache_ = false;
}

void OEditionServices::selectionnerContexteIntervenant(qlonglong persId)
{
    myType0 = myType1 = QStringLiteral("NON");
    myType2 = myType3 = myType4 = myType5 = myType6 = myType7 = myType8 = myCorps = myStatut = QString();
    std::optional<Decimal> service, decharge;
    contexte_ = {};
    const RecordPtr r = personneChoisie();
    ui_->oconstTDexul->clear();

    QString fonction;
    if (persId > 0 && r) {
        const qlonglong noIndividu = entier(r, "noIndividu");
        if (lePlusSimple) {
            // The records read at the load, written as the picker writes them.
            fonction = fichesRh_.value(noIndividu).value(0);
            const QStringList f = fonction.split(QLatin1Char('$'));
            if (!fonction.isEmpty() && f.size() > 2)
                ui_->oconstTFonction->setText(QStringLiteral("%1 - %2").arg(f[1], f[2]));
        } else if (picker_ && texte(r, "persType") != QLatin1String("STR")) {
            const QVariantList pos = picker_->positionnerInformations(noIndividu);
            const auto f = pos.value(0).value<QList<QVariantMap>>();
            fonction = f.isEmpty() ? QString() : chaine(f.first().value(QStringLiteral("Attribute0")));
        }
    }
    const QStringList items = fonction.split(QLatin1Char('$'));
    if (persId > 0 && !fonction.isEmpty() && items.size() > 9) {
        myType0 = items[0];
        myType1 = items[1];
        myType2 = items[2];
        myCorps = items[3];
        myType3 = items[4];
        myType4 = items[5];
        myType5 = items[6];
        myType6 = items[7];
        myType7 = items[8];
        myType8 = items[9];
        contexte_ = services::contexteDepuisFonction(fonction, app()->univAbreviation());
        if (contexte_.statutaireEtablissement)
            myType1 = QStringLiteral("OUI");
        myCorps = contexte_.corps;
        if (!items[5].isEmpty())
            service = decimalDuTexte(items[5]);
        if (!items[6].isEmpty())
            decharge = decimalDuTexte(items[6]);
    }
    if (persId > 0 && r && app()->useDexul() == QLatin1String("OUI")) {
        if (texte(r, "serAnnee").isEmpty()) {
            ui_->oconstTDexul->setPlainText(QStringLiteral("Pas encore IMPORTE"));
        } else {
            QString ecarts;
            const bool tirelo = app()->useTirelo() == QLatin1String("OUI");
            if (texte(r, "categorie") != texte(r, "serType")) {
                ecarts += QStringLiteral("Categorie : %1\n").arg(texte(r, "serType"));
                myStatut = texte(r, "serType");
            }
            if (texte(r, "composante") != texte(r, "lcStructure"))
                ecarts += QStringLiteral("Composante : %1\n").arg(texte(r, "lcStructure"));
            const auto serService = decimalOuRien(r->valueForKey(QStringLiteral("serService")));
            if (service != serService) {
                ecarts += QStringLiteral("Service : %1\n").arg(services::ecrireHeures(serService));
                if (!tirelo)
                    service = serService;
            }
            const auto serDecharge = decimalOuRien(r->valueForKey(QStringLiteral("serDecharge")));
            if (decharge != serDecharge) {
                ecarts += QStringLiteral("Decharge : %1").arg(services::ecrireHeures(serDecharge));
                if (!tirelo)
                    decharge = serDecharge;
            }
            ui_->oconstTDexul->setPlainText(ecarts);
        }
    }
    if (!myType7.isEmpty())
        myStatut = myType7;
    if (myStatut.isEmpty() && myType3 == QLatin1String("CARRIERE"))
        myStatut = QStringLiteral("PEU");
    service_ = service.value_or(Decimal());
    decharge_ = decharge.value_or(Decimal());
    ui_->oconstTService->setText(service_.toString());
    ui_->oconstTDecharge->setText(decharge_.toString());
    ui_->oconstTCategorie->setText(myStatut);
}

void OEditionServices::selectionnerServiceDeIntervenant(qlonglong persId)
{
    ui_->oconstTSpecial->clear();
    detailEOD_.setObjectArray({});
    // The lines' hours with this context: the person's records may have changed since the load.
    // The fast mode of the exports takes the hours the load computed.
    const auto n3 = lignesDe(niveau3_, persId, lePlusSimple), n4 = lignesDe(niveau4_, persId, lePlusSimple),
               n5 = lignesDe(niveau5_, persId, lePlusSimple);
    // The lines are kept in the tables' order since the load.
    composanteEOD_.setObjectArray(n5);
    servicePlusEOD_.setObjectArray(n4);
    serviceEOD_.setObjectArray(n3);

    // Each total once per selection; the realised one last, whose flag the sheets read.
    yaEuCalculSpecifiquePourService = false;
    if (!lePlusSimple && persId > 0) {
        totalPrevision_ = calculerVolumePotentiel();
        if (yaEuCalculSpecifiquePourService)
            ui_->oconstTSpecial->setText(QStringLiteral("CALCUL SPECIAL"));
        totalRealise_ = calculerVolumeRealise();
        if (yaEuCalculSpecifiquePourService)
            ui_->oconstTSpecial->setText(QStringLiteral("CALCUL SPECIAL"));
    }
    ui_->oconstTPrevision->setText(persId > 0 ? QStringLiteral("%1 HTD").arg(services::ecrireHeures(totalPrevision_)) : QString());
    ui_->oconstTRealise->setText(persId > 0 ? QStringLiteral("%1 HTD").arg(services::ecrireHeures(totalRealise_)) : QString());
}

void OEditionServices::selectionnerDetailDeIntervenant(qlonglong persId, qlonglong mecKey, const QString& type)
{
    if (persId <= 0 || mecKey <= 0) {
        detailEOD_.setObjectArray({});
        return;
    }
    const QString entite = type == QLatin1String("P") ? QStringLiteral("VVrelEcPrevisionnelAp") : QStringLiteral("VVrelEcChargesApDetail");
    auto lignes = app()->superDataBus()->fetchArray(
        entite,
        QStringLiteral("(toVrelMaquetteAp.toVrelMaquetteRepartitionAp.mrapMajeur = nil or toVrelMaquetteAp.toVrelMaquetteRepartitionAp.mrapMajeur = 'O') "
                       "and fannKey = %@ and persId = %@ and toVrelMaquetteAp.toVrelMaquetteRepartitionAp.mecKey = %@"),
        {annee(), persId, mecKey}, {});
    orm::sortRecords(lignes, {SortOrdering::descending(QStringLiteral("mrapSemestre")),
                              SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoPriorite")),
                              SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireMode.mhmoPriorite"))});
    detailEOD_.setObjectArray(lignes);
}

std::optional<Decimal> OEditionServices::executerTotal(const QString& procedure)
{
    const RecordPtr r = personneChoisie();
    if (!r)
        return std::nullopt;
    ++appelsTotaux_;
    const QString composante = texte(r, "codeComposante");
    const QVariantMap avec{{QStringLiteral("persid"), r->valueForKey(QStringLiteral("persId"))},
                           {QStringLiteral("xpretype"), texte(r, "categorie")},
                           // The total counts practical work with the context the lines are counted with.
                           {QStringLiteral("ccorps"), contexte_.corps},
                           {QStringLiteral("statutaire"), contexte_.statutaireEtablissement ? QStringLiteral("O") : QStringLiteral("N")},
                           {QStringLiteral("cbudchaine"), QStringLiteral("%1$1$$").arg(composante)},
                           {QStringLiteral("service"), service_.toVariant()},
                           {QStringLiteral("decharge"), decharge_.toVariant()},
                           {QStringLiteral("limite"), r->valueForKey(QStringLiteral("limite"))},
                           {QStringLiteral("fannkey"), annee()}};
    QVariantMap resultat;
    if (!app()->superDataBus()->executeProcedure(resultat, procedure, avec))
        return std::nullopt;
    yaEuCalculSpecifiquePourService = chaine(resultat.value(QStringLiteral("special"))) == QLatin1String("O");
    return decimalOuRien(resultat.value(QStringLiteral("somme")));
}

std::optional<Decimal> OEditionServices::calculerVolumePotentiel() { return executerTotal(QStringLiteral("pLmdCalculXprevisionnelP")); }
std::optional<Decimal> OEditionServices::calculerVolumeRealise() { return executerTotal(QStringLiteral("pLmdCalculXprevisionnelR")); }

void OEditionServices::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    cell.textColor = Qt::black;
    cell.font = QFont(QStringLiteral("Helvetica"), 12);
    const auto lignes = table->displayGroup() ? table->displayGroup()->displayedObjects() : QList<RecordPtr>{};
    const RecordPtr r = row >= 0 && row < lignes.size() ? lignes.at(row) : nullptr;
    if (!r)
        return;
    if (table == ui_->composanteTBV || table == ui_->serviceTBV) {
        const QString gras = table == ui_->composanteTBV ? QStringLiteral("toVrelConstanteBudget.lcStructure") : QStringLiteral("toVrelMaquetteEc.mecCode");
        if (column.identifier == gras || column.identifier == QLatin1String("totalSomme"))
            cell.font.setBold(true);
        cell.drawsBackground = true;
        cell.backgroundColor = texte(r, "typeAction") == QLatin1String("P") ? QColor(255, 211, 196) : QColor(255, 161, 196);
    } else if (table == ui_->detailTBV) {
        if (column.identifier == QLatin1String("combien") && entier(r, "combien") > 1) {
            cell.drawsBackground = true;
            cell.backgroundColor = Qt::red;
            cell.textColor = Qt::white;
        }
        if (!foundation::isEmptyValue(r->valueForKey(QStringLiteral("mrapSemestre"))) && entier(r, "mrapSemestre") == 0)
            cell.textColor = Qt::blue;
    }
    if (table->selectedRowIndexes().contains(row)) {
        cell.drawsBackground = false;
        cell.textColor = Qt::white;
    }
}

void OEditionServices::tableViewColumnDidMove(ui::TableView* table)
{
    if (!table->displayGroup())
        return;
    orm::SortOrderings s;
    for (const QString& k : table->columnIdentifiersInDisplayOrder())
        s << SortOrdering::ascending(k);
    table->displayGroup()->setSortOrderings(s);
    table->displayGroup()->updateDisplayedObjects();
}

void OEditionServices::selectionnerPersonne(int row)
{
    // Once, whether the view tells the change or not (the same row again).
    enSelection_ = true;
    ui_->intervenantTBV->selectRow(row, false);
    enSelection_ = false;
    forcer_ = true;
    tableViewSelectionDidChange(ui_->intervenantTBV);
}

// ---------------------------------------------------------------------------------------------
// Sheets

void OEditionServices::imprimer(int tag)
{
    if (intervenantEOD_.selectedObjects().isEmpty() && ui_->intervenantTBV->selectedRowIndexes().isEmpty())
        return;
    constructReportPDF(tag);
}

QString OEditionServices::recupererFichierPourCritere(const QString& categorie)
{
    const QString plus = app()->trouverFichier(QStringLiteral("OEditionServicesPlus"), QStringLiteral("rpt"));
    if (plus != QLatin1String("OEditionServicesPlus"))
        return plus;
    yaPlus = false;
    static const QStringList internes{QStringLiteral("PEU"), QStringLiteral("PNE"), QStringLiteral("IUT"), QStringLiteral("E3C")};
    return app()->trouverFichier(internes.contains(categorie) ? QStringLiteral("OEditionServicesInternes") : QStringLiteral("OEditionServicesExternes"),
                                 QStringLiteral("rpt"));
}

bool OEditionServices::executerProcedureModifier(int tag, qlonglong persId)
{
    if (tag == 2)
        return true;
    return app()->superDataBus()->executeProcedure(QStringLiteral("pLmdUpdMprevisionnelAp"),
                                                    {{QStringLiteral("persid"), persId}, {QStringLiteral("fannkey"), annee()}});
}

QString OEditionServices::constructReportPDF(int tag)
{
    const QString leType = tag == 1 ? QStringLiteral("PREVISIONNEL") : tag == 2 ? QStringLiteral("DEFINITIF") : QString();
    const QString y = QString::number(annee());
    const QString lAnnee = app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(y).arg(annee() + 1) : y;
    const QString laDate = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    yaPlus = true;
    if (tag == 1
        && ui::Alert::run(QStringLiteral("IMPRESSION"),
                          QStringLiteral("L'impression des fiches prévisionnelles enregistre leur date d'édition.\nVoulez-vous continuer ?"),
                          QStringLiteral("OUI"), QStringLiteral("NON"))
               != ui::AlertAnswer::Default)
        return {};

    QList<int> rows = ui_->intervenantTBV->selectedRowIndexes();
    std::sort(rows.begin(), rows.end());
    struct Feuille {
        documents::ReportTemplate tpl;
        documents::RecordRows lignes;
        QVariantMap info;
    };
    std::list<Feuille> feuilles;
    const bool tirelo = app()->useTirelo() == QLatin1String("OUI");
    QList<qlonglong> imprimees;
    for (int row : rows) {
        selectionnerPersonne(row);
        const RecordPtr r = personneChoisie();
        if (!r)
            continue;
        const QString leNom = texte(r, "nomUsuel"), lePrenom = texte(r, "prenom");
        const qlonglong persId = entier(r, "persId");
        if (tirelo && texte(r, "dossierAJour") != QLatin1String("OUI")) {
            ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Le dossier de %1 %2 n'est pas a jour !").arg(leNom, lePrenom),
                           QStringLiteral("OK"));
            continue;
        }
        enSelection_ = true;
        ui_->intervenantTBV->deselectAll();
        enSelection_ = false;
        selectionnerPersonne(row);

        QString lAdresse;
        const QString modele = recupererFichierPourCritere(ui_->oconstTCategorie->text());
        QList<RecordPtr> lignes = yaPlus ? servicePlusEOD_.displayedObjects() : serviceEOD_.displayedObjects();
        if (yaPlus) {
            const auto adresses = app()->superDataBus()->fetchArray(QStringLiteral("PalstRepartPersonneAdresse"),
                                                                    QStringLiteral("persId = %@ and  tadrCode = 'FACT' and rpaValide = 'O'"), {persId}, {});
            if (!adresses.isEmpty())
                if (const RecordPtr a = adresses.first()->valueForKeyPath(QStringLiteral("toPalstAdresse")).value<RecordPtr>())
                    lAdresse = QStringLiteral("%1 %2 %3 %4").arg(texte(a, "adrAdresse1"), texte(a, "adrAdresse2"), texte(a, "codePostal"), texte(a, "ville"));
        }
        const QString garder = tag == 1 ? QStringLiteral("P") : QStringLiteral("D");
        QList<RecordPtr> gardees;
        for (const RecordPtr& l : lignes)
            if (texte(l, "typeAction") == garder)
                gardees << l;
        const std::optional<Decimal> somme = tag == 1 ? totalPrevision_ : tag == 2 ? totalRealise_ : std::optional<Decimal>(Decimal());

        QString lesAffectations;
        for (int i = 0; i < ui_->oconstTAffectations->count(); ++i) {
            const QString t = ui_->oconstTAffectations->itemText(i);
            if (t.isEmpty())
                continue;
            lesAffectations += lesAffectations.isEmpty() && i == 0 ? t : QStringLiteral("\n") + t;
        }
        QVariantMap info{{QStringLiteral("leType"), leType},
                         {QStringLiteral("lAnnee"), lAnnee},
                         {QStringLiteral("leNom"), leNom},
                         {QStringLiteral("lePrenom"), lePrenom},
                         {QStringLiteral("laFonction"), ui_->oconstTFonction->text()},
                         {QStringLiteral("lAffectation"), ui_->oconstTAffectation->text()},
                         {QStringLiteral("lesAffectations"), lesAffectations},
                         {QStringLiteral("lAdresse"), lAdresse},
                         {QStringLiteral("leService"), service_.toVariant()},
                         {QStringLiteral("laDecharge"), decharge_.toVariant()},
                         {QStringLiteral("laSomme"), somme ? somme->rounded(2).toVariant() : QVariant()},
                         {QStringLiteral("lUniversite"), chaine(app()->univLibelle())},
                         {QStringLiteral("laVille"), chaine(app()->univVille())},
                         {QStringLiteral("laDate"), laDate},
                         {QStringLiteral("leTitre1"), chaine(ui_->oconstTTitre1->text())},
                         {QStringLiteral("leTitre2"), chaine(ui_->oconstTTitre2->text())},
                         {QStringLiteral("lAnnotation"), yaEuCalculSpecifiquePourService ? mySpecificite : QString()}};
        const documents::ResourceMatch m = documents::findResource(modele, QStringLiteral("rpt"), app()->printing().resourceSettings());
        QString pourquoi;
        auto tpl = m.found() ? documents::ReportTemplate::load(m.path, &pourquoi) : std::nullopt;
        if (!tpl) {
            ui::Alert::run(QStringLiteral("ERREUR"), QStringLiteral("Le modèle d'impression %1 est introuvable.").arg(modele), QStringLiteral("OK"));
            continue;
        }
        feuilles.push_back(Feuille{*tpl, documents::RecordRows(gardees), info});
        imprimees << persId;
    }
    if (feuilles.empty())
        return {};
    QList<documents::ReportPart> parts;
    for (const Feuille& f : feuilles)
        parts << documents::ReportPart{f.tpl, f.lignes, f.info};
    const documents::ReportOutput out = documents::renderReports(parts, documents::ReportFormat::Pdf);
    if (!out.ok()) {
        ui::Alert::run(QStringLiteral("ERREUR"), QStringLiteral("L'impression des services a échoué : %1").arg(out.error), QStringLiteral("OK"));
        return {};
    }
    const QString path = app()->creerFichierTemporaire(QStringLiteral("OEditionServices"), QStringLiteral("pdf"));
    if (path.isEmpty() || !app()->printing().ecrireFichier(path, out.data))
        return {};
    FichiersTemporaires::retenir(path);
    // The document made, what its print records (the planned sheets' edition date, an audit entry
    // per person) is written in one transaction: a print that fails records nothing.
    KVADataBusOC* bus = app()->superDataBus();
    if (!bus->beginTransaction())
        return {};
    for (qlonglong persId : std::as_const(imprimees)) {
        if (!executerProcedureModifier(tag, persId)) {
            bus->rollbackTransaction();
            return {};
        }
        app()->repercuterMouchard(QString::number(persId),
                                  tag == 1 ? QStringLiteral("VREL_MAQUETTE_PREVISIONNEL_AP") : QStringLiteral("VREL_MAQUETTE_CHARGES_AP"),
                                  QStringLiteral("IMPRIMER"));
    }
    if (!bus->commitTransaction())
        return {};
    if (tag == 1)
        app()->mettreAJourLesAutresModules(QStringLiteral("VREL_MAQUETTE_PREVISIONNEL_AP"));
    ui::Workspace::openFile(path);
    return path;
}

// ---------------------------------------------------------------------------------------------
// Exports

QList<RecordPtr> OEditionServices::recupererLignesComposante(const QString& type, qlonglong cbudKey, bool memeComposante) const
{
    QList<RecordPtr> out;
    for (const RecordPtr& l : composanteEOD_.displayedObjects())
        if (texte(l, "typeAction") == type && (entier(l, "cbudKey") == cbudKey) == memeComposante)
            out << l;
    return out;
}

namespace {

// A database text as a spreadsheet cell: a tab or a line break in it would shift the columns, a
// leading "=" would run as a formula.
QString cellule(const QString& texte) { return documents::SpreadsheetText::cell(texte); }

} // namespace

QString OEditionServices::champsVides(int n) const { return QString(n, QLatin1Char('\t')); }

// The five numbers of a line, each after a TAB.
QString OEditionServices::exporterLigne(const RecordPtr& r) const
{
    QString s;
    for (const char* k : {"cmSomme", "tdSomme", "tpSomme", "xxSomme", "totalSomme"})
        s += QLatin1Char('\t') + services::ecrireHeures(decimalOuRien(r->valueForKey(QLatin1String(k))), QLatin1Char(','));
    return s;
}

void OEditionServices::exporter()
{
    if (intervenantEOD_.count() == 0)
        return;
    const int tag = exportation_->selectedCell() ? ui::Matrix::tag(exportation_->selectedCell()) : 11;
    if ((tag == 21 || tag == 22) && ui_->oconstTSelComposante->currentIndex() <= 0) {
        ui::Alert::run(QStringLiteral("EXPORTATION"),
                       QStringLiteral("Aucune ligne exportée : choisissez d'abord une composante budgétaire."), QStringLiteral("OK"));
        return;
    }
    if (ui::Alert::run(QStringLiteral("ATTENTION"),
                       QStringLiteral("EXPORTATION de %1 lignes.\nCela peut prendre plusieurs minutes.\nEtes-vous sur de vouloir continuer ?")
                           .arg(intervenantEOD_.count()),
                       QStringLiteral("OUI"), QStringLiteral("NON"))
        != ui::AlertAnswer::Default)
        return;
    lePlusSimple = true;
    const QString text = tag == 11 || tag == 12 ? construireExportation1(tag) : construireExportation2(tag);
    lePlusSimple = false;
    app()->exporterDansTableurLesElements(text);
}

QString OEditionServices::construireExportation1(int tag)
{
    QList<qlonglong> structures;
    for (int i = 1; i < ui_->oconstTSelComposante->count() - 1; ++i)
        structures << ControlHelpers::recupererValeur(1, ui_->oconstTSelComposante, i).toLongLong();
    QString text = QString::fromLatin1(enTeteP) + (tag == 12 ? QString::fromLatin1(enTeteR) : QString()) + QLatin1Char('\n');
    const int n = intervenantEOD_.count();
    for (int i = 0; i < n; ++i) {
        if (i == n - 1)
            lePlusSimple = false;
        selectionnerPersonne(i);
        const RecordPtr r = personneChoisie();
        const QString identite = QStringLiteral("%1\t%2\t%3\t%4\t").arg(cellule(texte(r, "nomUsuel")), cellule(texte(r, "prenom")),
                                                                         cellule(texte(r, "categorie")), cellule(ui_->oconstTFonction->text()));
        for (qlonglong cle : std::as_const(structures)) {
            const auto p = recupererLignesComposante(QStringLiteral("P"), cle, true);
            const auto d = tag == 12 ? recupererLignesComposante(QStringLiteral("D"), cle, true) : QList<RecordPtr>{};
            if (p.isEmpty() && d.isEmpty())
                continue;
            const RecordPtr nomme = p.isEmpty() ? d.first() : p.first();
            text += identite + cellule(texte(nomme, "toVrelConstanteBudget.lcStructure"));
            text += p.isEmpty() ? champsVides(5) : exporterLigne(p.first());
            if (tag == 12)
                text += d.isEmpty() ? champsVides(5) : exporterLigne(d.first());
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QString OEditionServices::construireExportation2(int tag)
{
    QString text = QString::fromLatin1(enTete2) + (tag == 22 ? QString::fromLatin1(enTete2R) : QString()) + QLatin1Char('\n');
    const int n = intervenantEOD_.count();
    const auto sommes = [this](const QList<RecordPtr>& lignes) {
        if (lignes.isEmpty())
            return champsVides(5);
        QList<services::LigneHeures> l;
        for (const RecordPtr& r : lignes)
            l << ligneHeures(r);
        const services::SommeHeures s = services::sommer(l, contexte_);
        QString out;
        for (const auto& v : {std::optional<Decimal>(s.cm), std::optional<Decimal>(s.td), std::optional<Decimal>(s.tp), std::optional<Decimal>(s.xx), s.total})
            out += QLatin1Char('\t') + services::ecrireHeures(v, QLatin1Char(','));
        return out;
    };
    for (int i = 0; i < n; ++i) {
        if (i == n - 1)
            lePlusSimple = false;
        selectionnerPersonne(i);
        const RecordPtr r = personneChoisie();
        const qlonglong k = entier(r, "codeComposante");
        const auto pSoi = recupererLignesComposante(QStringLiteral("P"), k, true), pAutres = recupererLignesComposante(QStringLiteral("P"), k, false);
        const auto dSoi = tag == 22 ? recupererLignesComposante(QStringLiteral("D"), k, true) : QList<RecordPtr>{};
        const auto dAutres = tag == 22 ? recupererLignesComposante(QStringLiteral("D"), k, false) : QList<RecordPtr>{};
        if (pSoi.isEmpty() && pAutres.isEmpty() && dSoi.isEmpty() && dAutres.isEmpty())
            continue;
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7").arg(cellule(texte(r, "nomUsuel")), cellule(texte(r, "prenom")), cellule(texte(r, "categorie")),
                                                                   cellule(ui_->oconstTFonction->text()), cellule(texte(r, "composante")),
                                                                   service_.toString(QLatin1Char(',')), decharge_.toString(QLatin1Char(',')));
        text += pSoi.isEmpty() ? champsVides(5) : exporterLigne(pSoi.first());
        text += sommes(pAutres);
        if (tag == 22) {
            text += dSoi.isEmpty() ? champsVides(5) : exporterLigne(dSoi.first());
            text += sommes(dAutres);
        }
        text += QLatin1Char('\n');
    }
    return text;
}
