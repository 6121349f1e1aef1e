#pragma once
// What the registration grids share: the students of the diploma year in rows, registration
// placements (tracks or elements) in columns with a counter under each, a mark in each cell where
// the student is registered; the semester choice; the closed and open states; a click that
// registers or unregisters and is undone when the database refuses.
//
// Rows and columns are each read once per build, and the registrations of every column in one
// fetch, placed by their student through a table of rows.
#include "CadrillageView.h"
#include "ControleurMatrice.h"
#include "HackedMatrix.h"
#include "OGestionModule.h"
#include "VersionsChargees.h"
#include "access/DisplayGroup.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QScrollArea;
namespace ui {
class Matrix;
}

class OIPedagogiqueGrille : public ControleurMatrice {
    Q_OBJECT
public:
    ~OIPedagogiqueGrille() override;

    virtual void load();
    virtual void loadNotifications() {}
    // Shows the window for the chosen diploma year; nothing when none is chosen or it is on screen.
    void afficher();
    void setTVEnabled(bool on) { TVSetEnabled = on; }

    virtual void ouvrirMatrices();
    virtual void fermerMatrices();
    // The window closes only while the grid is closed for changes.
    bool windowShouldClose();
    void semestreWillChange();
    // A click on a grid cell: the cell has already changed its state.
    void profilerMatrices(int ligne, int colonne);
    void positionnerMatrices();

    QWidget* oconstPanel() const { return panel_; }
    HackedMatrix* ligneMatrix() const { return ligneMatrix_; }
    HackedMatrix* colonneMatrix() const { return colonneMatrix_; }
    HackedMatrix* comptageMatrix() const { return comptageMatrix_; }
    HackedMatrix* choixMatrix() const { return choixMatrix_; }
    CadrillageView* choixView() const { return choixView_; }
    ui::Matrix* oconstTSemestre() const { return oconstTSemestre_; }
    QLineEdit* oconstTTitre() const { return oconstTTitre_; }
    QPushButton* ouvrirButton() const { return ouvrirButton_; }
    QPushButton* fermerButton() const { return fermerButton_; }
    orm::DisplayGroup& ligneEOD() { return ligneEOD_; }
    orm::DisplayGroup& colonneEOD() { return colonneEOD_; }

    // The cell as the user sees it: registered (1) or not (0); the counter of a column.
    int etat(int ligne, int colonne);
    int compteur(int colonne);
    // The grid cell clicked as the user clicks it: state changed, then the action.
    void cliquer(int ligne, int colonne);

    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0;
    float myHRef = 521.0f;
    QString myPrimaryKey;
    QString myAction;
    bool myBool = false;
    bool TVSetEnabled = false;

protected:
    explicit OIPedagogiqueGrille(QObject* parent);

    struct Vues {
        QWidget* panel;
        QScrollArea *ligneZone, *colonneZone, *comptageZone, *choixZone;
        QWidget *ligneView, *colonneView, *comptageView;
        CadrillageView* choixView;
        QWidget* semestreCadre;
        QLineEdit* titre;
        QPushButton *ouvrir, *fermer;
    };
    // The form set up in a new window, and the outlets the grids share.
    template <class Forme>
    static Vues monter(Forme& f)
    {
        auto* panel = new QWidget(nullptr, Qt::Window);
        f.setupUi(panel);
        return {panel,       f.ligneZone,   f.colonneZone,    f.comptageZone,  f.choixZone,   f.ligneView,   f.colonneView,
                f.comptageView, f.choixView, f.semestreCadre, f.oconstTTitre, f.ouvrirButton, f.fermerButton};
    }
    void lier(const Vues& v);
    // A choice of cells in one row, tagged 0, 1... from the left, the first one chosen.
    static ui::Matrix* choixEnLigne(QWidget* cadre, const QString& nom, const QStringList& titres);

    // Reads everything again for the chosen diploma year and builds the grid.
    virtual void configurerMatrices() = 0;
    // After another semester is chosen.
    virtual void changerDeSemestre() = 0;
    // The grid's column texts and look.
    virtual QString texteColonne(const orm::RecordPtr& r) const = 0;
    virtual int tagColonne(const orm::RecordPtr& r) const = 0;
    // Columns of one key share a colour; the colour steps at each change of key.
    virtual QVariant cleCouleur(const orm::RecordPtr& r) const = 0;
    // After red (the third colour): back to black, or on to blue.
    virtual bool noirApresRouge() const = 0;
    // The row colours and the marks of the registrations.
    virtual void affecterMatrices() = 0;
    // Runs the procedure of a click; answers whether it was saved.
    virtual bool validerMatrices(int ligne, int colonne, int etat) = 0;
    // Builds the grid again as now stored, the choices of semester and columns kept: after a save
    // refused because another user changed a student since the grid read him.
    virtual void recharger() = 0;
    // Whether the cell may change at all, asked before its transaction opens (an alert waits for
    // the user, a transaction must not).
    virtual bool accepterChangement(int /*ligne*/, int /*colonne*/) { return true; }
    virtual QString tableInscriptions() const = 0;
    // The other controls that follow the open and closed states.
    virtual void etatOuvert(bool ouvert) { Q_UNUSED(ouvert); }
    // Why a grid without rows or columns does not open; empty: nothing is said.
    virtual QString raisonGrilleVide() const { return {}; }

