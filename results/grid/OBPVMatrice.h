#pragma once
// The deliberation grid of one semester of one track: one row per student, one column per unit
// block, element and compensation rule, the semester results and bonuses beside them. The jury
// minutes window hands it its constants and runs its loading steps 0 to 7; the computations run on
// what the steps leave in the cells (their texts, tags and colours).
//
// Seven matrices stay in step (the grid base keeps them): the six row-aligned ones (blocked mark,
// counting tag, row header, semester results, bonuses, centre) have the same rows in the same
// order, and the column header and the centre the same columns. Row r of each belongs to one
// student; the row header's tag is his etudNumero, the counting tag's his idiplNumero.
#include "GrilleJuryBase.h"
#include "GrilleDeliberation.h"
#include "GrilleJury.h"
#include "access/DisplayGroup.h"

#include "Mentions.h"

#include <QColor>
#include <QHash>
#include <QFont>
#include <QVariantList>

#include <array>
#include <memory>

class CalculsGrille;
class KVADataBusOC;
class OBPVExportation;
class QComboBox;
class QDialog;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;
class HackedMatrix;
class UtilPhoto;
namespace Ui {
class OBPVMatrice;
}
namespace ui {
class Matrix;
}
namespace foundation {
struct Notification;
}

class OBPVMatrice : public GrilleJuryBase, public GrilleJury, public GrilleDeliberation {
    Q_OBJECT
public:
    explicit OBPVMatrice(QObject* parent = nullptr);
    ~OBPVMatrice() override;

    // Tab cells of the tab matrix: rows x columns, of which the last two of the last row are fixed.
    static constexpr int kOngletLignes = 4;
    static constexpr int kOngletColonnes = 6;

