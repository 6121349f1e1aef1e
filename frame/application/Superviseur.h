#pragma once
// The application object: start-up, identification and rights, the main window with its diploma
// box and three tabs, the interface switch, auditing and quitting.
#include "BugFixApplication.h"
#include "ControleurSaisie.h"
#include "Diplomes.h"
#include "Onglets.h"
#include "Outils.h"
#include "UtilAbsences.h"
#include "UtilAgent.h"
#include "UtilClient.h"
#include "UtilMouchard.h"
#include "UtilPreferences.h"

#include <QColor>
#include <QUuid>

#include <memory>

namespace Ui {
class Superviseur;
class PanneauIdentification;
class PanneauLogin;
} // namespace Ui

class Superviseur : public BugFixApplication {
    Q_OBJECT
public:
    explicit Superviseur(ApplicationEnvironment environment, QObject* parent = nullptr);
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
    void setTVEnabled(bool on) override;
    bool isTVEnabled() const override { return TBVSetEnabled_; }
    void loadPreferences();
    // The action of every item of the tools menu, with the item's tag.
    void loadOutils(int tag);
    // The tools menu: one submenu per manager, one item per tag; items without a window are disabled.
    void construireMenuOutils();

    // Quitting: the question, then the release of the session.
    bool applicationShouldTerminate();
    void quitterApplication();
    bool delegateIsSet() const { return delegate_; }
    void miniaturiserApplication();
    void deminiaturiserApplication();
    void rien() {}
    // The print test of the formula engine; its verdict goes to the platform log.
    void testerImpression();

    // Audit and refresh.
    void repercuterMouchard(const QVariant& record, const QString& pourEOD, const QString& etAction) override;
    // Who hears of a changed table, in the order they are told.
    enum class Destinataire { DiplomesSelection, Outils, DiplomesArbre, Fiche2, Fiche3, Preferences };
    QList<Destinataire> destinatairesDe(const QString& table) const;
    void mettreAJourLesAutresModules(const QString& table) override;
    void initialiserLesAutresModules(const foundation::Notification& n);
    bool lockerEnregistrement(const orm::RecordPtr&, const QString&) { return true; }
    bool delockerEnregistrement(const orm::RecordPtr&, const QString&) { return true; }

