/*
 * Drives the application from start to exit: it opens the database, settles who the user is and
 * with what rights, then loads the tabs, the diploma box and the tool modules. openAdaptor runs
 * these steps in a fixed order, since later ones read what earlier ones stored, such as
 * localUser_, constantes_ or localAgent_. Afterwards it stands between the modules: it re-posts
 * selections to the tabs, routes changed tables to the modules that show them and answers
 * questions about rights. delegate_ and terminated_ decide how a closing window is treated.
 */
#include "Superviseur.h"

#include "UtilFormules.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/WindowPlacement.h"
#include "ui_PanneauIdentification.h"
#include "ui_PanneauLogin.h"
#include "ui_Superviseur.h"

#include <QCloseEvent>
#include <QHash>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using orm::Qualifier;
using orm::SortOrdering;

namespace {
const QString kAttention = QStringLiteral("ATTENTION ...");

// Puts the middle of the widget on the middle of the primary screen's free area. For a free area
// of 1920 x 1040 at the origin and a widget of 400 x 300, the centres are (959, 519) and (199,
// 149), so it moves to (760, 370). Without a screen it stays where it is.
void centrer(QWidget* w)
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}
} // namespace

Superviseur::Superviseur(ApplicationEnvironment environment, QObject* parent)
    : BugFixApplication(std::move(environment), parent), ui_(std::make_unique<Ui::Superviseur>()),
      identificationUi_(std::make_unique<Ui::PanneauIdentification>()), loginUi_(std::make_unique<Ui::PanneauLogin>())
{
    // Every window of the program opens on the screen, whatever its size and the frames around it.
    ui::WindowPlacement::install();
    // The window has no parent, so the destructor deletes it; the two panels are its children and
    // go with it.
    myWindow_ = new QMainWindow;
    ui_->setupUi(myWindow_);
    myWindow_->installEventFilter(this);
    panneauIdentification_ = new QDialog(myWindow_);
    identificationUi_->setupUi(panneauIdentification_);
    panneauLogin_ = new QDialog(myWindow_);
    loginUi_->setupUi(panneauLogin_);
    connect(identificationUi_->boutonValider, &QPushButton::clicked, this, [this] { validerIdentification(); });
    connect(loginUi_->boutonValider, &QPushButton::clicked, this, [this] { validerPanneauLogin(); });
    // Closing a panel by its window button answers like its button.
    panneauIdentification_->installEventFilter(this);
    panneauLogin_->installEventFilter(this);
    const QPushButton* onglets[] = {ui_->onglet0, ui_->onglet1, ui_->onglet2};
    // i is captured by value: each button keeps its own column after the loop has ended.
    for (int i = 0; i < 3; ++i)
        connect(onglets[i], &QPushButton::clicked, this, [this, i] { loadOngletBox(i); });
    connect(ui_->actionPreferences, &QAction::triggered, this, [this] { loadPreferences(); });
    // Quitting from the menu goes through close(), so eventFilter asks the same questions as for
    // the window button.
    connect(ui_->actionQuitter, &QAction::triggered, myWindow_, &QWidget::close);
    toUtilPreferences_ = new UtilPreferences(this);
    toUtilAbsences_ = new UtilAbsences(this);
    toDiplomes_ = new Diplomes(this);
    toOutils_ = new Outils(this);
}

Superviseur::~Superviseur()
{
    // The observer added by loadNotifications captures this; left in the centre, it would be
    // called on a destroyed object.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    toOutils_->deleteLater();
    // The window's destruction sends events of its own: they must not reach a half-destroyed filter.
    if (myWindow_) {
        myWindow_->removeEventFilter(this);
        panneauIdentification_->removeEventFilter(this);
        panneauLogin_->removeEventFilter(this);
    }
    delete myWindow_;
}

Superviseur* Superviseur::superviseur() { return qobject_cast<Superviseur*>(application()); }

// The start waits for the event loop's next turn, so awakeFromNib returns before openAdaptor opens
// a modal panel.
void Superviseur::awakeFromNib()
{
    QTimer::singleShot(0, this, [this] { openAdaptor(); });
}

// False as long as database_ is unset, which is why the password rules that depend on it are
// applied after initAccesBase.
bool Superviseur::sharedDatabase() const { return database_ && database_->dialect() == orm::SqlDialect::PostgreSQL; }

