#pragma once
// The diploma box: the choice of the year and of the diploma year.
#include "access/Record.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class Diplomes : public QObject {
    Q_OBJECT
public:
    explicit Diplomes(QObject* parent = nullptr);
    ~Diplomes() override;
    QWidget* view();
    void load();
    void loadNotifications();
    void setTVEnabled(bool on);
    void rafraichirElements(const QString& table);

    // The chosen year (its first calendar year); 0 while none is chosen.
    int anneeReference() const { return annee_; }
    void setAnneeReference(int annee) { annee_ = annee; }
    orm::RecordPtr diplomeReference() const { return diplome_; }
    int anneeValide() const { return 0; }
    int typeReference() const { return 0; }
    QString responsabilitesReference(const QString& type) const { Q_UNUSED(type); return {}; }
    QList<orm::RecordPtr> substitutionsReferenceAvecSens(const QString& sens, int fspnKey, int niveau, int mrsemKey) const
    {
        Q_UNUSED(sens); Q_UNUSED(fspnKey); Q_UNUSED(niveau); Q_UNUSED(mrsemKey);
        return {};
    }
    // Announces the current choice again ("selectionDidChange").
    void initialiserLesAutresModules();

private:
    QPointer<QWidget> view_;
    int annee_ = 0;
    orm::RecordPtr diplome_;
};
