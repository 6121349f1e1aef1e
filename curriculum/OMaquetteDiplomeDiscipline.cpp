/*
 * Two lists are described in the constructor, the disciplines of a diploma and its portal domains,
 * and the base class uses those descriptions to show and write them. Attaching takes two steps:
 * the add button opens the discipline chooser or the domain picker, and the choice comes back as a
 * notification that triggers the write. Between the two, mySecondaryKey and domaineChoisi_ carry
 * the chosen codes to the procedure arguments and the audit keys. load creates the chooser and the
 * picker, so it has to run before loadNotifications, which observes them.
 */
#include "OMaquetteDiplomeDiscipline.h"

#include "ControlHelpers.h"
#include "ControleurSaisie.h"
#include "OConstanteDisciplines.h"
#include "Superviseur.h"
#include "ui_OMaquetteDiplomeDiscipline.h"

#include <QComboBox>
#include <QGroupBox>

namespace {
const QString kDisciplinaire = QStringLiteral("VREL_FORMATION_DISCIPLINAIRE");
const QString kXml = QStringLiteral("VREL_FORMATION_XML");
} // namespace

OMaquetteDiplomeDiscipline::OMaquetteDiplomeDiscipline(QObject* parent) : OMaquetteOnglet(parent)
{
    // The scope of this tab is a diploma code, so text, which is why both list formats take it
    // with %@.
    porteeTexte = true;
    const auto gauche = Qt::AlignLeft | Qt::AlignVCenter;
    // The diploma's record key with the discipline of the operation.
    auto cleDiscipline = [this](Operation) { return QStringLiteral("%1-%2").arg(myFdipCode(), mySecondaryKey); };
    // Read when the argument is evaluated, not here: the insert, the update and the delete share
    // it and act on whatever mySecondaryKey holds at that moment.
    const auto discipline = Argument::calcule(QStringLiteral("fdsccode"), [this] { return QVariant(mySecondaryKey); });

    Liste d;
    d.prefixe = QStringLiteral("oconst");
    d.entite = QStringLiteral("VrelFormationDisciplinaire");
    d.format = QStringLiteral("fdipCode = %@");
    d.cle = QStringLiteral("fdscCode");
    d.code = QStringLiteral("fdscCode");
    d.table = kDisciplinaire;
    d.rechargementSeul = true;
    d.tri = {orm::SortOrdering::ascending(QStringLiteral("fdscCode"))};
    d.colonnes = {{QStringLiteral("fdscCode"), QStringLiteral("Discipline"), {}, gauche, 200},
                  {QStringLiteral("fdsaMajeure"), QStringLiteral("Majeure"), {}, gauche, 0}};
    d.champs = {{QStringLiteral("oconstTCode"), QStringLiteral("fdscCode"), QString()}};
    d.ajouter = Procedure{QStringLiteral("pLmdInsFdisciplinaire"), {Argument::portee(QStringLiteral("fdipcode")), discipline}};
    d.modifier = Procedure{QStringLiteral("pLmdUpdFdisciplinaire"),
                           {Argument::portee(QStringLiteral("fdipcode")), discipline,
                            Argument::combo(QStringLiteral("fdsamajeure"), QStringLiteral("oconstTType")),
                            Argument::version(QStringLiteral("fdsaversion"), QStringLiteral("fdsaVersion"))}};
    d.supprimer = Procedure{QStringLiteral("pLmdDelFdisciplinaire"), {Argument::portee(QStringLiteral("fdipcode")), discipline}};
    // "O" is the code of a major discipline, as in the items of oconstTType below, so the major
    // ones stand out in bold.
    d.enGras = [](const orm::RecordPtr& r) { return r->valueForKey(QStringLiteral("fdsaMajeure")).toString() == QLatin1String("O"); };
    d.droit = [this] { return droitSurDiplome(); };
    d.cleMouchard = cleDiscipline;
    // Writes nothing itself: the insert follows from disciplineIsSelected. The chooser does not
    // exist until load has run, hence the test.
    d.boutonAjouter = [this] {
        if (toOConstanteDisciplines_)
            toOConstanteDisciplines_->rechercher();
    };
    ajouterListe(d);

    Liste x;
    x.prefixe = QStringLiteral("orepart");
    x.entite = QStringLiteral("PalstXmlRepartitionDomaine");
    x.format = QStringLiteral("codeSise = %@");
    x.cle = QStringLiteral("domCode");
    x.nommer = [this](const orm::RecordPtr& r) {
        return QStringLiteral("%1-%2").arg(chaine(r->valueForKey(QStringLiteral("codeSise"))), chaine(r->valueForKey(QStringLiteral("domCode"))));
    };
    x.table = kXml;
    x.rechargementSeul = true;
    x.tri = {orm::SortOrdering::ascending(QStringLiteral("domCode"))};
    x.colonnes = {{QStringLiteral("domCode"), QStringLiteral("Domaine"), {}, gauche, 120},
                  {QStringLiteral("toPalstXmlDomaineFormation.domLibelle"), QStringLiteral("Libellé"), {}, gauche, 0}};
    x.messageSelection = QStringLiteral("Il n'y a rien dans la sélection !");
    // Both codes come from the selected row, so a delete does not depend on domaineChoisi_, which
    // keeps the last domain attached.
    x.supprimer = Procedure{QStringLiteral("pLmdDelFportail"),
                            {Argument::ligne(QStringLiteral("codesise"), QStringLiteral("codeSise")),
                             Argument::ligne(QStringLiteral("domcode"), QStringLiteral("domCode"))}};
    // Only a configured portal publishes domains.
    x.droit = [this] { return yaPortail_ && droitSurDiplome(); };
    // On an add the new domain may not be the selected row, so the key is built from the diploma
    // and the choice: diploma "ABC" with domain "12" gives "ABC-12". Other operations use myCode.
    x.cleMouchard = [this](Operation op) {
        return op == Operation::Ajouter ? QStringLiteral("%1-%2").arg(myFdipCode(), domaineChoisi_) : myCode;
    };
    x.boutonAjouter = [this] {
        if (toUtilDomaines_)
            toUtilDomaines_->chercher(bouton(Domaines, Operation::Ajouter));
    };
    ajouterListe(x);
    // Kept apart from x, which has no ajouter procedure: attacherDomaine runs this one itself. The
    // diploma code of the scope goes in as codesise.
    attacherDomaine_ = Procedure{QStringLiteral("pLmdInsFportail"),
                                 {Argument::portee(QStringLiteral("codesise")),
                                  Argument::calcule(QStringLiteral("domcode"), [this] { return QVariant(domaineChoisi_); })}};

    Combo type;
    type.outlet = QStringLiteral("oconstTType");
    type.items = {QStringLiteral("O ---> Majeure"), QStringLiteral("N ---> Mineure")};
    type.selectionnePremier = true;
    ajouterCombo(type);
}