// Runs the whole start and returns true only once the last step is done. On each early false the
// program has already been told to end, so the caller has nothing to clean up.
bool Superviseur::openAdaptor()
{
    centrer(myWindow_);
    myWindow_->setWindowTitle(QStringLiteral("Initialisation de l'application ORVANEL - Version L.M.D...."));
    myWindow_->show();
    myWindow_->activateWindow();
    // A shared database named by its address checks the login itself, before anything is read.
    const bool parLeServeur = connexionParLogin();
    // Here the identification must come before initAccesBase, because connecterAuServeur opens the
    // base with the login and password typed. In the other case the base opens first and
    // initIdentification, further down, settles the user.
    if (parLeServeur) {
        cptPasswd_ = 0;
        localUser_ = env_.operatingSystemUser.toLower();
        openIdentification();
        if (terminated_)
            return false;
    }
    if (!initAccesBase()) {
        terminate();
        return false;
    }
    retenirParametres();
    // The windows built below fill their lists from the same reference tables many times: each
    // list is read once for the whole start.
    database::Database* base = superAdaptor();
    base->setReadMemo(true);
    // The destructor runs on every return below, the refusals included. Without it an early return
    // would leave the read memo on, and later reads could be answered from lists kept since the
    // start.
    const struct Oubli {
        Superviseur* s;
        database::Database* base;
        ~Oubli()
        {
            s->oublierParametres();
            base->setReadMemo(false);
        }
    } oubli{this, base};
    initTitle();
    if (!parLeServeur && !initIdentification())
        return false;
    setTVEnabled(true);
    // While delegate_ is false, closing the main window ends the program without calling
    // applicationShouldTerminate, which needs the toUtilClient_ that loadUtilitaires creates next.
    delegate_ = false;
    loadUtilitaires();
    // Must precede loadIdentification, which decides on localApp_, and the test of localMessage_;
    // both are filled here.
    loadConstantes();
    if (!loadIdentification())
        return false;
    if (!localMessage_.isEmpty())
        ui::Alert::run(kAttention, localMessage_, QStringLiteral("OK"));
    if (!loadDroits())
        return false;
    delegate_ = true;
    if (!loadClient()) {
        quitterApplication();
        return false;
    }
    loadNibs();
    ui_->onglet0->setChecked(true);
    // setChecked does not emit clicked, so the page of the first tab has to be brought up
    // explicitly.
    loadOngletBox(0);
    loadDiplomeBox();
    // The relay of selections is connected last: a selectionDidChange posted while the modules
    // load is not passed on to the tabs.
    loadNotifications();
    return true;
}

void Superviseur::initTitle()
{
    // The three-argument arg() replaces all the markers in one pass, so a "%2" inside the title
    // itself would be left alone.
    setSuperTitle(QStringLiteral("%1 - (Base : %2 ; Source : %3)").arg(superTitle(), initVersionBase(), initVersionSource()));
}

// The row with the latest vbasDate gives the number; when the table is empty, the parameter
// VREL_VERSION is shown instead. initVersionSource follows the same rule with vsouDate.
QString Superviseur::initVersionBase()
{
    const auto rows = dataBus_->fetchArray(QStringLiteral("VrelVersionBase"), nullptr, {SortOrdering::descending(QStringLiteral("vbasDate"))});
    if (rows.isEmpty())
        return getStringValue(QStringLiteral("VREL_VERSION"));
    return recupererChaine(rows.first()->valueForKey(QStringLiteral("vbasNumero")));
}

QString Superviseur::initVersionSource()
{
    const auto rows = dataBus_->fetchArray(QStringLiteral("VrelVersionSource"), nullptr, {SortOrdering::descending(QStringLiteral("vsouDate"))});
    if (rows.isEmpty())
        return getStringValue(QStringLiteral("VREL_VERSION"));
    return recupererChaine(rows.first()->valueForKey(QStringLiteral("vsouNumero")));
}

// Settles localUser_ once the base is open: the dock's name, or the operating-system name in lower
// case, which the login typed in the panel may then replace. False means that the program is
// ending.
bool Superviseur::initIdentification()
{
    cptPasswd_ = 0;
    // The dock is believed only on the embedded database, the user's own; a shared database
    // always has the password checked.
    const QString dock = sharedDatabase() ? QString() : getCASUserName();
    if (!dock.isEmpty()) {
        localUser_ = dock;
        return true;
    }
    const QString plivUser = getStringValue(QStringLiteral("PLIV_USER"), QStringLiteral("PALST.PALST_PARAMETRES"));
    localUser_ = env_.operatingSystemUser.toLower();
    // The operating-system name is only a claim: a shared database always asks for a password.
    if (plivUser == QLatin1String("YES") || plivUser == QLatin1String("OUI") || sharedDatabase()) {
        openIdentification();
        return !terminated_;
    }
    return true;
}

// Shows the panel and returns only when the modal run is over. The outcome is read from
// passwordAccepted_, reset just before the run, and not from the modal code. terminated_ is tested
// as well because verifierMotDePasse may already have ended the program after too many refusals.
void Superviseur::openIdentification()
{
    panneauIdentification_->setWindowTitle(superTitle());
    identificationUi_->bigLogin->setText(localUser_);
    identificationUi_->bigPasswd->clear();
    identificationUi_->bigPasswd->setFocus();
    centrer(panneauIdentification_);
    passwordAccepted_ = false;
    runModalForWindow(panneauIdentification_);
    if (!passwordAccepted_ && !terminated_)
        terminate(); // the panel was closed without an accepted password
}

