#pragma once
// The extra-lines tab of the transcripts window: the list of the lines of the chosen semester
// block beside the grid that gives them to the students. While the grid is open, the window's
// semester, track and tab controls and the list's buttons stay disabled, so that neither the
// choice nor the lines change under it.
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

class OBRAutreDivers;
class OBRAutreMatrice;
class QWidget;

class OBReleveAutre : public QObject {
    Q_OBJECT
public:
    explicit OBReleveAutre(QObject* parent = nullptr);
    ~OBReleveAutre() override;

    void load();
    void loadNotifications() {}
    QWidget* view() const { return oconstView_; }
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    // The transcripts window's semester matrix, track combo box and tab matrix.
    void setControlesDeLaFenetre(QWidget* semestre, QWidget* parcours, QWidget* onglet);

    // As the transcripts window sends its choice.
    void selectionnerEOD(const QVariant& fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre,
                         bool deliberationSemestrielle, bool monoSemestre);
    void rafraichirElements(const QString& table);

    void ouvrirMatrices();
    void quitterMatrices();
    // Before the window closes: an open grid is quit as its own button does (asking about unsaved
    // codes); answers NO when it stays open.
    bool quitterMatricesOuvertes();

    OBRAutreDivers* toOReleveAutreDivers() const { return toOReleveAutreDivers_.get(); }
    OBRAutreMatrice* toOReleveAutreMatrice() const { return toOReleveAutreMatrice_.get(); }

    bool TVSetEnabled = false;

private:
    void verrouillerFenetre(bool verrou);

    QWidget* oconstView_ = nullptr;
    QPointer<QWidget> oconstTSemestre_, oconstTParcours_, oconstOnglet_;
    std::unique_ptr<OBRAutreDivers> toOReleveAutreDivers_;
    std::unique_ptr<OBRAutreMatrice> toOReleveAutreMatrice_;
};
