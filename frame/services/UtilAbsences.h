#pragma once
// Three small services that the result, jury and print modules share: the reference table of
// absence marks (the text a mark cell holds instead of a mark), the photo of a person from the
// shared database, and the logo of an establishment for printed documents. The application object
// owns the one instance (its child); modules reach it through deLApplication().
#include "access/DisplayGroup.h"
#include "access/Qualifier.h"
#include "access/SortOrdering.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>

class QLabel;
class ContexteApplication;

class UtilAbsences : public QObject {
    Q_OBJECT
public:
    explicit UtilAbsences(QObject* parent = nullptr);

    // The instance the application object owns; nullptr before there is one.
    static UtilAbsences* deLApplication();

    void load() { selectionnerEOD(); }
    void loadNotifications() {}
    void rafraichirElements() { selectionnerEOD(); }
    // Every absence mark, ordered by key.
    void selectionnerEOD();
    orm::DisplayGroup& oconstEOD() { return oconstEOD_; }

    // The mark of that key: its code for "CODE", label for "LIBELLE", abbreviation for
    // "ABREVIATION"; the empty text for another word (case counts) or a key no row has.
    QString recupererAbsence(const QString& mot, const QVariant& pourCle) const;
    QString recupererCodeAbsence() const { return recupererAbsence(QStringLiteral("CODE"), 1); }
    QString recupererAbreviationAbsence() const { return recupererAbsence(QStringLiteral("ABREVIATION"), 1); }
    QString recupererCodeJustifiee() const { return recupererAbsence(QStringLiteral("CODE"), 2); }
    QString recupererAbreviationJustifiee() const { return recupererAbsence(QStringLiteral("ABREVIATION"), 2); }
    QString recupererCodeIncident() const { return recupererAbsence(QStringLiteral("CODE"), 3); }
    QString recupererAbreviationIncident() const { return recupererAbsence(QStringLiteral("ABREVIATION"), 3); }

    // Empties the view, then shows the person's photo from the staff photos, else the student
    // photos, else the former students' ones; nothing for person 0 or when photos are switched
    // off (parameter VREL_CONSTANTE_PHOTO "NON").
    void selectionnerPhoto(const QVariant& noIndividu, QLabel* dansCadre);
    // True when the table has exactly one row for the person and its picture can be shown; the
    // view is left as it was otherwise.
    bool chercherPhoto(const QVariant& noIndividu, const QString& dansTable, QLabel* pourCadre);

    // The picture data of the logo: the resource "Logo" (type "tiff", institution's variant first),
    // else "LogoUniversite", else, when the shared parameter PALST_PHOTO is "OUI", the single
    // picture of the establishment in the shared database, as TIFF; empty when there is none.
    QByteArray selectionnerLogoPourEtablissement(const QString& code);

private:
    ContexteApplication* application() const;
    QString avecPhoto() const;
    QByteArray logoDesRessources(const QString& nom) const;

    orm::DisplayGroup oconstEOD_;
    orm::QualifierPtr myQualifier; // none: every mark
    orm::SortOrderings mySort;
    QList<orm::RecordPtr> myResult;
};
