#pragma once
// The diploma jury grid of a level: one row per student, one column per semester of the degree
// (1 to 2L), the diploma result, the title and the waiting mark beside them. The diploma jury
// minutes hand it the track-semester and run its loading steps 0 to 7; the jury then computes,
// forces and awards titles on the selected rows with the award rules (CalculsDiplome).
//
// Nine matrices: seven row-aligned ones kept in the same order by the grid base (row header,
// waiting, title, diploma result, selection, centre, and the parallel matrix that carries each
// semester result's key and compensation marker), and two column headers (the semesters, and the
// strip under them). Row r of each belongs to one student; the row header's tag is his etudNumero.
#include "GrilleJuryBase.h"
#include "CalculsDiplome.h"
#include "SauvegardeDiplome.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"
#include "foundation/Decimal.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class HackedMatrix;
class ODPVExportation;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QScrollArea;
class UtilPhoto;
namespace Ui {
class ODPVMatrice;
}

class ODPVMatrice : public GrilleJuryBase, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    explicit ODPVMatrice(QObject* parent = nullptr);
    ~ODPVMatrice() override;

    // Set-up, once.
    void load();
    void loadNotifications();

    // From the minutes: the track-semester chosen, with the selected diploma year.
    void initialiserConstantes(int mrsemKey, int mparKey, const QString& libelle);
    // The same without the main window's selection (the tests).
    void initialiserContexte(const QVariant& fspnKey, const QVariant& fannKey, int niveau, const QString& fdipCode, const QString& fgraCode,
                             int mrsemKey, int mparKey, const QString& libelle);
    void nettoyerConstantes();

    // Step 0 is false after its alert (no mention floor): the loading stops there.
    bool validerEtape0();
    void validerEtape1();
    void validerEtape2();
    void validerEtape3();
    void validerEtape4();
    void validerEtape5();
    void validerEtape6();
    void validerEtape7();

    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                   bool avecBool) const;
    int construireMention(const QString& mention) const { return diplome::construireMention(mention); }

    // Actions of the grid window.
    void calculerTout();
    void viderTout();
    void forcerCalcul();
    void calculerTitre(int ligne);
    void changerContrainte();
    void changerCompSelection();
    void changerCompAnnuelle();
    void changerTri();
    void afficherNotes();
    void afficherPhoto(int ligne);
    void profilerSelection(int ligne);
    void selectionnerTout();
    void deselectionnerTout();
    void setTVEnabled(bool oui);
    // The layout chosen in the export pop-up, of the grid as it stands.
    void afficherExportation();

    void profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int cle);

    // Saving, quitting and the students waiting for their title (ODPVMatriceSauvegarde.cpp).
    // The save writes the selected rows in one transaction: false, with nothing written, when the
    // right is gone or the database refuses a row for another reason than its credits. Rows refused
    // for their credits are skipped, emptied, and listed in one alert once the others are saved.
    bool sauverBilan();
    // The question on unsaved results before the grid is left: answers whether it may be left.
    bool quitterAvecQuestion();
    void sauverMatrices();
    void quitterMatrice();
    void recupererEtudiantsEnAttente();
    void fermerEtudiantsEnAttente();
    void validerEtudiantEnAttente();
    QDialog* orecupPanel() const;
    ui::TableView* recuperationTBV() const;
    ui::TableView* recupDetailTBV() const;
    orm::DisplayGroup& recuperationEOD() { return recuperationEOD_; }
    orm::DisplayGroup& recupDetailEOD() { return recupDetailEOD_; }
    // The waiting students' tables: registration colours, a moved column sorts; a change of the
    // students' selection, from the table or not, shows the chosen one's curriculum.
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& colonne, int ligne) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* groupe) override;

signals:
    // The grid closed by its quit action: the minutes close and release their lock. The
    // notification of the same name is posted too, with the grid as its object.
    void byODPVMatriceToODiplomePV(ODPVMatrice* grille);

public:
    // The colours the grid's states are kept in.
    static QColor jauneClair() { return QColor(244, 243, 137); }
    static QColor menthe() { return QColor(179, 255, 226); }
    static QColor rougeClair() { return QColor(255, 100, 100); }
    static QColor grisNiveau() { return QColor::fromRgbF(127.0 / 255, 127.0 / 255, 127.0 / 255); }
    static QColor grisSemestre() { return QColor::fromRgbF(0.6667, 0.6667, 0.6667); }

    // Outlets.
    QDialog* oconstPanel() const { return panel_; }
    HackedMatrix* ligneMatrix() const;
    HackedMatrix* attenteMatrix() const;
    HackedMatrix* titreMatrix() const;
    HackedMatrix* diplomeMatrix() const;
    HackedMatrix* selectionMatrix() const;
    HackedMatrix* choixMatrix() const;
    HackedMatrix* idiplMatrix() const;
    HackedMatrix* colonneMatrix() const;
    HackedMatrix* semestreMatrix() const;
    QPushButton* bouton(const char* nom) const;
    QComboBox* popUp(const char* nom) const;
    orm::DisplayGroup& etudiantEOD() { return etudiantEOD_; }
    UtilPhoto* toUtilPhoto() const { return toUtilPhoto_.get(); }
    ODPVExportation* toODPVExportation() const { return toODPVExportation_.get(); }
    const QList<foundation::Decimal>& myMentionArray() const { return myMentionArray_; }

    // Working state.
    QVariant myKey, myYear;
    QString myCode, myGrade;
    int myLevel = 0, myMrsemKey = 0, myMparKey = 0, mySemestre = 0, myFtitKey = 0;
    bool estDiplomant = false;
    int laLimite = 0, laSession = 0, leTri = 0;
    float myHRef = 460.0f;

