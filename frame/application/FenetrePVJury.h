#pragma once
// What the jury minutes windows (a semester's, a diploma's) share. The user chooses a
// track-semester placement of the diploma year in a list; opening takes the placement's lock in
// the database and hands the placement to the window's jury grid, whose loading steps 0 to 7 the
// numbered buttons then run one after the other; closing cleans the grid, releases the lock and
// tells the other modules. While minutes are open the window does not close, and while it is on
// screen the application does not quit.
#include "OGestionModule.h"
#include "access/Record.h"
#include "access/SortOrdering.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class QWidget;

class FenetrePVJury : public OFenetre {
    Q_OBJECT
public:
    ~FenetrePVJury() override;

    // ---- The list of placements

    // An item: "<mrsemKey> ---> <msemKey> ---> <mparKey> ---> <label>" and, for a semester computed
    // in session 1 or 2, " ---> (Session n)"; the label cut so that the keys and the suffix hold
    // in 100 characters.
    static QString itemDeParcours(const QVariant& mrsemKey, const QVariant& msemKey, const QVariant& mparKey, const QString& libelle,
                                  int etatCalcul = 0);
    // The placements of the speciality's valid tracks at those semester numbers of the year: those
    // of the tracks without abbreviation, or when there is none those of the tracks with one
    // (commun, when asked, receives the first of these, the common trunk).
    static QList<orm::RecordPtr> placementsDeParcours(int fspnKey, const QList<int>& semestres, int fannKey, const orm::SortOrderings& triAvec,
                                                      const orm::SortOrderings& triSans, orm::RecordPtr* commun = nullptr);
    // One item per placement, in their order, an item equal to an earlier one left out.
    static QStringList itemsDeParcours(const QList<orm::RecordPtr>& placements, bool avecSession);

    // ---- The buttons

    // A step's title: its number alone when the parameter is empty, else "<n> - <parameter>".
    static QString initialiserLeBouton(const QString& numero, const QString& valeur);
    // The seven steps titled from VREL_BOUTON_PV_BILAN_1 to VREL_BOUTON_PV_BILAN_7.
    void initialiserBoutons();
    // Closed (true): "open" alone; open (false): "close" and step 1.
    void initialiserAffichage(bool ferme);

    // ---- The window

    // Shows the window on the diploma year chosen in the main window; nothing without one, or
    // when it is on screen already.
    void afficher() override;
    // Stores the flag; the choices are enabled with it.
    void setTVEnabled(bool on) override;
    bool lePvEstOuvert() const;
    // A close asked by the user: only while no minutes are open, and the application comes back.
    bool windowShouldClose();

    // ---- Interface actions

    void ouvrirPV();
public Q_SLOTS:
    // Also when the grid's quit is confirmed.
    void fermerPV();

public:
    // Step 0 runs on opening; a failed one closes the minutes again.
    bool validerEtape0();
    void validerEtape(int numero);

    bool executerProcedureInsBilanLock();
    bool executerProcedureDelBilanLock();

    QWidget* panel() const { return c_.panel; }
    QComboBox* parcours() const { return c_.parcours; }
    QPushButton* ouvrirButton() const { return c_.ouvrir; }
    QPushButton* fermerButton() const { return c_.fermer; }
    QPushButton* etapeButton(int numero) const;
    bool isTVEnabled() const { return TVSetEnabled; }
    // The lock is held (from a granted opening to a successful release).
    bool verrouTenu() const { return verrou_; }
    // While it is held, the lock as the grid's saves name it (fspnkey, mrsemkey, fannkey,
    // bloksession); empty otherwise.
    QVariantMap argumentsDuVerrou() const;

    int myKey = 0, myYear = 0, myLevel = 0;

protected:
    struct Controles {
        QWidget* panel = nullptr;
        QComboBox* parcours = nullptr;
        QPushButton* ouvrir = nullptr;
        QPushButton* fermer = nullptr;
        QList<QPushButton*> etapes; // steps 1 to 7
    };
    using OFenetre::OFenetre;
    // Once the window's form is set up: the buttons connected, the close box asked first.
    void installer(const Controles& controles);

    // The window's own choices beside the list, filled on showing from the chosen diploma year
    // (its keys taken already), and enabled or frozen with the list.
    virtual void preparerChoix(const orm::RecordPtr& diplome) = 0;
    virtual void activerChoix(bool on) { Q_UNUSED(on); }
    // Why nothing opens when the list is empty.
    virtual QString sansParcours() const = 0;

    // The grid: the chosen placement handed to it, its steps (false for a failed step 0), its
    // cleaning, and whether loaded minutes may be opened again (its question on unsaved changes).
    virtual void initialiserGrille() = 0;
    virtual bool etapeDeLaGrille(int numero) = 0;
    virtual void nettoyerGrille() = 0;
    virtual bool grillePeutEtreAbandonnee() { return true; }

    // Field i of the chosen item.
    QString champ(int i) const;

private:
    // Cleans the grid and releases the lock; false (the data bus's alert shown) when the release
    // failed: the minutes stay open so that "close" can be tried again. With the server's
    // connection lost the lock is let go without the server.
    bool libererPV();

    Controles c_;
    bool TVSetEnabled = true;
    bool verrou_ = false;
    QString mrsemVerrou_; // the placement whose lock is held
};