// The observers' lambdas capture this, so they must be gone before the object is, or a later
// choice would call into a destroyed tab.
OMaquetteDiplomeDiscipline::~OMaquetteDiplomeDiscipline() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OMaquetteDiplomeDiscipline::creerVue()
{
    auto* vue = new QWidget;
    // The form is only a set of pointers and may die here; the widgets belong to vue and are found
    // again by name through outlet.
    Ui::OMaquetteDiplomeDiscipline form;
    form.setupUi(vue);
    return vue;
}

void OMaquetteDiplomeDiscipline::load()
{
    // Domain editing stays refused, on a reload too, until the portal parameter has been read at
    // the end of this method.
    yaPortail_ = false;
    // Built at the first load only. Later loads keep the same objects, so the observers registered
    // on them stay valid.
    if (!toOConstanteDisciplines_) {
        toOConstanteDisciplines_ = new OConstanteDisciplines(this);
        toOConstanteDisciplines_->load();
        toOConstanteDisciplines_->loadNotifications();
        ContexteSaisie contexte;
        contexte.dataBus = bus();
        // Passed as a function so that the picker asks for the reference year when it needs it;
        // without an application the answer is an invalid QVariant.
        contexte.anneeReference = [this] { return app() ? app()->anneeReference() : QVariant(); };
        toUtilDomaines_ = new UtilDomaines(std::move(contexte), this);
        toUtilDomaines_->load();
        toUtilDomaines_->loadNotifications();
    }
    OMaquetteOnglet::load();
    myFspnKey = 0;
    initialiserBoutons(Disciplines, false);
    initialiserBoutons(Domaines, false);
    // A portal is configured when its parameter is neither empty nor the value of absent parameters.
    const QString portail = app()->nomPortail();
    if (!portail.isEmpty() && portail != app()->valeurSDefaut()) {
        yaPortail_ = true;
        if (auto* box = outlet<QGroupBox>(QStringLiteral("orepartBox")))
            box->setTitle(QStringLiteral("%1 : %2").arg(box->title(), portail));
    }
}