// The login typed replaces localUser_ even when it is refused. After a refusal the panel stays
// open for another try, unless verifierMotDePasse has closed it and ended the program.
void Superviseur::validerIdentification()
{
    localUser_ = identificationUi_->bigLogin->text().toLower();
    if (verifierMotDePasse(localUser_, identificationUi_->bigPasswd, panneauIdentification_)) {
        passwordAccepted_ = true;
        stopModal(1);
        panneauIdentification_->hide();
    }
}

// Checks a password for either panel, through the database server when connexionParLogin() holds,
// otherwise through the authentication service. cptPasswd_ counts the refusals and is set to 0 by
// the code that opens the panel. False with the panel still open means that the user may try
// again.
bool Superviseur::verifierMotDePasse(const QString& login, QLineEdit* champ, QDialog* panneau)
{
    QString password = champ->text();
    if (connexionParLogin())
        return connecterAuServeur(login, password, champ, panneau);
    const QVariantMap verdict = KVAApplicationOC::initIdentification(login, password);
    // An errno of 0 or less accepts; 5 refuses and shows "ERREUR 5" with the service's msg. A
    // verdict without errno must be told apart first, since toInt on the missing value would also
    // give 0; it is reported as error 1.
    const bool judged = verdict.contains(QStringLiteral("errno"));
    if (judged && verdict.value(QStringLiteral("errno")).toInt() <= 0) {
        champ->clear();
        password.fill(QChar(0));
        return true;
    }
    // A password that no one could check is refused like a wrong one.
    const QString code = judged ? verdict.value(QStringLiteral("errno")).toString() : QStringLiteral("1");
    const QString msg = judged ? verdict.value(QStringLiteral("msg")).toString()
                               : QStringLiteral("le service d'authentification ne peut pas verifier le mot de passe");
    ui::Alert::run(QString(), QStringLiteral("ERREUR %1 : %2...").arg(code, msg), QStringLiteral("OK"));
    champ->selectAll();
    ++cptPasswd_;
    // The counter has already gone up: refusals 1 and 2 leave the panel open, the 3rd ends the
    // program. An empty password ends it at the first try.
    if (cptPasswd_ >= 3 || password.isEmpty()) {
        stopModal(0);
        panneau->hide();
        terminate();
    }
    password.fill(QChar(0));
    return false;
}

// The password counts as right when the base can be opened with it. It comes by reference so that
// the caller's own string is overwritten, whatever the result.
bool Superviseur::connecterAuServeur(const QString& login, QString& password, QLineEdit* champ, QDialog* panneau)
{
    QString refus;
    // An empty password is not sent to the server: the && stops before ouvrirBaseComme and refus
    // stays empty.
    const bool ouverte = !password.isEmpty() && ouvrirBaseComme(login, password, &refus);
    password.fill(QChar(0));
    if (ouverte) {
        champ->clear();
        return true;
    }
    // The server's words name the login, never the password. A server that does not answer, or a
    // schema of another version, ends the attempt at once.
    const bool refuse = refus.contains(QLatin1String("authentication failed")) || refus.contains(QLatin1String("does not exist"))
                        || refus.contains(QLatin1String("permission denied"));
    // The empty refus of a blank password is not a silent server, so the message remains the one
    // about login or password. "authentication failed" allows another try, while "ORA-12541"
    // counts as unreachable and ends the program below.
    const bool injoignable = !refus.isEmpty() && !refuse;
    foundation::platformLog(refus);
    // The sentence alone: the server's own words go to the log.
    QString message = QStringLiteral("Login ou mot de passe refusé par la base.");
    if (injoignable)
        message = refus.startsWith(QLatin1String("ORA-12541"))
                      ? QStringLiteral("La base ne répond pas (%1).").arg(KVADataBusOC::messageUtilisateur(refus))
                      : KVADataBusOC::messageUtilisateur(refus);
    ui::Alert::run(QString(), message, QStringLiteral("OK"));
    champ->selectAll();
    ++cptPasswd_;
    if (injoignable || cptPasswd_ >= 3 || champ->text().isEmpty()) {
        stopModal(0);
        panneau->hide();
        terminate();
    }
    return false;
}

// Tells whether localUser_ is among the values of a parameter. With lowerCase the stored value is
// lowered first: "ABC1" then matches the user "abc1", and without it does not. Empty values are
// skipped, so an empty localUser_ matches nothing.
bool Superviseur::listeContient(const QString& key, bool lowerCase)
{
    for (const auto& row : getValues(key, QStringLiteral("STRING"))) {
        QString v = recupererChaine(row->valueForKey(QStringLiteral("paramValue")));
        if (lowerCase)
            v = v.toLower();
        if (!v.isEmpty() && v == localUser_)
            return true;
    }
    return false;
}

