#pragma once
// The tab of the C2I certificate window for the certificates validated by marks: the three parts'
// lists and the final list, one shown at a time, for the chosen certificate and semester parity.
#include "OC2IOnglet.h"

#include <QPointer>

#include <array>
#include <memory>

namespace Ui {
class OC2ICInscNotes;
}
namespace ui {
class Matrix;
}
class QPushButton;
class OC2IINPartie;
class OC2IINPartieFinale;
class Superviseur;

class OC2ICInscNotes : public OC2IOnglet {
    Q_OBJECT
public:
    explicit OC2ICInscNotes(QObject* parent = nullptr);
    ~OC2ICInscNotes() override;

    void load() override;
    void loadNotifications() override {}
    QWidget* view() const override { return oconstView_; }
    void setTVEnabled(bool on) override;
    void selectionnerEOD(const QVariant& c2ieKey) override;
    void rafraichirElements(const QString& table) override;

    void loadOngletBox(int tag);
    void semestreWillChange();
    void imprimer();
    void exporter();

    Ui::OC2ICInscNotes* ui() const { return ui_.get(); }
    ui::Matrix* oconstTSemestre() const { return oconstTSemestre_; }
    OC2IINPartie* toOC2IINPartie(int niveau) const { return parties_[niveau - 1].get(); }
    OC2IINPartieFinale* toOC2IINPartieFinale() const { return finale_.get(); }
    QPushButton* goButton(int tag) const;

    int myEntete = 0;
    int myNiveau = 0;
    int myType = 0;
    int myAction = 1;
    int mySemestre = 1;

private:
    Superviseur* app() const;
    void colorer(QWidget* w, int tag);
    void appliquerBoutons();

    std::unique_ptr<Ui::OC2ICInscNotes> ui_;
    QPointer<QWidget> oconstView_;
    ui::Matrix* oconstTSemestre_ = nullptr;
    std::array<std::unique_ptr<OC2IINPartie>, 3> parties_;
    std::unique_ptr<OC2IINPartieFinale> finale_;
    bool actif_ = true;
};