void OMaquetteDiplomeDiscipline::selectionnerEOD(const QString& key, const QString& keyBis)
{
    // Set before the one-argument overload runs, so that a right checked during the selection
    // already concerns the new speciality. Text that is not a number gives 0.
    myFspnKey = key.toInt();
    selectionnerEOD(keyBis);
}

bool OMaquetteDiplomeDiscipline::droitSurDiplome() const
{
    // The right is asked for the speciality of the tree's leaf, not for the diploma code that
    // scopes the lists.
    return aDroitPourDiplome(myFspnKey);
}

void OMaquetteDiplomeDiscipline::loadNotifications()
{
    // Only the choices of this tab's own chooser and picker attach.
    auto& centre = foundation::NotificationCenter::defaultCenter();
    // The sender is given as its base class pointer, and its value is read now: it is still null
    // if load has not run.
    centre.addObserver(this, QStringLiteral("disciplineIsSelected"), static_cast<const OConstantePanneau*>(toOConstanteDisciplines_),
                       [this](const foundation::Notification& n) { executerNotification(n); });
    centre.addObserver(this, QStringLiteral("ChampSuivant"), static_cast<const ControleurSaisie*>(toUtilDomaines_),
                       [this](const foundation::Notification& n) { executerNotification(n); });
}

void OMaquetteDiplomeDiscipline::executerNotification(const foundation::Notification& n)
{
    if (n.name == QLatin1String("disciplineIsSelected")) {
        // Must come before the attach, since the procedure argument and the audit key both read
        // mySecondaryKey.
        mySecondaryKey = chaine(n.userInfo.value(QStringLiteral("Key")));
        attacherConstante();
    } else if (n.name == QLatin1String("ChampSuivant")) {
        attacherDomaine();
    }
}

void OMaquetteDiplomeDiscipline::attacherConstante()
{
    // No question: the chooser stays open for the next choice.
    ajouter(Disciplines);
}

void OMaquetteDiplomeDiscipline::attacherDomaine()
{
    // The diploma is checked before the domain, so with neither chosen the user is told about the
    // diploma first.
    if (estVide(myScope)) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la sélection DIPLOME !"));
        return;
    }
    const orm::RecordPtr domaine = toUtilDomaines_ ? toUtilDomaines_->selection() : nullptr;
    if (!domaine) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la sélection DOMAINE !"));
        return;
    }
    // Stored before the call because the domcode argument reads it, and so does the audit key
    // afterwards.
    domaineChoisi_ = chaine(domaine->valueForKey(QStringLiteral("domCode")));
    // A failed procedure leaves no audit line.
    if (!executerProcedure(Domaines, attacherDomaine_))
        return;
    auditer(Domaines, Operation::Ajouter);
}

void OMaquetteDiplomeDiscipline::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    if (liste != Disciplines)
        return;
    // Keeps the update and the delete on the selected row, replacing any code left by the chooser.
    // With no row the code becomes empty, while the type combo keeps its last value.
    mySecondaryKey = record ? chaine(record->valueForKey(QStringLiteral("fdscCode"))) : QString();
    if (record)
        ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("fdsaMajeure"))),
                                           outlet<QComboBox>(QStringLiteral("oconstTType")));
}