// Lets the start go on at once when localApp_ is "OUI". Otherwise the application is announced as
// unavailable, and a login listed in VREL_CREATEUR may continue under a login chosen in the second
// panel.
bool Superviseur::loadIdentification()
{
    // Read before the panel can change localUser_: localCreateur_ stays the answer for the login
    // that started the program, not for the one taken afterwards.
    localCreateur_ = listeContient(QStringLiteral("VREL_CREATEUR"), true);
    if (localApp_ != QLatin1String("OUI")) {
        ui::Alert::run(kAttention, QStringLiteral("TRAVAUX : Application indisponible pour le moment..."), QStringLiteral("OK"));
        // "NON" shuts out everyone, the logins of VREL_CREATEUR included; another value than "OUI"
        // or "NON" shuts out only the others.
        if (!localCreateur_ || localApp_ == QLatin1String("NON")) {
            terminate();
            return false;
        }
        loginUi_->champLogin->setText(localUser_);
        loginUi_->champLogin->selectAll();
        loginUi_->champLogin->setFocus();
        // Another login's rights are taken on a shared database only with that login's password.
        loginUi_->champPasswd->clear();
        loginUi_->champPasswd->setVisible(sharedDatabase());
        loginUi_->labelPasswd->setVisible(sharedDatabase());
        cptPasswd_ = 0;
        centrer(panneauLogin_);
        // Emptied after the field has been filled from it. If it is still empty when the modal run
        // ends, no login was accepted; eventFilter uses the same sign when the panel is closed.
        localUser_.clear();
        runModalForWindow(panneauLogin_);
        if (localUser_.isEmpty()) {
            if (!terminated_)
                terminate();
            return false;
        }
    }
    return true;
}

// A refused password returns before localUser_ is set, so the panel goes on waiting. An empty
// login skips the check and closes the panel with localUser_ empty, which loadIdentification
// treats as giving up.
void Superviseur::validerPanneauLogin()
{
    const QString login = loginUi_->champLogin->text().toLower();
    if (sharedDatabase() && !login.isEmpty() && !verifierMotDePasse(login, loginUi_->champPasswd, panneauLogin_))
        return;
    localUser_ = login;
    stopModal(1);
    panneauLogin_->hide();
}

// Must follow loadIdentification, which may have changed localUser_. verifierAutorisation gives
// the agent, or one of two special values when the login has no row or several; both end the
// program.
bool Superviseur::loadDroits()
{
    localAgent_ = toUtilAgent_->verifierAutorisation(localUser_);
    if (localAgent_ == UtilAgent::PasDeLigne || localAgent_ == UtilAgent::PlusieursLignes) {
        const QString message = localAgent_ == UtilAgent::PasDeLigne
                                    ? QStringLiteral("Vous n'etes pas autorise a utiliser l'application.\nContactez le service informatique !")
                                    : QStringLiteral("Vous etes autorise plus d'une fois.\nContactez le service informatique !");
        ui::Alert::run(QStringLiteral("PROBLEME ..."), message, QStringLiteral("OK"));
        terminate();
        return false;
    }
    // These answers are kept for the whole session and aDroitPourEcrire reads them without a new
    // query: a login added to a list counts from the next start.
    localHabilitation_ = listeContient(QStringLiteral("VREL_HABILITATION"), true);
    localMorva_ = listeContient(QStringLiteral("VREL_MORVA_AUTORISATION"), false);
    localVae_ = listeContient(QStringLiteral("VREL_MORVA_VAE"), false);
    localC2I_ = listeContient(QStringLiteral("VREL_C2I"), false);
    localSupplement_ = listeContient(QStringLiteral("VREL_SUPPLEMENT"), true);
    return true;
}

// Opens the session in the base for the agent, host and alias. applicationShouldTerminate closes
// it with the same three values, so they must be changed together.
bool Superviseur::loadClient()
{
    return toUtilClient_->connectionAuServeur(localAgent_, env_.hostName, parameters_.value(QStringLiteral("APP_ALIAS")).toString());
}

// The utilities receive functions instead of values because they are built early: localAgent_ is
// set later by loadDroits, and localUser_ can still change in loadIdentification. The data bus is
// lent as a plain pointer, so it must exist before this call and outlive them.
void Superviseur::loadUtilitaires()
{
    toUtilAgent_ = std::make_unique<UtilAgent>(dataBus_.get(), [this] { return anneeReference(); }, [this] { return localAgent_; });
    toUtilMouchard_ = std::make_unique<UtilMouchard>(dataBus_.get());
    toUtilClient_ = std::make_unique<UtilClient>(dataBus_.get(), [this] { return localUser_; });
}

