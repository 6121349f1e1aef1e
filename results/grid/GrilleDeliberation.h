#pragma once
// What the computations and the export read and write of the deliberation grid: its matrices, the
// semester's constants and lists that its loading steps leave, the column kinds of its header and
// the cell colours that carry a state. They see no more of the grid than this.
#include "Mentions.h"
#include "foundation/Decimal.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class HackedMatrix;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
namespace foundation {
struct Notification;
}

class GrilleDeliberation {
public:
    virtual ~GrilleDeliberation() = default;

    // Column kinds, the tag of a header cell of row 0.
    enum Genre { Separateur = -1, ColonneUe = 1, ColonneEc = 2, CompensationResultat = -11, CompensationNote = -12 };

    // Cell colours the computations and the saving read back.
    static QColor orange();
    static QColor vert();
    static QColor marron();
    static QColor jaune();

    virtual HackedMatrix* ligneMatrix() const = 0;
    virtual HackedMatrix* blocageTagMatrix() const = 0;
    virtual HackedMatrix* comptageTagMatrix() const = 0;
    virtual HackedMatrix* diplomeMatrix() const = 0;
    virtual HackedMatrix* bonificationMatrix() const = 0;
    virtual HackedMatrix* colonneMatrix() const = 0;
    virtual HackedMatrix* choixMatrix() const = 0;
    virtual QLineEdit* outil(const char* nom) const = 0;
    virtual QPushButton* bouton(const char* nom) const = 0;

    // The diploma year's mention floors, as the mention rule takes them.
    virtual QList<PlancherMention> planchers() const = 0;
    virtual QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil,
                                           const foundation::Decimal& base, bool compense) = 0;
    virtual int construireMention(const QString& code) = 0;
    virtual QVariantList recupererComptagePourEc(int ligne, int colonne) = 0;
    virtual const QList<QVariantList>& myComptageSemArray() const = 0;
    virtual const QList<QVariantList>& myComptageUeArray() const = 0;
    virtual const QList<QVariantList>& myComptageEcArray() const = 0;
    virtual const QList<QVariantList>& myCompensationArray() const = 0;
    // A computation changed the grid: the save is offered and the session stays as it is.
    virtual void marquerChangement() = 0;

    // Where the jury's computations plug in: run on a column (a detail window returned its marks).
    // Empty until the computations are given to the grid.
    std::function<void(const foundation::Notification&)> executerCalculPourColonne;

    // Context.
    QVariant myKey, myYear, myLevel;
    // Semester constants.
    double leMaximum = 20.0, leMinimum = 10.0, lElimination = -1.0, lePalier = 0.0;
    int estBonifiable = 0, estContraignant = 0;
    bool yaCalculFinal = true, yaPossibiliteUe = false, yaCalculSpecifique = false, yaCalculExceptionnel = false;
    // The first column past the curriculum's units; the detail's own computations.
    int laCarte = 0;
    bool cestLeDetail = false;
};
