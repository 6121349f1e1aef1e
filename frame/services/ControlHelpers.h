#pragma once
// The shared helpers of the windows' controls: combo-box items made of fields joined by " ---> "
// (field 0 the code stored in the database, field 1 the label), matrices of check boxes read and
// set through each cell's tag and key equivalent, editable cells, pop-up buttons filled from an
// entity, and the colours of the rows of registration tables by the student's status code.
// The application object forwards its operations of the same names here.
#include "access/DisplayGroup.h"
#include "ui/Matrix.h"
#include "ui/TableView.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class KVADataBusOC;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

class ControlHelpers {
public:
    static QString itemSeparator() { return QStringLiteral(" ---> "); }

    // Field i of the selected item; the empty text when no item is selected (a typed text is
    // never read). myResult, when given, receives the item's fields.
    static QString recupererValeur(int index, const QComboBox* duComboBox, QStringList* myResult = nullptr);
    // Field i of the item at pourObjet; the empty text for an item not there or with too few fields.
    static QString recupererValeur(int index, const QComboBox* duComboBox, int pourObjet, QStringList* myResult = nullptr);
    // Selects the first item whose code is exactly the given one (case and blanks count) and shows
    // its text; with none, nothing is selected and the text is empty.
    static void selectionnerValeur(const QString& code, QComboBox* duComboBox);
    // Makes the combo box editable without ever turning typed text into an item: on leaving the
    // text, an item whose whole text, code or label is exactly what was typed is chosen;
    // anything else is dropped and the chosen item's text (or none) comes back.
    static void rendreSaisissable(QComboBox* comboBox);

    // Every cell off.
    static void nettoyerMatrice(ui::Matrix* matrix);
    // Every cell of that tag and key equivalent on; the others keep their state.
    static void selectionnerMatrice(ui::Matrix* matrix, int avecTag, const QString& etKey);
    // "%@%d" (key equivalent, tag) of each cell that is on, row by row.
    static QStringList recupererValeursDeMatrice(const ui::Matrix* matrix);

    // The label the form shows for a field: the label whose buddy it is, else the label beside it
    // (the form row's, the grid cell to its left, the box item before it), without "&" and ":";
    // "" when it has none.
    static QString libelleDuChamp(const QWidget* champ);

    // An action on an empty list says so ("IMPOSSIBLE...": "Il n'y a <aucun> dans la liste : rien à
    // <action> !") rather than doing nothing; answers whether the list is empty.
    static bool listeVide(const orm::DisplayGroup* liste, const QString& aucun, const QString& action);

    // An editable cell on white, or a read-only one on the inactive blue; vide empties it.
    static void initialiserCellule(QLineEdit* cell, bool active, bool vide);

    // Puts the distinct non-null values of the key attribute of the entity (limited, when a
    // limiting attribute is named, to the rows where it is 'O'), sorted without regard to case, at
    // the top of the pop-up; then takes out the placeholder item titled with the key's name.
    static void configurerPopUpButton(QComboBox* popUp, const QString& avecEntite, const QString& cle,
                                      const QString& etLimitation, KVADataBusOC& dataBus);

    // The two semester cells of a level of the diploma year (habilitation record): titled
    // "Semestre %d" with the number as tag, by the diploma's single-semester position or its
    // semesters; a single-semester diploma of an unknown position leaves them as they were.
    static void titrerSemestres(QAbstractButton* cellule0, QAbstractButton* cellule1, const orm::RecordPtr& habilitation, int niveau);
    // The rule behind it: the two numbers, nothing for a single-semester diploma of an unknown position.
    static std::optional<std::pair<int, int>> semestresDuNiveau(const QString& monoSemestre, int monoPosition,
                                                                const QString& semestrialisation, int niveau);

    // A window's semester matrix: two push cells "Semestre" with tag 0, the first chosen, in the
    // zone's layout; titled by titrerSemestres.
    static ui::Matrix* creerMatriceSemestres(QWidget* zone);

    // The cell chosen in a window's semester matrix: its tag becomes the window's semester and its
    // text the title. Answers false when no cell is chosen or the semester stays the same (nothing
    // to reload).
    static bool choisirSemestre(ui::Matrix* semestres, int& mySemestre, QLineEdit* titre);

    // The parity choice of the windows that work on odd or even semesters: "Semestre Impair" with
    // tag 1 and "Semestre Pair" with tag 0.
    static void titrerParites(ui::Matrix* parites);

    // A row of a plain list: the selected row draws no background of its own, every other row the
    // background of the table's scroll view.
    static void fondDeLigne(ui::TableView* table, ui::CellAppearance& cell, int row);

    // Colours of a cell of a registration table: red text in the registration-flag columns, then
    // both colours by the row's resCode.
    static void tableViewWillDisplayCell(ui::TableView* tableView, ui::CellAppearance& willDisplayCell,
                                         const ui::TableColumn& forTableColumn, int row,
                                         orm::DisplayGroup* andEODisplayGroup);
};