// Reads the parameters once into constantes_. The flag number fixes the stored type, int or text,
// and a reader of constantes_ must expect that type. The values tested during the start are also
// copied to fields of their own.
void Superviseur::loadConstantes()
{
    struct Entry {
        const char* key;
        bool number;
    };
    static const Entry entries[] = {
        {"VREL_DISPONIBILITE", false}, {"VREL_CONSTANTE_ANNEE_CIVILE", false}, {"VREL_ANNEE_EXPLOITATION", false},
        {"VREL_CONSTANTE_PHOTO", false}, {"VREL_CONSTANTE_WUBO", false}, {"VREL_CONSTANTE_TIRELO", false},
        {"VREL_CONSTANTE_DEXUL", false}, {"VREL_CONSTANTE_STAGE", false}, {"VREL_CONSTANTE_MESSAGE", false},
        {"VREL_CONSTANTE_ORGANIGRAMME", true}, {"VREL_CONSTANTE_PAYS", false}, {"VREL_CONSTANTE_LANGUE", false},
        {"VREL_CONSTANTE_SEMESTRE", true}, {"VREL_UNIVERSITE_ABREVIATION", false}, {"VREL_UNIVERSITE_LIBELLE", false},
        {"VREL_UNIVERSITE_VILLE", false}, {"VREL_UNIVERSITE_IDENTITE", false}, {"VREL_UNIVERSITE_TITRE", false},
        {"VREL_MORVA_IDENTITE", false}, {"VREL_MORVA_TITRE", false}, {"VREL_MORVA_SUIVEUR_IDENTITE", false},
        {"VREL_MORVA_SUIVEUR_TITRE", false}, {"VREL_MORVA_DAEU_A", true}, {"VREL_MORVA_DAEU_B", true},
        {"VREL_MORVA_DAEU_QUOTA", true}, {"VREL_BILAN_MODIF_UV_ACQUISES", false}, {"VREL_BILAN_SAISIE_UE", false},
        {"VREL_BILAN_RELEVES_IDENTITE", false}, {"VREL_BILAN_RELEVES_TITRE", false}, {"VREL_BILAN_CALCUL_SESSION_2", true},
        {"VREL_PORTAIL", false}, {"VREL_DEFAULT_STRING", false},
    };
    for (const auto& e : entries) {
        const QString key = QLatin1String(e.key);
        if (e.number)
            constantes_.insert(key, int(conversions_.recupererValeur(getNumberValue(key))));
        else
            constantes_.insert(key, getStringValue(key));
    }
    localApp_ = constantes_.value(QStringLiteral("VREL_DISPONIBILITE")).toString();
    localMessage_ = constantes_.value(QStringLiteral("VREL_CONSTANTE_MESSAGE")).toString();
    localSaisieUe_ = constantes_.value(QStringLiteral("VREL_BILAN_SAISIE_UE")).toString();
    // "2024" becomes 2024; an empty or non-numeric text becomes 0, which is what toInt returns on
    // failure.
    localReference_ = constantes_.value(QStringLiteral("VREL_ANNEE_EXPLOITATION")).toString().toInt();
    setLocalisation(constantes_.value(QStringLiteral("VREL_UNIVERSITE_ABREVIATION")).toString(),
                    constantes_.value(QStringLiteral("VREL_CONSTANTE_PAYS")).toString(),
                    constantes_.value(QStringLiteral("VREL_CONSTANTE_LANGUE")).toString());
}

void Superviseur::loadNibs()
{
    const auto& factories = moduleFactories();
    for (int i = 0; i < 3; ++i) {
        if (factories.fiche)
            ownedFiches_[i] = factories.fiche(i, this);
        // ownedFiches_ owns the tab and fiches_ only points to it. Without a factory, or when it
        // returns nothing, the pointer is null, so each use of fiches_ tests it.
        fiches_[i] = ownedFiches_[i].get();
    }
    toUtilPreferences_->load();
    toUtilAbsences_->load();
    for (auto* f : fiches_)
        if (f) {
            f->load();
            ui_->myView2->addWidget(f->view());
        }
    toOutils_->load();
    // The menu is made from the managers' entries, so it can only be built after toOutils_->load()
    // has created them.
    construireMenuOutils();
}

void Superviseur::loadDiplomeBox()
{
    ui_->myView1->addWidget(toDiplomes_->view());
    ui_->myView1->setCurrentWidget(toDiplomes_->view());
    toDiplomes_->load();
}

// Connects the supervisor's relay, then lets each module add its own observers. The start calls it
// after loadNibs and loadDiplomeBox, when the tabs and the managers exist.
void Superviseur::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("selectionDidChange"), nullptr,
                                                                [this](const auto& n) { initialiserLesAutresModules(n); });
    toUtilMouchard_->loadNotifications();
    toUtilPreferences_->loadNotifications();
    toDiplomes_->loadNotifications();
    for (auto* f : fiches_)
        if (f)
            f->loadNotifications();
    toOutils_->loadNotifications();
}

// Brings up the page of a column from 0 to 2. The range is tested before fiches_ is indexed, and
// the page is found by its widget rather than its number: a missing tab adds no page, so the
// numbers after it would shift.
void Superviseur::loadOngletBox(int column)
{
    if (column < 0 || column > 2 || !fiches_[column]) {
        ui_->myView2->setCurrentIndex(-1);
        return;
    }
    QWidget* v = fiches_[column]->view();
    if (ui_->myView2->currentWidget() == v)
        return;
    ui_->myView2->setCurrentWidget(v);
}

