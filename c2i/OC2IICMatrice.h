#pragma once
// A C2I competence grid: the candidates of one part (or of the final level) in rows, the part's
// competences in columns, each cell "O", "N" or empty. The label, check and date columns and the
// cells are matrices kept in step by the grid base; the cells hold the grid's state (texts as
// typed, the stored record's key as tag, red for a cell in error). The rules that decide what may
// be typed and stored are in ReglesGrilleC2I. Opened for typing, closed with the save question;
// at the final level the detail of a candidate is opened from the label column.
#include "GrilleJuryBase.h"
#include "OC2IICExportation.h"
#include "OC2IICImportation.h"
#include "ReglesGrilleC2I.h"

#include <QDate>
#include <QPointer>

class HackedMatrix;
class OC2IICDetail;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

class OC2IICMatrice : public GrilleJuryBase {
    Q_OBJECT
public:
    explicit OC2IICMatrice(QObject* parent = nullptr);
    ~OC2IICMatrice() override;

    void load();
    void loadNotifications();
    QWidget* view() const { return oconstView; }
    void setTVEnabled(bool on);

    void initialiserConstantes(const QString& code, int cle, int annee, int niveau, int parite);
    void nettoyerConstantes();

    // The whole grid built again from the database; each kind of row read once.
    void chargerMatrices();
    bool validerEtape0();
    void validerEtape1();
    void validerEtape2();
    void validerEtape3();
    void validerEtape4();
    void validerEtape5();
    // The candidates read again with the same filters and the cells rebuilt (rows and columns kept).
    void rafraichirDonneesCentrales();

    void ouvrirMatrice();
    // False when the grid stays open.
    bool fermerMatrice();
    // The grid closed without the question "Fermer ?": its save question when it holds changes
    // (save, drop or stay), and a candidate's detail closed. False when it stays open.
    bool quitter();
    void limiterMatrices();
    void profilerSelection(int ligne);
    void selectionnerTout(bool cocher);
    void initialiserDatesJury();
    void afficherDetail(int ligne);
    void executerNotification(const QVariantMap& userInfo);

    // Typing ended in a competence cell.
    void executerCalculPourLigne(int ligne, int colonne);
    void modifierJury();
    bool modifierJuryMatrice();
    // The save button's question, then the save.
    void sauverMatrice(bool demander);
    // Checks, then every row in one transaction; false when nothing was stored.
    bool sauverMatrice();
    void valider();
    bool validerMatrice();
    void imprimer() {}

    // The file exchanges asked from the tab, each after its question; never while the grid is
    // open. The imports load the grid again once rows were stored.
    bool exporter();
    bool importer();
    bool importerFichierQcm();
    bool importerFichierIntermediaire();
    bool estOuverte() const { return ouverte_; }
    OC2IICExportation toOC2IICExportation;
    OC2IICImportation toOC2IICImportation;

    // The cells as the rules read them.
    orvanel::c2i::GrilleC2I grilleCourante() const;
    int nombreCoches() const;

    // ---- state
    QString myCode;
    int myKey = 0, myYear = 0, myLevel = 0, myParite = 1, myStarter = 0, myPosition = -1, myCandidat = -1;

    // ---- outlets
    QPointer<QWidget> oconstView;
    HackedMatrix *cocheMatrix = nullptr, *ligneMatrix = nullptr, *dateMatrix = nullptr, *colonneMatrix = nullptr, *choixMatrix = nullptr;
    QScrollArea *cocheView = nullptr, *ligneView = nullptr, *dateView = nullptr, *colonneView = nullptr, *choixView = nullptr;
    QPushButton *ouvrirButton = nullptr, *fermerButton = nullptr, *sauverButton = nullptr, *modifierJuryButton = nullptr;
    QPushButton *choixResultatButton = nullptr, *choixPopulationButton = nullptr, *choixJuryButton = nullptr;
    QPushButton *toutButton = nullptr, *rienButton = nullptr;
    QComboBox *choixResultatPUB = nullptr, *choixPopulationPUB = nullptr, *choixJuryPUB = nullptr, *modifierJuryPUB = nullptr, *modifierDatePUB = nullptr;
    QLabel *erreurMessage = nullptr, *compteurMessage = nullptr;
    OC2IICDetail* toOC2IICDetail = nullptr;

    // The colours of the levels (1 to 4) and of the competence headings by part and type.
    static QColor couleurNiveau(int niveau);
    static QColor couleurEntete(int type);

    int nombreDEtapes() const override { return 6; }
    void executerEtape(int etape) override;
    void viderListes() override;

private:
    struct Candidat {
        int numero = 0;
        bool externe = false;
        QString nom, prenom;
        QDate date;
        int etat = 0;
        QString resultat;
        int marqueur = 0;
        int version = 0; // of his record, as loaded
    };
    struct Competence {
        int cle = 0, niveau = 0;
        QString code, type;
    };
    struct Resultat {
        bool externe = false;
        int numero = 0, cle = 0;
        bool acquis = false;
    };

    QList<Candidat> candidats_;
    QList<Competence> competences_;
    bool ouverte_ = false;

    orm::QualifierPtr qualifierCandidats() const;
    QList<Candidat> lireCandidats(const orm::QualifierPtr& q);
    QList<orm::RecordPtr> juriesDeParite(int parite) const;
    void placerResultats(const orm::QualifierPtr& q, int seulementLigne = -1);
    void ecrireLigne(int r, const Candidat& c);
    void viderCellulesLigne(int r);
    void colorerLigne(int r);
    void gererAccesMatrice(bool on);
    void marquer(int r, int c, int etat); // 0 brown, 1 heading colour, 2 red
    bool enErreur(int r, int c) const;
    void poster(int position);
    bool ecrire(const QList<int>& lignes, const QString& action);
};