    // GrilleJury
    void load() override;
    void loadNotifications() override;
    ui::ViewSwapper* swapViewGauche() const override;
    ui::ViewSwapper* swapViewDroite() const override;
    void initialiserConstantes(const ConstantesJury& constantes) override;
    bool validerEtape0() override;
    void validerEtape1() override;
    void validerEtape2() override;
    void validerEtape3() override;
    void validerEtape4() override;
    void validerEtape5() override;
    void validerEtape6() override;
    void validerEtape7() override;
    void nettoyerConstantes() override;
    bool estAffichee() const override;
    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil,
                                   const foundation::Decimal& base, bool compense) override;
    int construireMention(const QString& code) override;
    QVariantList recupererComptagePourEc(int ligne, int colonne) override;

    // The diploma year's keys without the main window's selection (the benchmark, the tests).
    void initialiserContexte(const QVariant& fspnKey, const QVariant& fannKey, const QVariant& niveau,
                             const ConstantesJury& constantes);

    // Step 0.
    bool e0_ChercherMentionsPourDiplome();
    void e0_InitialiserOutils();
    void e0_ChercherEtudiantsPourParcours();
    void e0_ChercherInformationsPourParcours();
    void e0_ChercherCompensationsSemestre();
    void e0_ChercherUePourParcours();
    void e0_ChercherEcPourParcours();
    // Step 1.
    void e1_InitialiserSession();
    void e1_NettoyerMatrices();
    void e1_NettoyerOnglets();
    // Step 2.
    void e2_InitialiserLignes();
    void e2_InitialiserColonnes(const QList<orm::RecordPtr>& elements);
    void e2_InitialiserColonnesUeALaCarte();
    void e2_InitialiserColonnesEcALaCarte(int modalite);
    void e2_InitialiserColonnesAilleurs();
    void e2_InitialiserColonnesConservation();
    void e2_InitialiserColonnesCompensation();
    // Step 3.
    void e3_InitialiserMatriceCentrale();
    void e3_DimensionnerMatriceCentrale();
    // Step 4.
    void e4_InitialiserResultats();
    // Steps 5 to 7.
    void e5_InitialiserInscriptionsUe();
    void e6_InitialiserInscriptionsEc();
    void e6_NettoyerEcVides();
    void e6_NettoyerUeVides();
    void e6_InitialiserOnglets();
    void e7_InitialiserCompensations();
    void e7_InitialiserInscriptionsCompensation();
    void e7_FinaliserMatriceCentrale();
    void e7_FinaliserSession();

    void profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int resultat, int cle);
    static void teinteDeGenre(int type, QColor& fond, QColor& texte);

    // Actions.
    void changerSession();
    void changerTri();
    // Shows the columns [debut, end of its section).
    void limiterMatriceColonnes(int debut);
    void cliquerOnglet(int ligne, int colonne);
    void choisirDansListe();
    void afficherComptage(int ligne);
    void afficherPhoto(int ligne);
    void afficherDetailEc(int ligne, int colonne);
    void afficherDetailEtudiant();
    void afficherInformationsPointsJury();
    // The chosen layout of the export pop-up, on the grid as it stands.
    void afficherExportation();
    // The grid's quit: offers to save the changes, hides the grid and tells the minutes, which
    // close and release their lock. Escape and the close box come here too.
    void quitterMatrice();
    // Before the minutes are opened again over this grid: the unsaved-changes question of the
    // quit; false when the grid must stay (kept, a failed save, the student detail still open).
    bool peutEtreAbandonnee() override;
    // The student detail is shown in the grid's views: the controls that would lose or misplace
    // what it sends back are frozen until it closes.
    bool detailOuvert() const { return detailOuvert_; }

    // Saving and validating. Each action writes every row it sends in one transaction, or none.
    void sauverMatrices();
    void validerSession();
    void devaliderEtudiant();
    void revaliderEtudiant();
    bool sauverBilan();
    bool sauverSession();
    // The records of a row, each closed by its own "$" per field; empty when the row has none.
    QString construireBilanSemestrePourRow(int ligne);
    QString construireBilanUePourRow(int ligne, int colonneC);
    QString construireBilanEcPourRow(int ligne, int colonne);
    QString construireBilanCompensationPourRow(int ligne, int colonne);
    QString construireSessionSemestrePourRow(int ligne);
    QString construireSessionUePourRow(int ligne, int colonneC);
    QString construireSessionEcPourRow(int ligne, int colonne);
    QString construireSessionCompensationPourRow(int ligne, int colonne);
    // The four chains of a row (semester, units, elements, compensations), each closed by "$".
    QStringList chainesDeLigne(int ligne, bool session);
    // The rule (its level in the semester block) of a compensation mark column.
    QString regleDeColonne(int colonne) const;
    QPushButton* quitterButton() const;
    void executerNotification(const foundation::Notification& n);
    void marquerChangement() override;

    // The state the session gives a control (by object name), whether or not its action is
    // plugged in yet.
    bool etatControle(const QString& nom) const;
    // Gives a control that state; it is enabled only once its action is plugged in (its property
    // "branche").
    void activer(QWidget* controle, bool oui);

    // Queries.
    bool comparerLigne(int i, int j);
    int classerMention(const QString& code) const;
    // The diploma year's mention floors, as the mention rule takes them.
    QList<PlancherMention> planchers() const override;
    QString chercherInformationsPourModule();
    QString chercherInformationsPourModule(int mrueKey);
    QString chercherInformationsPointsJury(int mrecKey);
    // The row whose row header carries etudNumero, -1 when none.
    int ligneDeEtudiant(int etudNumero) const;
    // The track-semester a row's semester registration was loaded with: the grid's own, or that of
    // a diploma year this one takes over.
    int placementDeLigne(int ligne) const;

    // Where the jury's computations plug in: run on a row (a cell of the row changed). Empty until
    // the computations are given to the grid.
    std::function<void(int ligne)> executerCalculPourLigne;
    // The computations run on this grid's cells (made at load).
    CalculsGrille* calculs() const { return calculs_; }

    // Outlets.
    QDialog* oconstPanel() const { return panel_; }
    HackedMatrix* ligneMatrix() const override;
    HackedMatrix* blocageTagMatrix() const override;
    HackedMatrix* comptageTagMatrix() const override;
    HackedMatrix* diplomeMatrix() const override;
    HackedMatrix* bonificationMatrix() const override;
    HackedMatrix* colonneMatrix() const override;
    HackedMatrix* choixMatrix() const override;
    ui::Matrix* ongletMatrix() const { return ongletMatrix_; }
    ui::Matrix* scrollMatrix() const { return scrollMatrix_; }
    ui::Matrix* comptageUeCodeMatrix() const { return comptageUeCodeMatrix_; }
    ui::Matrix* comptageUeNoteMatrix() const { return comptageUeNoteMatrix_; }
    ui::Matrix* comptageUeCoeffMatrix() const { return comptageUeCoeffMatrix_; }
    QDialog* ocomptagePanel() const { return comptagePanel_; }
    QLabel* ocomptageTIdentite() const { return comptageTIdentite_; }
    QLabel* ocomptageTSemestre() const { return comptageTSemestre_; }
    QComboBox* scrollCB() const;
    QComboBox* sessionPopUp() const;
    QComboBox* triPopUp() const;
    QLabel* ueTLibelle() const;
    QLineEdit* outil(const char* nom) const override;
    QPushButton* bouton(const char* nom) const override;
    QScrollArea* choixView() const;
    QScrollArea* colonneView() const;
    QWidget* gaucheView() const;
    QWidget* droiteOngletView() const;
    QWidget* droiteListeView() const;

    orm::DisplayGroup& etudiantEOD() { return etudiantEOD_; }
    orm::DisplayGroup& ueEOD() { return ueEOD_; }
    orm::DisplayGroup& ecEOD() { return ecEOD_; }
    orm::DisplayGroup& compensationEOD() { return compensationEOD_; }
    const QList<orm::RecordPtr>& myMentionArray() const { return myMentionArray_; }
    const QList<QVariantList>& myComptageSemArray() const override { return myComptageSemArray_; }
    const QList<QVariantList>& myComptageUeArray() const override { return myComptageUeArray_; }
    const QList<QVariantList>& myComptageEcArray() const override { return myComptageEcArray_; }
    const QList<QVariantList>& myCompensationArray() const override { return myCompensationArray_; }
    const QList<int>& myALaCarteArray() const { return myALaCarteArray_; }
    const QList<int>& myAilleursArray() const { return myAilleursArray_; }
    const QList<int>& myConservationArray() const { return myConservationArray_; }
    // Every regular unit block, in column order: what the tabs and the list page through.
    struct OngletUe {
        int colonne = 0; // column A of the block
        QString code;
        int mrueKey = 0;
        int mparKey = 0;
    };
    const QList<OngletUe>& ongletsUe() const { return ongletsUe_; }
    UtilPhoto* toUtilPhoto() const { return toUtilPhoto_.get(); }
    OBPVExportation* toOBPVExportation() const { return toOBPVExportation_.get(); }
    int pageOnglets() const { return pageOnglets_; }
    // The columns shown: [debut, fin).
    int colonneDebut() const { return colonneDebut_; }
    int colonneFin() const { return colonneFin_; }

    // Context.
    int mySemestre = 0, mySemestre2 = 0, myMsemKey = 0, myMrsemKey = 0, myMparKey = 0, myMrsemCom = 0, myMparCom = 0;
    bool estSemestriel = true, estMonoSemestre = true;
    int lePublic = 0, laPresentation = 0;
    // Semester constants.
    int lEtat = 10;
    // Working state.
    int laSession = 0, leTri = 0, leDetail = 0;
    bool yaEuDevalidation = false;
    float myHRef = 460.0f;


