#pragma once
// The registration sheet: one student of the chosen diploma year at a time, in one semester of the
// level, with his semester, units, elements, à-la-carte elements, activities and examination
// elements, their exemptions and credits; side panels for the detail of an element, the units
// taken elsewhere, the elements carried over from earlier years and the processing errors.
// The rest of the application stays frozen while the sheet is open.
#include "ModeleInscriptions.h"
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class OIPedagogiqueFiche;
}
namespace ui {
class Matrix;
}
class QAbstractButton;
class QComboBox;
class QLineEdit;
class Superviseur;

// The sheet's own refusals, on values alone; each answers the message of the first refusal, or an
// empty text when the values may be written.
namespace verificationsFiche {
// A full exemption: current code, text of the chosen code, typed mark, and the base the mark is
// given on; past the shared refusals, a mark must be a number from 0 to the base.
QString refusDispense(int actuel, const QString& nouveau, const QString& note, double base);
// A unit taken elsewhere needs its mark, base and coefficient.
QString refusAilleurs(const QString& note, const QString& base, const QString& coefficient);
} // namespace verificationsFiche

class OIPedagogiqueFiche : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit OIPedagogiqueFiche(QObject* parent = nullptr);
    ~OIPedagogiqueFiche() override;

    void load() override;
    void loadNotifications() override {}
    void afficher() override;
    void setTVEnabled(bool on) override;
    void rafraichirElements(const QString& table) override;
    using OFenetre::rafraichirElements;

    // Interface actions.
    void semestreWillChange();
    void afficherDetail(int tag);
    void afficherAilleurs();
    void afficherPatrimoine();
    void selectionnerTraitementErreur();

    // Loading.
    void selectionnerSemestres();
    void selectionnerDispenses();
    void selectionnerEOD();
    void selectionnerIparcours();
    void selectionnerIues();
    void selectionnerIecs(const QVariant& mueKey);
    void selectionnerIcartes();
    void selectionnerIaps(const QVariant& mecKey);
    void selectionnerIelts(const QVariant& mecKey);
    void selectionnerElts(const QVariant& mecKey);
    void selectionnerAilleurs();
    void selectionnerPatrimoine();

    // Checks of the actions; each shows its refusal and answers false.
    bool verifierConstantesDispense(int actuel, const QString& nouveau, const QString& note, double base);
    bool verifierConstantesDispenseSemestre(int actuel, const QString& nouveau, const QString& justification);
    bool verifierConstantesDispense(int actuel);
    bool verifierConstantes();
    bool verifierConstantesAilleurs();

    // The actions of the sheet; the exemptions take the tag of the button that sent them.
    void dispenserIsemestre(int tag);
    void modifierIsemestre();
    void dispenserIue(int tag);
    void modifierIue();
    void supprimerIue();
    void dispenserIec(int tag) { dispenserEc(tag, false); }
    void modifierIec() { modifierEc(false); }
    void supprimerIec();
    void refuserIec();
    void remplacerIec();
    void dispenserIcarte(int tag) { dispenserEc(tag, true); }
    void modifierIcarte() { modifierEc(true); }
    void supprimerIcarte();
    void dispenserIap(int tag);
    void dispenserIelt(int tag);
    void ajouterIelt();
    void supprimerIelt();
    void inscrireAilleurs();
    void basculerInscriptionEc();

    // The editions: the transcript, the registration sheet (ordinary or exchange) and the
    // exchange transcript of the selected student.
    void imprimerReleve();
    void imprimerInscriptions();
    void imprimerReleveEchange();
    bool executerProcedurePreparer();
    bool executerProcedureInscriptions();
    bool executerProcedureInscriptions(int mrsemKey, int msemKey);
    bool executerProcedureReleveEchange();
    // Reads the rows of the year the procedure gave back, adjusts and prints them.
    void preparerReleve(const QString& modele);
    QString constructNewReportPDF(const QVariant& annee, const QString& modele);
    QString constructOldReportPDF();
    QString construireDiplome();
    // The rows of the last print, as adjusted for it.
    const QList<QVariantMap>& releveNew() const { return releveNew_; }
    const QList<QVariantMap>& releveOld() const { return releveOld_; }

    // Table view delegate.
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    // Closing the sheet closes its panels and gives the application back.
    bool windowShouldClose();

    QWidget* oconstPanel() const { return oconstPanel_; }
    QWidget* odetailPanel() const;
    QWidget* oailleursPanel() const;
    QWidget* opatrimoinePanel() const;
    QWidget* oerreurPanel() const;
    Ui::OIPedagogiqueFiche* ui() const { return ui_.get(); }
    ui::Matrix* oconstTSemestre() const { return oconstTSemestre_; }
    // The last procedure the sheet called and its arguments.
    const QString& dernierAppel() const { return dernierAppel_; }
    const QVariantMap& derniersArguments() const { return derniersArguments_; }

    orm::DisplayGroup etudiantEOD, semestreEOD, iueEOD, iuecEOD, iuexEOD, iecEOD, icarteEOD, iapEOD, ieltEOD, eltEOD, ailleursEOD,
        iuePatrimoineEOD, iecPatrimoineEOD, erreurEOD, dispenseEOD;

    bool TVSetEnabled = false;
    bool estEnEchange = false;
    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0;
    QVariant myPrimaryKey = 0, myUeKey = 0, myEcKey = 0;
    // The student's semester registrations' versions as loaded with his sheet, sent with each
    // exemption.
    QString versionsSemestres_;
    int myParcours = 0;
    QString mySecondaryKey;
    int myUeRow = -1;

