#pragma once
// The assignment grid of the extra transcript lines: one row per student of the track's semester,
// one column per level (1, 2, 3) where the code of a line of that level is typed. A level cell
// shows the code and carries the line's mdivKey as its tag (0 for none); saving sends the three
// levels' chains at once.
#include "ControleurMatrice.h"
#include "access/DisplayGroup.h"

#include <QVariant>

#include <memory>

class KVADataBusOC;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
namespace Ui {
class OBRAutreMatrice;
}

class OBRAutreMatrice : public ControleurMatrice {
    Q_OBJECT
public:
    explicit OBRAutreMatrice(QObject* parent = nullptr);
    ~OBRAutreMatrice() override;

    QWidget* view() const { return view_; }
    void load();
    void loadNotifications();
    void awakeFromNib();
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    // Closed (NO): the open button alone; open (YES): quit and the matrices.
    void initialiserOConstBoutons(bool ouvert);

    void selectionnerEOD(const QVariant& fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int msemOrdre);
    void nettoyerMatrices();
    void chercherEtudiants();
    // The lines typed codes are checked against: those of the year and semester block shown.
    void chercherDivers();
    void initialiserMatrices();
    void affecterMatrices();
    QList<orm::RecordPtr> chercherAffectations();

    bool ouvrirMatrices();
    bool quitterMatrices();
    // The save button: asks, then saves.
    void sauverMatricesAvecQuestion();
    bool sauverMatrices();
    // The end of an edit of a level cell.
    void verifierDonnee(int ligne, int colonne);
    bool executerProcedureSauverNiveau(const QString& niveau1, const QString& niveau2, const QString& niveau3);
    void positionnerMatrices();

    ui::CellMatrix* ligneMatrix() const;
    ui::CellMatrix* choixMatrix() const;
    QPushButton* ouvrirButton() const;
    QPushButton* sauverButton() const;
    QPushButton* quitterButton() const;
    QLabel* message1TF() const;
    QLabel* message2TF() const;
    orm::DisplayGroup& oconstEOD() { return oconstEOD_; }
    orm::DisplayGroup& diversEOD() { return diversEOD_; }

    // The grey of a level, shared with the list of lines.
    static QColor couleurDeNiveau(int niveau);

    QVariant myKey;
    int myYear = 0, myLevel = 0, myMrsemkey = 0, myMsemkey = 0, myMsemordre = 0;
    bool yaDuChangement = false, yaEuSauvegarde = false, TVSetEnabled = false;
    float myWRef = 240.0f, myHRef = 195.0f;

private:
    KVADataBusOC* bus() const;
    // The level cell of a row back to the code of the line it carries.
    QString codeDeLigne(int mdivKey) const;

    std::unique_ptr<Ui::OBRAutreMatrice> form_;
    QWidget* view_ = nullptr;
    orm::DisplayGroup oconstEOD_, diversEOD_;
    // The line of each student and level as loaded (0 for none): a save sends only what changed,
    // with what it replaces.
    QHash<QPair<int, int>, int> charges_;
};