// Switches the tab buttons and all the modules together. The start calls it once before loadNibs,
// when there may be no tabs yet, hence the test of each pointer.
void Superviseur::setTVEnabled(bool on)
{
    TBVSetEnabled_ = on;
    ui_->ongletMatrix->setEnabled(on);
    toDiplomes_->setTVEnabled(on);
    for (auto* f : fiches_)
        if (f)
            f->setTVEnabled(on);
    toOutils_->setTVEnabled(on);
}

void Superviseur::loadPreferences()
{
    // setTVEnabled greys the tab buttons but not the menu actions, so the menu handlers have to
    // test the flag themselves.
    if (TBVSetEnabled_)
        toUtilPreferences_->afficher();
}

void Superviseur::loadOutils(int tag)
{
    if (TBVSetEnabled_)
        toOutils_->load(tag);
}

// Gives each manager that has entries a submenu; an entry whose tag its manager does not know is
// shown greyed. A click goes through loadOutils to Outils::load, which looks for the manager again
// by hundreds: tag 612 reaches the manager holding 6, whatever submenu it was listed in.
void Superviseur::construireMenuOutils()
{
    ui_->menuOutils->clear();
    for (const auto& m : toOutils_->managers()) {
        const auto entrees = m->menu();
        if (entrees.isEmpty())
            continue;
        QMenu* sousMenu = ui_->menuOutils->addMenu(m->titre());
        for (const auto& e : entrees) {
            QAction* a = sousMenu->addAction(e.titre);
            a->setData(e.tag);
            a->setEnabled(m->connaitTag(e.tag));
            connect(a, &QAction::triggered, this, [this, tag = e.tag] { loadOutils(tag); });
        }
    }
}

// Decides whether the user may leave. An open P.V. refuses before any question, and any answer but
// OUI keeps the program running.
bool Superviseur::applicationShouldTerminate()
{
    if (toOutils_->lePvBilansEstOuvert() || toOutils_->lePvDiplomesEstOuvert()) {
        ui::Alert::run(kAttention, QStringLiteral("Veuillez fermer le P.V. avant de quitter l'application"), QStringLiteral("OK"));
        return false;
    }
    if (ui::Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("Etes-vous sur de vouloir quitter l'application ?"),
                       QStringLiteral("OUI"), QString(), QStringLiteral("NON"))
        != ui::AlertAnswer::Default)
        return false;
    // The session is closed only after the OUI, so a refused exit leaves it open. If closing
    // fails, the second question has NON as its default button, and leaving takes the Alternate
    // answer.
    if (toUtilClient_->deconnectionDuServeur(localAgent_, env_.hostName, parameters_.value(QStringLiteral("APP_ALIAS")).toString()))
        return true;
    // The release failed (the data bus said why): the user must still be able to leave.
    return ui::Alert::run(QStringLiteral("ATTENTION"),
                          QStringLiteral("La session n'a pas pu etre fermee dans la base.\nQuitter quand meme l'application ?"),
                          QStringLiteral("NON"), QStringLiteral("OUI"))
           == ui::AlertAnswer::Alternate;
}

// Ends without a question. delegate_ is cleared first, so that a close of the main window on the
// way out does not reach applicationShouldTerminate.
void Superviseur::quitterApplication()
{
    delegate_ = false;
    terminate();
}

// Runs the print test and leaves its result in the log only. value(0) gives an empty folder when
// the list of resource folders is empty, where an index would fail.
void Superviseur::testerImpression()
{
    UtilFormules formules(dataBus_.get(), env_.resourceFolders.value(0),
                          [this](const QString& nom, const QString& type) { return creerFichierTemporaire(nom, type); });
    foundation::platformLog(formules.lancerImpression() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void Superviseur::miniaturiserApplication() { myWindow_->showMinimized(); }
void Superviseur::deminiaturiserApplication() { myWindow_->showNormal(); }

// Catches the close events of the main window and of the two panels. Returning false lets the
// close go on, returning true stops the event here; whatever else arrives goes to the base class.
bool Superviseur::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == myWindow_ && event->type() == QEvent::Close) {
        // The end is already under way: asking again would put the same question twice.
        if (terminated_)
            return false;
        if (delegate_ && !applicationShouldTerminate()) {
            // Both lines are needed: a close event starts out accepted, so returning true alone
            // would still let Qt hide the window.
            event->ignore();
            return true;
        }
        terminate();
        return false;
    }
    if ((watched == panneauIdentification_ || watched == panneauLogin_) && event->type() == QEvent::Close) {
        // The window button of a login panel gives up: the program ends.
        if (watched == panneauIdentification_ && !passwordAccepted_) {
            stopModal(0);
            terminate();
        } else if (watched == panneauLogin_ && localUser_.isEmpty()) {
            stopModal(0);
            terminate();
        }
        return false;
    }
    return BugFixApplication::eventFilter(watched, event);
}