    // Who works.
    QString userName() const { return localUser_; }
    qlonglong agent() const override { return localAgent_; }
    // This run of the program, as the locks it takes in the database name it.
    QString jetonSession() const { return jetonSession_; }
    bool estCreateur() const { return localCreateur_; }
    // What the diploma box, the students tab, the preferences and the module host answer.
    QVariant anneeReference() const;
    int anneeValide() const { return toDiplomes_->anneeValide(); }
    orm::RecordPtr diplomeReference() const { return toDiplomes_ ? toDiplomes_->diplomeReference() : nullptr; }
    int typeReference() const { return toDiplomes_->typeReference(); }
    QString responsabilitesReference(const QString& type) const { return toDiplomes_->responsabilitesReference(type); }
    QList<orm::RecordPtr> substitutionsReferenceAvecSens(const QString& sens, int fspnKey, int niveau, int mrsemKey) const
    {
        return toDiplomes_->substitutionsReferenceAvecSens(sens, fspnKey, niveau, mrsemKey);
    }
    QList<orm::RecordPtr> etudiantsReference() const { return fiches_[0] ? fiches_[0]->etudiantsReference() : QList<orm::RecordPtr>{}; }
    QColor chercherDansCouleurs(const QString& couleurs, const QString& codes, const QString& valeur) const
    {
        return toUtilPreferences_->chercherDansCouleurs(couleurs, codes, valeur);
    }
    int tableurReference() const { return toUtilPreferences_->tableurReference(); }
    QVariantList recupererComptagePourEc(int ligne, int colonne) { return toOutils_->recupererComptagePourEc(ligne, colonne); }
    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base, bool compense)
    {
        return toOutils_->recupererMentionDeNote(note, seuil, base, compense);
    }
    int construireMention(const QString& code) { return toOutils_->construireMention(code); }

    // Computed from the parameter rows and the database when asked.
    bool calculSpecifique();
    bool calculExceptionnel();
    // Whether the rows of the institution's list name that diploma code.
    bool calculSpecifiquePour(const QString& fdipCode);
    bool calculExceptionnelPour(const QString& fdipCode);
    bool estEcoleDoctorale(const QString& edocCode);

    // Rights.
    bool aDroitPourHabilitation() const { return localHabilitation_; }
    bool pourMorva() const { return localMorva_; }
    bool pourVae() const { return localVae_; }
    bool aDroitPourC2I() const { return localC2I_; }
    bool aDroitPourSupplement() const { return localSupplement_; }
    bool aDroitPourAction(const QString& flag) const;
    // Whether the declaration of who writes what lets the user write the column group `groupe`
    // of the entity's rows on the chosen diploma year: one of the rights it names for that group,
    // or a parameter whose list holds the user.
    // The windows check it when a write runs; the server checks the rows themselves.
    bool aDroitPourEcrire(const QString& entite, const QString& groupe = QStringLiteral("row")) const;
    bool aDroitPourSaisieUe();
    bool aDroitPourExamen(qlonglong persId) const { return toUtilAgent_ && toUtilAgent_->verifierIdentite(persId); }
    UtilAgent* toUtilAgent() const { return toUtilAgent_.get(); }
    UtilPreferences* toUtilPreferences() const override { return toUtilPreferences_; }

    // Parameters read at start.
    const QVariantMap& constantes() const { return constantes_; }
    QVariant constante(const QString& key) const override { return constantes_.value(key); }
    bool estSession() const override { return true; }
    QString localApp() const { return localApp_; }
    int localReference() const { return localReference_; }
    int localOrganigramme() const { return nombre("VREL_CONSTANTE_ORGANIGRAMME"); }
    int localSemestre() const { return nombre("VREL_CONSTANTE_SEMESTRE"); }
    int fspnKeyDaeuA() const { return nombre("VREL_MORVA_DAEU_A"); }
    int fspnKeyDaeuB() const { return nombre("VREL_MORVA_DAEU_B"); }
    int quotaDaeu() const { return nombre("VREL_MORVA_DAEU_QUOTA"); }
    int comportementSession2() const { return nombre("VREL_BILAN_CALCUL_SESSION_2"); }
    QString anneeCivile() const { return texte("VREL_CONSTANTE_ANNEE_CIVILE"); }
    QString useWubo() const { return texte("VREL_CONSTANTE_WUBO"); }
    QString useTirelo() const { return texte("VREL_CONSTANTE_TIRELO"); }
    QString useDexul() const { return texte("VREL_CONSTANTE_DEXUL"); }
    QString useStage() const { return texte("VREL_CONSTANTE_STAGE"); }
    QString univAbreviation() const { return texte("VREL_UNIVERSITE_ABREVIATION"); }
    QString univLibelle() const { return texte("VREL_UNIVERSITE_LIBELLE"); }
    QString univVille() const { return texte("VREL_UNIVERSITE_VILLE"); }
    QString univSignataire() const { return texte("VREL_UNIVERSITE_IDENTITE"); }
    QString univTitre() const { return texte("VREL_UNIVERSITE_TITRE"); }
    QString univPays() const { return texte("VREL_CONSTANTE_PAYS"); }
    QString univLangue() const { return texte("VREL_CONSTANTE_LANGUE"); }
    QString morvaIdentite() const { return texte("VREL_MORVA_IDENTITE"); }
    QString morvaTitre() const { return texte("VREL_MORVA_TITRE"); }
    QString morvaSuiveurIdentite() const { return texte("VREL_MORVA_SUIVEUR_IDENTITE"); }
    QString morvaSuiveurTitre() const { return texte("VREL_MORVA_SUIVEUR_TITRE"); }
    QString avecPhoto() const { return texte("VREL_CONSTANTE_PHOTO"); }
    QString modifUvAcquises() const { return texte("VREL_BILAN_MODIF_UV_ACQUISES"); }
    QString nomPortail() const { return texte("VREL_PORTAIL"); }
    QString releveIdentite() const { return texte("VREL_BILAN_RELEVES_IDENTITE"); }
    QString releveTitre() const { return texte("VREL_BILAN_RELEVES_TITRE"); }
    QString valeurSDefaut() const { return texte("VREL_DEFAULT_STRING"); }

    // What the pick panels take from the application.
    ContexteSaisie contexteSaisie();

    // Absence codes, photos and logos.
    UtilAbsences* toUtilAbsences() const { return toUtilAbsences_; }
    void selectionnerPhoto(const QVariant& noIndividu, QLabel* dansCadre) { toUtilAbsences_->selectionnerPhoto(noIndividu, dansCadre); }
    QString recupererAbsence(const QString& mot, const QVariant& pourCle) const { return toUtilAbsences_->recupererAbsence(mot, pourCle); }
    QString codeAbsence() const { return toUtilAbsences_->recupererCodeAbsence(); }
    QString abreviationAbsence() const { return toUtilAbsences_->recupererAbreviationAbsence(); }
    QString codeAbsenceJustifiee() const { return toUtilAbsences_->recupererCodeJustifiee(); }
    QString abreviationAbsenceJustifiee() const { return toUtilAbsences_->recupererAbreviationJustifiee(); }
    QString codeIncident() const { return toUtilAbsences_->recupererCodeIncident(); }
    QString abreviationIncident() const { return toUtilAbsences_->recupererAbreviationIncident(); }
    QByteArray selectionnerLogoPourEtablissement(const QString& code) { return toUtilAbsences_->selectionnerLogoPourEtablissement(code); }

    Ui::Superviseur* ui() const { return ui_.get(); }
    Diplomes* toDiplomes() const { return toDiplomes_; }
    FicheOnglet* toFiche(int i) const { return fiches_[i]; }
    Outils* toOutils() const { return toOutils_; }
    QDialog* panneauIdentification() const { return panneauIdentification_; }
    QDialog* panneauLogin() const { return panneauLogin_; }
    Ui::PanneauIdentification* identificationUi() const { return identificationUi_.get(); }
    Ui::PanneauLogin* loginUi() const { return loginUi_.get(); }
    int refusedPasswords() const { return cptPasswd_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A shared (PostgreSQL) database, where no one's word is taken for who he is.
    virtual bool sharedDatabase() const;
    // One delivery of the refresh broadcast.
    virtual void transmettre(Destinataire d, const QString& table);

private:
    std::unique_ptr<Ui::Superviseur> ui_;
    std::unique_ptr<Ui::PanneauIdentification> identificationUi_;
    std::unique_ptr<Ui::PanneauLogin> loginUi_;
    QDialog* panneauIdentification_ = nullptr;
    QDialog* panneauLogin_ = nullptr;

    std::unique_ptr<UtilAgent> toUtilAgent_;
    std::unique_ptr<UtilMouchard> toUtilMouchard_;
    std::unique_ptr<UtilClient> toUtilClient_;
    UtilPreferences* toUtilPreferences_ = nullptr;
    UtilAbsences* toUtilAbsences_ = nullptr;
    Diplomes* toDiplomes_ = nullptr;
    FicheOnglet* fiches_[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<FicheOnglet> ownedFiches_[3];
    Outils* toOutils_ = nullptr;

    QString localUser_;
    const QString jetonSession_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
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
    QString texte(const char* key) const { return constantes_.value(QLatin1String(key)).toString(); }
    int nombre(const char* key) const { return constantes_.value(QLatin1String(key)).toInt(); }
    bool listeNommeLeDiplome(const QString& modele, const QString& fdipCode);
    QString codeDuDiplomeReference() const;
    QString localCalculSpecifique_, localCalculExceptionnel_;
    // The authentication service's verdict on the password of the field; a refusal is told,
    // counted, and at the third (or for an empty password) ends the program.
    bool verifierMotDePasse(const QString& login, QLineEdit* champ, QDialog* panneau);
    // The shared database's own check: a connection as that login.
    bool connecterAuServeur(const QString& login, QString& password, QLineEdit* champ, QDialog* panneau);
};