private:
    // The registration fields the grid reads, in the order of their names given to the base.
    enum Champ { Etud, Clef, Unite, Dispense, Etat, Note1, Note2, Mention1, Mention2, Points1, Points2, Absence1, Absence2, Jury,
                 Ponderation, Base, Coeff, Idipl, Version, NbChamps };
    // One registration row, read from a record or straight from the database.
    using Ligne = Rangee;
    // The steps 0 to 7.
    int nombreDEtapes() const override { return 8; }
    void executerEtape(int etape) override;
    void e4_ChercherResultats(const std::function<void(const Ligne&)>& placer);
    void parcourirLignes(const QString& entite, const orm::QualifierPtr& q, const QList<Champ>& lus,
                         const std::function<void(const Ligne&)>& placer);
    void parcourirInscriptions(const QString& entite, const QString& annee, const QList<Champ>& lus,
                               const std::function<void(const Ligne&)>& placer);
    QList<Champ> deuxiemeSession(const QList<Champ>& champs) const;
    using ParUnite = QHash<int, QList<orm::RecordPtr>>;
    struct CleTri {
        int alpha = 0, credits = 0, mention = 0;
        double note = 0;
    };
    static constexpr int kTourner = -2; // the tab that turns the page of the unit tabs
    ParUnite inscriptions(const QString& entite, const QString& annee);
    QString chercherAbsence(const Ligne& r, const QString& note);
    bool colonneVide(int c) const;
    void retirerColonne(int c);
    void redimensionnerColonnes();
    CleTri cleTri(int ligne) const;
    bool avant(const CleTri& i, const CleTri& j) const;
    orm::QualifierPtr qualifierUnites(const QString& cle) const;
    QList<orm::RecordPtr> substitutions() const;
    void viderListes() override;
    void ecrireSeparateur(int c);
    void ecrireEntete(int c, int genre, const QStringList& textes, const QColor& fond, const QColor& texte, bool bloc);
    void ecrireBloc(int c, const orm::RecordPtr& r, int numero, const QColor& couleur, bool carte, int modalite);
    void ecrireEc(int c, const orm::RecordPtr& r, const QColor& couleur);
    int cleDeBloc(int colonneA) const;
    bool blocPresent(int mrueKey) const;
    // The registration keys of one kind for all the grid's students, in row order, once per track.
    QList<int> unitesInscrites(const QString& entite, const QString& cleUnite, const QString& format,
                               const QVariantList& arguments);
    void construireBlocsUnites(const QList<int>& cles, const QString& vue);
    void placerInscriptionUe(const Ligne& r, int c);
    void placerInscriptionEc(const Ligne& r, int c);
    // The saved results of the rules for the whole track in one fetch, each row with its rule's level.
    void e7_ChercherInscriptionsCompensation(const std::function<void(const Ligne&, const QString& niveau)>& placer);
    // One saved result into the row's result and mark cells of a rule (its mark column).
    void e7_AffecterInscriptionsCompensation(const Ligne& r, int colonne);
    QString valeurSession(const Ligne& r, Champ session1);
    QString valeurCalculee(const Ligne& r, Champ session1);
    QString texteCalcule(const QVariant& v) const;
    void afficherOnglets();
    void selectionnerSession(int tag);
    // Steps 1 to 7 again on the students of step 0.
    void reconstruire() { executerEtapes(1); }
    // Saving.
    void brancherSauvegarde();
    bool aDroitJury() const;
    QString abreviationAbsence(bool justifiee) const;
    QString noteDeCellule(int ligne, const QString& texte, bool absences);
    int codeAbsence(const QString& texte) const;
    bool estSaisie(const QString& texte) const;
    bool exclue(const QColor& fond) const;
    QList<int> lignesASauver();
    // `envoyees`: the calls already listed for each student (idiplNumero), each moving his row's
    // version on once.
    QList<QPair<QString, QVariantMap>> appels(const QList<int>& lignes, bool session, QStringList& libelles, QHash<int, int>& envoyees);
    // After the calls went through, the rows hold the versions they moved to.
    void avancerVersions(const QHash<int, int>& envoyees);
    void auditer(const QString& action);
    bool sauver(bool session, const QString& action);
    // The version of each row's semester registration (its track-semester and version) by
    // idiplNumero, as step 4 loaded it and as the saves since moved it.
    struct VersionLigne {
        int mrsem = 0;
        int version = 0;
    };
    QHash<int, VersionLigne> versions_;
    // As the details take them (VersionsJury.h), and as they give them back.
    QVariantMap versionsEnInfo() const;
    void reprendreVersions(const QVariantMap& versions);
    // The element jury points of a cell, by idiplNumero and element placement: as loaded, then as
    // the student detail sends them back.
    QHash<QPair<int, int>, QString> juryEc_;
    QString juryDeCellule(int ligne, int colonne) const;
    // The student detail: the cell it was opened on (the student's idiplNumero, the column), and
    // the frozen controls' states to give back.
    bool detailOuvert_ = false;
    int detailIdipl_ = 0, detailColonne_ = -1;
    QList<bool> etatsGeles_;
    void gelerPourDetail(bool oui);

    std::unique_ptr<Ui::OBPVMatrice> form_;
    QDialog* panel_ = nullptr;
    QDialog* comptagePanel_ = nullptr;
    QLabel* comptageTIdentite_ = nullptr;
    QLabel* comptageTSemestre_ = nullptr;
    ui::Matrix* ongletMatrix_ = nullptr;
    ui::Matrix* scrollMatrix_ = nullptr;
    ui::Matrix* comptageUeCodeMatrix_ = nullptr;
    ui::Matrix* comptageUeNoteMatrix_ = nullptr;
    ui::Matrix* comptageUeCoeffMatrix_ = nullptr;

    orm::DisplayGroup etudiantEOD_, ueEOD_, ecEOD_, compensationEOD_, iueEOD_, iecEOD_, icompensationEOD_;
    QList<orm::RecordPtr> myMentionArray_;
    QList<QVariantList> myCompensationArray_, myComptageSemArray_, myComptageUeArray_, myComptageEcArray_;
    QList<int> myALaCarteArray_, myAilleursArray_, myConservationArray_;
    QList<OngletUe> ongletsUe_;
    std::unique_ptr<UtilPhoto> toUtilPhoto_;
    std::unique_ptr<OBPVExportation> toOBPVExportation_;
    QList<orm::RecordPtr> etudiantsLus_; // the track's semester registrations, before step 1's filter
    QHash<int, int> placements_;         // their track-semesters by idiplNumero
    QHash<int, int> lignes_, lignesIdipl_; // rows by etudNumero, by idiplNumero
    int rangDe(const Ligne& r) const;
    int carteColonne_ = -1, reglesColonne_ = -1;
    bool construitAilleurs_ = false;
    QHash<QString, bool> etats_;
    QFont police_;
    int pageOnglets_ = 0;
    int colonneDebut_ = 0, colonneFin_ = 0;
    bool substitutionsLues_ = false;
    QList<orm::RecordPtr> substitutions_;
    CalculsGrille* calculs_ = nullptr;
};