// Writes nothing itself: it posts who acted, from which application, the operation, the table and
// the record for the observers of avertirMouchard.
void Superviseur::repercuterMouchard(const QVariant& record, const QString& pourEOD, const QString& etAction)
{
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("avertirMouchard"), this,
                                                         {{QStringLiteral("Qui"), localAgent_},
                                                          {QStringLiteral("Application"), parameters_.value(QStringLiteral("APP_ALIAS"))},
                                                          {QStringLiteral("Operation"), etAction},
                                                          {QStringLiteral("Table"), pourEOD},
                                                          {QStringLiteral("Enregistrement"), record}});
}

// Lists who must refresh after a change in a table, in the order in which they are called. The
// first two tables return at once; for the others the tests add up: VREL_EXAMEN_ENTETE gives
// Fiche3, and Outils too if a manager shows it. A table that nobody shows gives an empty list.
QList<Superviseur::Destinataire> Superviseur::destinatairesDe(const QString& table) const
{
    using D = Destinataire;
    // A new student: the tabs reload through the diploma box's announcement, nothing else.
    if (table == QLatin1String("VREL_INSCRIPTION_ETUDIANT"))
        return {D::DiplomesSelection};
    // Outils is listed without asking afficheTable, which does no harm: Outils::rafraichirElements
    // asks each manager before refreshing it.
    if (table == QLatin1String("VREL_FORMATION_SPECIALISATION"))
        return {D::Outils, D::DiplomesArbre};
    static const QStringList maquette = {"VREL_MAQUETTE_PARCOURS", "VREL_MAQUETTE_REPARTITION_SEM", "VREL_MAQUETTE_REPARTITION_UE",
                                         "VREL_MAQUETTE_UE",       "VREL_MAQUETTE_REPARTITION_EC",  "VREL_MAQUETTE_EC"};
    static const QStringList examen = {"VREL_EXAMEN_ENTETE", "VREL_INSCRIPTION_EXAMEN"};
    QList<D> destinataires;
    if (maquette.contains(table))
        destinataires << D::Fiche2 << D::Fiche3;
    if (examen.contains(table))
        destinataires << D::Fiche3;
    if (table == QLatin1String("VREL_DROIT_PREFERENCE"))
        destinataires << D::Preferences;
    if (toOutils_->afficheTable(table))
        destinataires << D::Outils;
    return destinataires;
}

void Superviseur::mettreAJourLesAutresModules(const QString& table)
{
    for (const auto d : destinatairesDe(table))
        transmettre(d, table);
}

// The names count tabs from 1 and the array from 0, so Fiche2 is fiches_[1] and Fiche3 is
// fiches_[2]. A tab that was not created is passed over.
void Superviseur::transmettre(Destinataire d, const QString& table)
{
    switch (d) {
    case Destinataire::DiplomesSelection: toDiplomes_->initialiserLesAutresModules(); break;
    case Destinataire::DiplomesArbre: toDiplomes_->rafraichirElements(table); break;
    case Destinataire::Fiche2:
        if (fiches_[1])
            fiches_[1]->rafraichirElements(table);
        break;
    case Destinataire::Fiche3:
        if (fiches_[2])
            fiches_[2]->rafraichirElements(table);
        break;
    case Destinataire::Preferences: toUtilPreferences_->rafraichirElements(); break;
    case Destinataire::Outils: toOutils_->rafraichirElements(table); break;
    }
}

// Posts a selection again under one name per tab, with the sender and the details unchanged, so
// that a tab sees the original sender and not the supervisor.
void Superviseur::initialiserLesAutresModules(const foundation::Notification& n)
{
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(QStringLiteral("bySuperviseurToFiche1"), n.object, n.userInfo);
    center.post(QStringLiteral("bySuperviseurToFiche2"), n.object, n.userInfo);
    center.post(QStringLiteral("bySuperviseurToFiche3"), n.object, n.userInfo);
}

QVariant Superviseur::anneeReference() const
{
    return toDiplomes_ ? toDiplomes_->anneeReference() : 0;
}

// Empty when no diploma is selected; listeNommeLeDiplome counts on this to answer false.
QString Superviseur::codeDuDiplomeReference() const
{
    const auto d = diplomeReference();
    return d ? recupererChaine(d->valueForKey(QStringLiteral("fdipCode"))) : QString();
}

// The %1 of modele takes the university's abbreviation: with "ABC" the parameter read is
// VREL_BILAN_CALCUL_SPECIFIQUE_ABC, so each university has its own list.
bool Superviseur::listeNommeLeDiplome(const QString& modele, const QString& fdipCode)
{
    // Without a diploma there is nothing to compare: an empty row must not match.
    if (fdipCode.isEmpty())
        return false;
    // The rows are compared in lower case, the code as stored.
    for (const auto& row : getValues(modele.arg(univAbreviation()), QStringLiteral("STRING")))
        if (recupererChaine(row->valueForKey(QStringLiteral("paramValue"))).toLower() == fdipCode)
            return true;
    return false;
}

