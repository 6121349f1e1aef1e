#pragma once
// The element detail of the jury grid: one line per student registered to an element, one column
// per examination grouped by examination element, and the two session results. A line's result of
// the session comes from its marks through the element's formula or the student's own; the save
// writes the session results, the examination-element results and the own formulas at once. The
// grid opens it on an element column and gets the results back when it closes; a double click on
// an examination opens the jury's marks sheet.
#include "CalculDetailEc.h"
#include "ControleurMatrice.h"
#include "access/DisplayGroup.h"
#include "access/Record.h"
#include "foundation/NotificationCenter.h"

#include <QVariantMap>

#include <memory>

class QDialog;
class QLineEdit;
class QPushButton;
class QScrollArea;
class UtilFormules;
class UtilPhoto;
namespace Ui {
class OBPVDetailEc;
}
namespace ui {
class Matrix;
}

class OBPVDetailEc : public ControleurMatrice {
    Q_OBJECT
public:
    explicit OBPVDetailEc(QObject* parent = nullptr);
    ~OBPVDetailEc() override;

    void load();
    void loadNotifications();
    void executerNotification(const foundation::Notification& n);

    void validerEtape0();
    void validerEtape1();
    void validerEtape2();
    void validerEtape3();
    void validerEtape4();

    // Interface actions.
    void afficherPhoto(int row);
    void afficherDetailExamen(int row, int column);
    void calculerLaLigne(int row);
    void calculerMatrices();
    void sauverMatrice();
    void quitterMatrice();

    // Computes row r with formula F.
    void effectuerCalculsPour(int r, const QString& F);
    void executerCalculPourColonne(const foundation::Notification& n);
    QVariantList recupererNotes();
    bool sauverBilanEc();
    bool executerProcedureSauverBilanEc(const QString& session, const QString& element, const QString& formule);
    void profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int resultat, const QVariant& cle);

    QDialog* odetailPanel() const { return panel_; }
    ui::CellMatrix* ligneMatrix() const;
    ui::CellMatrix* colonneMatrix() const;
    ui::CellMatrix* choixMatrix() const;
    ui::CellMatrix* formuleMatrix() const;
    ui::Matrix* session2Matrix() const { return session2Matrix_; }
    QLineEdit* session1TFormule() const;
    QLineEdit* session2TFormule() const;
    QPushButton* sauverButton() const;
    QPushButton* quitterButton() const;
    QPushButton* calculerButton() const;
    orm::DisplayGroup& etudiantEOD() { return etudiantEOD_; }
    orm::DisplayGroup& examenEOD() { return examenEOD_; }

    // What the student detail shares with this one: the formula as kept, the header of the
    // sessions, examination elements and examinations (one column added to both matrices per
    // header column after the first), a cell's set-up, and a line as the computation takes it.
    static QString nettoyerFormule(const QString& formule);
    static void construireEntetes(ControleurMatrice& c, ui::CellMatrix* colonne, ui::CellMatrix* choix, const QList<orm::RecordPtr>& examens);
    static void profiler(ControleurMatrice& c, ui::MatrixCell cellule, int type, const QString& valeur, int resultat, const QVariant& cle,
                         bool editable);
    static LigneDetailEc ligneDeMatrices(ui::CellMatrix* colonne, ui::CellMatrix* choix, int r, int session, bool verrouillable);
    static bool estOrangeOuMarron(ui::MatrixCell cellule);
    // The results right of the chosen diploma year, checked by every save; refuses with an alert.
    static bool aDroitDeSauver();

    // The backgrounds that carry a cell's state.
    static QColor couleurSession();
    static QColor couleurGroupe();
    static QColor couleurOrange();
    static QColor couleurMarron();

    QString leNom;
    bool estSemestriel = true, estMonoSemestre = true;
    int myIndex = 0;
    int mySemestre = 0, mySemestre2 = 0, myMrsemKey = 0, myMrecKey = 0, myMecKey = 0;
    int laSession = 1, lEtat = 0, leDetail = 0, leTag = 0;
    int myFspnKey = 0, myLevel = 0;
    bool yaDuChangement = false, yaEuSauvegarde = false;
    float myWRef = 600.0f, myHRef = 460.0f;
    // From the grid that opened the detail: the lock of its minutes, and the versions of the
    // students' rows (VersionsJury.h), moved on by each save and given back on quitting.
    QVariantMap verrou, versions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::OBPVDetailEc> form_;
    QDialog* panel_ = nullptr;
    ui::Matrix* session2Matrix_ = nullptr;
    std::unique_ptr<UtilFormules> myFormules;
    std::unique_ptr<UtilPhoto> toUtilPhoto;
    orm::DisplayGroup ecEOD_, etudiantEOD_, examenEOD_;

    void e0_InitialiserOutils();
    void remplirSessions();
    void remplirGroupe(int colonne);
    void remplirExamen(int colonne);
    int ligneDeClef(int clef) const;
    QString formuleDeSession() const;
    bool estBloquee(int r) const;
    QString texteDeNote(const QVariant& note, int absence) const;
    // The three chains of a save, or false after an alert on the first value that cannot go.
    bool construireChaines(QString& session, QString& element, QString& formule);
};
