#pragma once
// A part of a C2I certificate validated by marks: the students registered to the part's ECs in
// the chosen semester parity, the part validated for the selected ones from their marks, the
// list printed and the candidate list file of the test platform written. The three parts are one
// design that differs by the part number, the report and a colour.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

namespace Ui {
class OC2IINPartie;
}
class Superviseur;

class OC2IINPartie : public QObject, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    // The "$" chains of a validation: the kept rows' registrations, exemption-and-state pairs
    // and marks pairs, each closed by one more "$".
    struct Chaines {
        QString idipl, disp, notes, versions; // versions: each student's record as loaded
        int gardees = 0;
    };
    // Exemption codes whose registrations validate nothing (resigned, deceased, unidentified,
    // outside credits), and those whose students are exported.
    static bool dispenseEcartee(const QVariant& code);
    static bool dispenseExportee(const QVariant& code);
    // A field of the candidate list file: quoted when it holds ";", a quote or a line break.
    static QString champFichier(const QString& texte);

    static QColor couleur(int niveau);

    explicit OC2IINPartie(int niveau, QObject* parent = nullptr);
    ~OC2IINPartie() override;

    void load();
    void loadNotifications() {}
    QWidget* view() const { return oconstView_; }
    void setTVEnabled(bool on);
    void selectionnerEOD(int entete, int parite);
    void rafraichirElements(const QString&) {}

    void selectionnerNiveau();
    void validerNiveau(int partie);
    Chaines construireChaines(const QList<orm::RecordPtr>& lignes) const;
    // retirer: the certificates this validation gave and the marks no longer give are taken back;
    // without it such a validation is refused, without its alert, for the question.
    bool executerProcedureValider(const Chaines& ch, int partie, bool retirer = false);
    void imprimer();
    QString constructReportPDF();
    void exporter();
    QString construireDonnees() const;

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    int niveau() const { return niveau_; }
    QString modele() const { return QStringLiteral("OC2IInscNiveau%1").arg(niveau_); }
    Ui::OC2IINPartie* ui() const { return ui_.get(); }

    orm::DisplayGroup oconstEOD;
    int myEntete = 0;
    int myParite = 0;
    bool TVSetEnabled = true;

private:
    Superviseur* app() const;
    void compter();

    int niveau_;
    std::unique_ptr<Ui::OC2IINPartie> ui_;
    QPointer<QWidget> oconstView_;
};

class OC2IINPartie1 : public OC2IINPartie {
    Q_OBJECT
public:
    explicit OC2IINPartie1(QObject* parent = nullptr) : OC2IINPartie(1, parent) {}
};

class OC2IINPartie2 : public OC2IINPartie {
    Q_OBJECT
public:
    explicit OC2IINPartie2(QObject* parent = nullptr) : OC2IINPartie(2, parent) {}
};

class OC2IINPartie3 : public OC2IINPartie {
    Q_OBJECT
public:
    explicit OC2IINPartie3(QObject* parent = nullptr) : OC2IINPartie(3, parent) {}
};