bool Superviseur::calculSpecifiquePour(const QString& fdipCode)
{
    return listeNommeLeDiplome(QStringLiteral("VREL_BILAN_CALCUL_SPECIFIQUE_%1"), fdipCode);
}

bool Superviseur::calculExceptionnelPour(const QString& fdipCode)
{
    return listeNommeLeDiplome(QStringLiteral("VREL_BILAN_CALCUL_EXCEPTIONNEL_%1"), fdipCode);
}

// Keeps the selected diploma's code in localCalculSpecifique_ before testing it.
// calculSpecifiquePour answers for any code and leaves that field alone; calculExceptionnel and
// calculExceptionnelPour are paired in the same way.
bool Superviseur::calculSpecifique()
{
    localCalculSpecifique_ = codeDuDiplomeReference();
    return calculSpecifiquePour(localCalculSpecifique_);
}

bool Superviseur::calculExceptionnel()
{
    localCalculExceptionnel_ = codeDuDiplomeReference();
    return calculExceptionnelPour(localCalculExceptionnel_);
}

// One row for the school in the current reference year is enough; a row of another year does not
// count.
bool Superviseur::estEcoleDoctorale(const QString& edocCode)
{
    return !dataBus_->fetchEntityName(QStringLiteral("VrelFormationDoctorat"),
                                      Qualifier::parse(QStringLiteral("fannKey = %@ and edocCode = %@"), {anneeReference(), edocCode}),
                                      {})
                .isEmpty();
}

// Only the value "A" grants the action; another value, or no selected diploma, refuses it. flag is
// appended to the key path, so it must be an attribute name of toVrelDroitDiplome.
bool Superviseur::aDroitPourAction(const QString& flag) const
{
    const auto d = diplomeReference();
    if (!d)
        return false;
    return d->valueForKeyPath(QStringLiteral("toVrelDroitDiplome.") + flag).toString() == QLatin1String("A");
}

// Tells whether the user may save this group of an entity. One guard that is satisfied is enough,
// while an unknown entity, or one without a guard for the group, is refused.
bool Superviseur::aDroitPourEcrire(const QString& entite, const QString& groupe) const
{
    const orm::Entity* e = dataBus_ ? dataBus_->dataBusModel().entity(entite) : nullptr;
    if (!e)
        return false;
    // The lists of logins of the parameters, as read at the start.
    const QHash<QString, bool> parametres{{QStringLiteral("VREL_HABILITATION"), localHabilitation_},
                                          {QStringLiteral("VREL_MORVA_VAE"), localVae_},
                                          {QStringLiteral("VREL_C2I"), localC2I_},
                                          {QStringLiteral("VREL_SUPPLEMENT"), localSupplement_},
                                          {QStringLiteral("VREL_MORVA_AUTORISATION"), localMorva_}};
    for (const orm::EntityGuard& g : e->guards) {
        // A guard that only moves a student's rows (identification) writes nothing a window saves.
        if (g.addOnly || !g.moves.isEmpty() || !g.writesGroup(groupe))
            continue;
        // A Right guard depends on the selected diploma, a Parameter guard on the login lists. A
        // parameter missing from the table above counts as false, so a new list has to be added
        // there to grant anything.
        if ((g.kind == orm::EntityGuard::Kind::Right && aDroitPourAction(g.right))
            || (g.kind == orm::EntityGuard::Kind::Parameter && parametres.value(g.right)))
            return true;
    }
    return false;
}

// Needs the parameter at "OUI", a selected diploma, and a row for its fspnKey and level in the
// reference year. The parameter is tested first, which spares the query when the entry is switched
// off.
bool Superviseur::aDroitPourSaisieUe()
{
    if (localSaisieUe_ != QLatin1String("OUI"))
        return false;
    const auto d = diplomeReference();
    if (!d)
        return false;
    return !dataBus_->fetchEntityName(QStringLiteral("VrelBilanSaisieUe"),
                                      Qualifier::parse(QStringLiteral("fannKey = %@ and fspnKey = %@ and bsueNiveau = %@"),
                                                       {anneeReference(), d->valueForKey(QStringLiteral("fspnKey")),
                                                        d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"))}),
                                      {})
                .isEmpty();
}

// Gives an entry window what it needs without making it depend on this class. The functions are
// evaluated at each call, so the year follows the diploma box. They capture this, and the data bus
// is only lent: the context must not be used after the supervisor is destroyed.
ContexteSaisie Superviseur::contexteSaisie()
{
    ContexteSaisie c;
    c.dataBus = dataBus_.get();
    c.anneeReference = [this] { return anneeReference(); };
    c.localSemestre = [this] { return localSemestre(); };
    c.useTirelo = [this] { return useTirelo(); };
    c.selectionnerPhoto = [this](qlonglong noIndividu, QLabel* cadre) { toUtilAbsences_->selectionnerPhoto(noIndividu, cadre); };
    c.repercuterMouchard = [this](const QVariant& cle, const QString& table, const QString& action) {
        repercuterMouchard(cle, table, action);
    };
    return c;
}