private:
    Superviseur* app() const;
    void awakeFromNib();
    void connecterActions();
    QList<orm::RecordPtr> chercher(const QString& entite, const QString& format, const QVariantList& arguments);
    // The group takes the rows; the table's remembered row is selected again.
    void remplir(orm::DisplayGroup& groupe, ui::TableView* table, const QList<orm::RecordPtr>& lignes);
    static void reselectionner(orm::DisplayGroup& groupe, int ligne);
    ui::TableView* tableDe(const orm::DisplayGroup* groupe) const;
    void recharger(orm::DisplayGroup& groupe, const std::function<void()>& chargement);

    void etudiantChange();
    void ueChange();
    void ecChange(bool carte);
    void eltChange();
    void montrerTotaux(const QList<orm::RecordPtr>& lignes, const QString& prefixe, QLineEdit* total, QLineEdit* acquis);
    void selectionnerIecFormule(const QVariant& mrecKey, QLineEdit* champ);
    void montrerDispense(QComboBox* combo, const QVariant& code);
    QString texte(const QVariant& v) const;
    QVariant decimal(const QLineEdit* champ) const;
    QVariant noteEnvoyee(const QLineEdit* champ, const orm::RecordPtr& r, const char* montree, const char* stockee) const;
    QString chaineDe(const QLineEdit* champ) const;
    int parite() const { return inscriptions::parite(mySemestre); }
    int parcoursDe(const QVariant& idiplNumero) const;

    // The common path of the actions.
    bool droitEtSelection(const QList<std::pair<const orm::DisplayGroup*, QString>>& listes);
    bool impossible(const QString& message) const;
    bool confirmer(const QString& question, bool deuxFois);
    bool executer(const QString& procedure, const QVariantMap& arguments);
    void conclure(const QString& table, const QString& action, const QString& diffusion = {});
    // The exemption code chosen by the sender: the quick code itself, else the list's combo.
    bool dispense(int tag, int rapide, int actuel, QComboBox* combo, QLineEdit* note, double base, QString* code);
    bool ueConservee() const;
    // The key arguments of an element registration, with the semester.
    QVariantMap argumentsEc(const orm::RecordPtr& r) const;
    void dispenserEc(int tag, bool carte);
    void modifierEc(bool carte);
    orm::RecordPtr ecAffiche() const;
    double baseDe(const orm::RecordPtr& r, const QString& prefixe, const QString& maquette) const;

    std::unique_ptr<Ui::OIPedagogiqueFiche> ui_;
    QPointer<QWidget> oconstPanel_;
    ui::Matrix* oconstTSemestre_ = nullptr;
    QString dernierAppel_;
    QVariantMap derniersArguments_;
    QList<QVariantMap> releveNew_, releveOld_;
    bool detailCarte_ = false; // the element detail is the à-la-carte list's

    bool droitEtEtudiant();
    QVariantMap argumentsEdition() const;
};
