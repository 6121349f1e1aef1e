/*
 * Declares the central object through which the rest of the program reaches the session: who
 * works, with which rights, on which year and diploma. It owns or points to the helpers, the
 * diploma box, the tabs and the module host, and its accessors mostly hand out their current
 * state. Much of that state starts null, zero or false, so what a caller reads depends on how far
 * start-up has gone.
 */
#pragma once
// The application object: start-up, identification and rights, the main window with its diploma
// box and three tabs, the interface switch, auditing and quitting.
#include "BugFixApplication.h"
#include "Diplomes.h"
#include "Onglets.h"
#include "Outils.h"
#include "UtilAbsences.h"
#include "UtilAgent.h"
#include "UtilClient.h"
#include "UtilMouchard.h"
#include "UtilPreferences.h"

#include <memory>

namespace Ui {
// Forward declarations keep the generated form headers out of this one; code that goes through
// ui(), identificationUi() or loginUi() must include the matching form header itself.
class Superviseur;
class PanneauIdentification;
class PanneauLogin;
} // namespace Ui

class Superviseur : public BugFixApplication {
    Q_OBJECT
public:
    explicit Superviseur(ApplicationEnvironment environment, QObject* parent = nullptr);
    // Must be defined where the three Ui classes are complete, since the unique_ptr members delete
    // them there.
    ~Superviseur() override;

    static Superviseur* superviseur();

    // Registers openAdaptor for when the event loop has started.
    void awakeFromNib();
    // The start-up sequence; answers false when it ended the program.
    bool openAdaptor();
    void initTitle();
    QString initVersionBase();
    QString initVersionSource();

    // Identification, availability, rights, session.
    bool initIdentification();
    void openIdentification();
    void validerIdentification();
    bool loadIdentification();
    void validerPanneauLogin();
    bool loadDroits();
    bool loadClient();
    void loadConstantes();
    void loadUtilitaires();
    void loadNibs();
    void loadNotifications();
    void loadDiplomeBox();

    void loadOngletBox(int column);
    void setTVEnabled(bool on);
    // Reads the stored flag only; it does not ask the tabs or the modules.
    bool isTVEnabled() const { return TBVSetEnabled_; }
    void loadPreferences();
    void loadOutils(int tag);

    // Quitting: the question, then the release of the session.
    bool applicationShouldTerminate();
    void quitterApplication();
    bool delegateIsSet() const { return delegate_; }
    void miniaturiserApplication();
    void deminiaturiserApplication();
    void rien() {}

    // Audit and refresh.
    void repercuterMouchard(const QVariant& record, const QString& pourEOD, const QString& etAction);
    void mettreAJourLesAutresModules(const QString& table);
    void initialiserLesAutresModules(const foundation::Notification& n);
    // Locking is a formality here: both calls ignore the record and the text and answer true, so a
    // true result does not prove that anyone holds the record.
    bool lockerEnregistrement(const orm::RecordPtr&, const QString&) { return true; }
    bool delockerEnregistrement(const orm::RecordPtr&, const QString&) { return true; }

    // Who works.
    QString userName() const { return localUser_; }
    qlonglong agent() const { return localAgent_; }
    bool estCreateur() const { return localCreateur_; }
    QVariant anneeReference() const;
    // Null in two cases, which callers cannot tell apart: no diploma box yet, or a box without a
    // diploma.
    orm::RecordPtr diplomeReference() const { return toDiplomes_ ? toDiplomes_->diplomeReference() : nullptr; }

    // Rights.
    bool aDroitPourHabilitation() const { return localHabilitation_; }
    bool pourMorva() const { return localMorva_; }
    bool pourVae() const { return localVae_; }
    bool aDroitPourC2I() const { return localC2I_; }
    bool aDroitPourSupplement() const { return localSupplement_; }
    bool aDroitPourAction(const QString& flag) const;
    bool aDroitPourSaisieUe();
    // The agent helper decides for the given person; while there is no helper the answer is false,
    // so the right is refused rather than assumed.
    bool aDroitPourExamen(qlonglong persId) const { return toUtilAgent_ && toUtilAgent_->verifierIdentite(persId); }
    // The caller borrows this pointer: the unique_ptr keeps ownership, and the result is null
    // before the helper is made.
    UtilAgent* toUtilAgent() const { return toUtilAgent_.get(); }
    UtilPreferences* toUtilPreferences() const { return toUtilPreferences_; }

    // Parameters read at start.
    const QVariantMap& constantes() const { return constantes_; }
    QString localApp() const { return localApp_; }
    int localReference() const { return localReference_; }

    Ui::Superviseur* ui() const { return ui_.get(); }
    Diplomes* toDiplomes() const { return toDiplomes_; }
    // The index is not checked: it must be 0, 1 or 2, and the result can still be null.
    FicheOnglet* toFiche(int i) const { return fiches_[i]; }
    Outils* toOutils() const { return toOutils_; }
    QDialog* panneauIdentification() const { return panneauIdentification_; }
    QDialog* panneauLogin() const { return panneauLogin_; }
    Ui::PanneauIdentification* identificationUi() const { return identificationUi_.get(); }
    Ui::PanneauLogin* loginUi() const { return loginUi_.get(); }
    int refusedPasswords() const { return cptPasswd_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::Superviseur> ui_;
    std::unique_ptr<Ui::PanneauIdentification> identificationUi_;
    std::unique_ptr<Ui::PanneauLogin> loginUi_;
    // Plain pointers, unlike the Ui objects above: destroying these members does not delete the
    // dialogs.
    QDialog* panneauIdentification_ = nullptr;
    QDialog* panneauLogin_ = nullptr;

    std::unique_ptr<UtilAgent> toUtilAgent_;
    std::unique_ptr<UtilMouchard> toUtilMouchard_;
    std::unique_ptr<UtilClient> toUtilClient_;
    // The helpers held by plain pointer are not released by member destruction, unlike the three
    // unique_ptr helpers above; test them for null before use.
    UtilPreferences* toUtilPreferences_ = nullptr;
    UtilAbsences* toUtilAbsences_ = nullptr;
    Diplomes* toDiplomes_ = nullptr;
    // fiches_ is the table that toFiche() reads, while ownedFiches_ holds tabs whose lifetime ends
    // with this object. An entry of fiches_ does not keep its tab alive, so replacing an owned tab
    // means updating both arrays.
    FicheOnglet* fiches_[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<FicheOnglet> ownedFiches_[3];
    Outils* toOutils_ = nullptr;

    QString localUser_;
    int cptPasswd_ = 0;
    bool passwordAccepted_ = false;
    bool localCreateur_ = false;
    qlonglong localAgent_ = 0;
    bool localHabilitation_ = false, localMorva_ = false, localVae_ = false, localC2I_ = false, localSupplement_ = false;
    bool TBVSetEnabled_ = false;
    bool delegate_ = false;
    QVariantMap constantes_;
    QString localApp_, localMessage_, localSaisieUe_;
    int localReference_ = 0;

    bool listeContient(const QString& key, bool lowerCase);
    bool sharedDatabase() const;
};