    void selectionnerSemestres();
    void nettoyerMatrices();
    void selectionnerLignes();
    void initialiserMatrices();
    void dimensionnerMatrices();
    // Marks the registrations (rows of the entity with idiplNumero and the column key) and counts
    // them: the rows go straight into the cells, no record is made of them.
    void placerInscriptions(const QString& entite, orm::QualifierPtr qualifier, const QString& cleColonne);
    // Whether the grid's columns are only the one empty cell of a cleared matrix.
    bool sansColonne() const { return colonneEOD_.displayedObjects().isEmpty(); }
    bool sansLigne() const { return ligneEOD_.displayedObjects().isEmpty(); }
    // The row of a student, -1 when he is not listed.
    int ligneDe(const QVariant& idiplNumero) const { return lignes_.value(idiplNumero.toLongLong(), -1); }
    void montrerEtat(int ligne, int colonne);
    void rafraichirMatrices(ui::CellMatrix* matrice, bool pourContexte);
    void compter(int colonne, int plus);
    void colorerLigne(int ligne, const QColor& couleur);
    // The selected row and column headers light; the former ones go out.
    void selectionnerEntetes(int ligne, int colonne);
    // The fetch of the registrations of all the columns at once: "key = a or key = b ...".
    orm::QualifierPtr qualifierColonnes(const QString& cle) const;
    // The registration right, checked when a write runs: "Impossible ..." without it.
    bool droitEcriture();
    // Audit and broadcast of a saved change.
    // The grid's change and its audit entries (key, action) in one transaction, the other windows
    // told once it is committed: a registration made at the same moment elsewhere then finds who
    // made this one.
    bool ecrireEtJournaliser(const std::function<bool()>& ecrire, const QList<QPair<QString, QString>>& entrees);
    // A registration of the students `etudiants`, sent with the versions of their semester
    // registrations as the grid read them; the grid saves on from those given back, and builds
    // itself again once the action is over when another user had changed one of them.
    bool executerSousVersions(const QString& procedure, QVariantMap arguments, const QList<qlonglong>& etudiants);
    // After an action's transaction: the grid as now stored, when a save was refused for that.
    bool rechargerSiRefuse();

    orm::RecordPtr etudiant(int ligne) const { return ligneEOD_.displayedObjects().value(ligne); }
    orm::RecordPtr placement(int colonne) const { return colonneEOD_.displayedObjects().value(colonne); }

    QPointer<QWidget> panel_;
    QWidget *ligneView_ = nullptr, *colonneView_ = nullptr, *comptageView_ = nullptr;
    QScrollArea *ligneZone_ = nullptr, *choixZone_ = nullptr;
    CadrillageView* choixView_ = nullptr;
    HackedMatrix *ligneMatrix_ = nullptr, *colonneMatrix_ = nullptr, *comptageMatrix_ = nullptr, *choixMatrix_ = nullptr;
    ui::Matrix* oconstTSemestre_ = nullptr;
    QLineEdit* oconstTTitre_ = nullptr;
    QPushButton *ouvrirButton_ = nullptr, *fermerButton_ = nullptr;
    orm::DisplayGroup ligneEOD_, colonneEOD_;

private:
    QHash<qlonglong, int> lignes_;
    VersionsDesEtudiants versions_;
    bool aRecharger_ = false;
    bool eventFilter(QObject* objet, QEvent* event) override;
};

// A grid window as its manager knows it.
template <class Grille>
class FenetreGrille : public OFenetre {
public:
    explicit FenetreGrille(QObject* parent = nullptr) : OFenetre(parent), controleur_(new Grille(this)) {}
    void load() override { controleur_->load(); }
    void loadNotifications() override { controleur_->loadNotifications(); }
    void setTVEnabled(bool on) override { controleur_->setTVEnabled(on); }
    void afficher() override { controleur_->afficher(); }
    Grille* controleur() const { return controleur_; }

private:
    Grille* controleur_;
};
