#pragma once
// The shell of the results windows that work on one semester and one track of the chosen diploma
// year (the constants, the transcripts): the semester cells, the track list, the deliberation and
// title fields, and panels in a swap view chosen by tabs. The shell keeps the choice and hands it
// to the panels; a window says what its panels are, how it shows itself and whether it may close.
// While such a window is on screen the rest of the application is off.
#include "OGestionModule.h"
#include "access/Record.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QWidget;
namespace ui {
class Matrix;
class TabMatrix;
class ViewSwapper;
} // namespace ui

// How a diploma organises its year, read from its flags as the diploma-year tabs read them: a
// missing flag is a diploma of both semesters, organised and deliberated by semester.
struct OrganisationDuDiplome {
    bool deliberationAnnuelle = false;
    bool organisationSemestrielle = true;
    bool applicationSemestrielle = false; // one semester only
};
OrganisationDuDiplome organisationDuDiplome(const orm::RecordPtr& diplome);

class FenetreSemestreParcours : public OFenetre {
    Q_OBJECT
public:
    ~FenetreSemestreParcours() override;

    void load() override;
    void setTVEnabled(bool on) override;
    void afficher() override;

    // The semester cells titled by the diploma's flags and the chosen one taken.
    virtual void selectionnerSemestres() = 0;
    // The tracks of the chosen semester, the first handed to the panels.
    void selectionnerEOD();
    virtual void propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun,
                                     int semestre) = 0;
    void loadOngletBox();
    void semestreWillChange();
    void comboBoxSelectionDidChange();
    // A close asked by the user: answers whether the window may close.
    virtual bool windowShouldClose() = 0;

    QWidget* panel() const { return panel_; }
    ui::Matrix* semestres() const { return semestres_; }
    ui::TabMatrix* onglet() const { return onglet_; }
    QComboBox* parcours() const { return c_.parcours; }
    QLineEdit* deliberation() const { return c_.deliberation; }
    QLineEdit* titre() const { return c_.titre; }
    QLabel* libelle() const { return c_.libelle; }
    ui::ViewSwapper* swapView() const { return c_.swap; }
    bool isTVEnabled() const { return TVSetEnabled_; }

    int myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0, myCommun = 0;
    bool aDeliberationSemestrielle = true, aApplicationSemestrielle = true;

protected:
    // The controls of the window's form.
    struct Controles {
        QWidget* semestreBox = nullptr;
        QLayout* semestreLayout = nullptr;
        QString nomSemestres;
        QWidget* ongletBox = nullptr;
        QLayout* ongletLayout = nullptr;
        QString nomOnglet;
        QStringList titresOnglets;
        QComboBox* parcours = nullptr;
        QLineEdit* deliberation = nullptr;
        QLineEdit* titre = nullptr;
        QLabel* libelle = nullptr;
        QList<QLabel*> libellesOnglets; // the label of each tab, shown with it
        ui::ViewSwapper* swap = nullptr;
    };
    // The panel's form is set up by the window before it calls installer().
    explicit FenetreSemestreParcours(QObject* parent = nullptr);
    void installer(const Controles& controles);

    // The panels' views, one per tab.
    virtual QList<QWidget*> vuesDesOnglets() const = 0;
    // The panels loaded, told of the window's state.
    virtual void chargerPanneaux() = 0;
    virtual void activerPanneaux(bool on) = 0;
    // Before the window is enabled and after, when it is shown.
    virtual bool peutAfficher() { return true; }
    virtual void geler() {}
    virtual void montrer();
    // The views go with their panels, not with the swap view: before the panels go.
    void detacherVues();
    // The chosen semester cell: its tag and its title.
    void prendreSemestreChoisi();

    QWidget* panel_;
    ui::Matrix* semestres_ = nullptr;
    ui::TabMatrix* onglet_ = nullptr;
    bool TVSetEnabled_ = false;

private:
    void propagerItem(int index);

    Controles c_;
    bool comboDelegue_ = false;
};