private:
    // The fields the grid streams, in the order of their names given to the base.
    enum Champ { Clef, Idipl, Etud, Fspn, Fann, Parcours, Semestre, Etat, Dispense, Blocage, Base, Note1, Mention1, Absence1, Note2,
                 Mention2, Absence2, Niveau, Version, NbChamps };
    // One semester result as the grid places it: of each session's mention, only whether there is
    // one and whether it is "Aj"; the base as the central cell's tag takes it.
    enum Mention : quint8 { SansMention, Ajourne, AutreMention };
    struct Resultat {
        int clef = 0, idipl = 0, etud = 0, fspn = 0, fann = 0, parcours = 0, semestre = 0, etat = 0, dispense = 0, blocage = 0,
            absence1 = 0, absence2 = 0, niveau = 0, base = 0, version = 0;
        Mention mention1 = SansMention, mention2 = SansMention;
        QString note1, note2;
    };
    int nombreDEtapes() const override { return 8; }
    void executerEtape(int etape) override;
    void viderListes() override;

    int sessionChoisie() const;
    int tagDe(const char* popUp) const;
    void marquerChangement();
    void brancherSauvegarde();
    bool aDroitBilan() const;
    sauvegarde_diplome::LigneSauvee ligneSauvee(int r) const;
    void apresSauvegarde();
    void afficherCursus();
    void activerCalculs(bool oui);
    QString abreviation(bool justifiee) const;
    diplome::Absences absences() const;
    diplome::Fond fondDe(const QColor& c) const;
    QColor couleurDe(diplome::Fond f) const;
    diplome::LigneDiplome lireLigne(int r) const;
    void lireLigne(int r, diplome::LigneDiplome& l) const; // into a row read before: its room is kept
    void ecrireLigne(int r, const diplome::LigneDiplome& l);
    diplome::Options options() const;

    void lireEtudiants();
    void ajouterLigne(int r, int etud, const QString& nom, const QString& prenom, int dispense, bool attente);
    void profilerLigneCentrale(int r);
    void placerResultatsDiplome(int r, const Rangee& d);
    // The semester results of the rows [debut, fin), each of that kind (0 placement, 1 waiting).
    void placerSemestres(int debut, int fin, int genre);
    void placerResultat(int r, const Resultat& s, int genre, bool contrainte, const diplome::Absences& abs);
    std::vector<Resultat> lireResultats(const orm::QualifierPtr& q);
    void lireSources();
    struct Sources {
        bool lues = false;
        QList<orm::RecordPtr> inscriptions;
        QSet<QPair<int, int>> evolutions;
        QHash<int, QPair<int, int>> annees;
        std::vector<Resultat> resultats;
        std::vector<int> ordre; // the results' indexes in the order they are placed in
        QSet<int> autresLues;   // the other registrations whose results are read
        // The version of each placed result, as loaded or as this program's saves left it.
        QHash<int, int> versions;
    };
    void lireResultatsAutres(const QList<int>& inscriptions);
    void ordonnerDepuis(int debut);
    Sources sources_;
    // The placement's students as step 0 reads them, in the order of their rows.
    struct Etudiant {
        int etud = 0, dispense = 0;
        QString nom, prenom;
    };
    QList<Etudiant> etudiants_;
    int rangMention(const QString& m) const;
    bool doitPreceder(int a, int b) const;

    std::unique_ptr<Ui::ODPVMatrice> form_;
    QDialog* panel_ = nullptr;
    orm::DisplayGroup etudiantEOD_;
    orm::DisplayGroup recuperationEOD_, recupDetailEOD_;
    QList<foundation::Decimal> myMentionArray_;
    std::unique_ptr<UtilPhoto> toUtilPhoto_;
    std::unique_ptr<ODPVExportation> toODPVExportation_;
    QFont police_;
    int nbLignes_ = 0; // the students' rows; an empty grid keeps one blank row
    // The remembered option tags; all three start at 1.
    int contrainte_ = 1, compSelection_ = 1, compAnnuelle_ = 1;
};
