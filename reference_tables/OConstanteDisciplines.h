/*
 * Declares a panel whose overrides hook into the loading, selection and procedure calls of
 * OConstantePanneau to handle attached sections. The extra views and groups stay null until
 * construireInterface() runs, and the sections panel until load() does. load() comes before
 * loadNotifications(), which listens to that sections panel. attacherConstante() and
 * detacherConstante() fill the inherited arguments before calling their procedure methods, which
 * send them as they stand.
 */
#pragma once
// The disciplines valid in the reference year, with their parent and level, and the sections
// attached to each. The panel holds its own sections panel: a section chosen in that chooser is
// attached at once to the discipline selected in the edit list.
#include "OConstantePanneau.h"
#include "OConstanteSections.h"

#include "foundation/NotificationCenter.h"

class OConstanteDisciplines : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteDisciplines(QObject* parent = nullptr);
    ~OConstanteDisciplines() override;

    void load() override;
    void loadNotifications() override;
    void initialiserOConstBoutons(bool enabled) override;
    void selectionnerEOD() override;
    // Refills the attached sections of the edit window; selectionnerORechCnu() does the same for
    // the chooser, both through selectionnerCnu().
    void selectionnerOConstCnu(const QString& code);
    void selectionnerORechCnu(const QString& code);
    void executerNotification(const foundation::Notification& n);
    void attacherConstante();
    bool executerProcedureAttacher();
    void detacherConstante();
    bool executerProcedureDetacher();

    ui::TableView* orepartTBV() const { return orepartTBV_; }
    ui::TableView* orechRepTBV() const { return orechRepTBV_; }
    orm::DisplayGroup* orepartEOD() const { return orepartEOD_; }
    orm::DisplayGroup* orechRepEOD() const { return orechRepEOD_; }
    QAbstractButton* oconstBAttacher() const { return oconstBAttacher_; }
    QAbstractButton* oconstBDetacher() const { return oconstBDetacher_; }
    OConstanteSections* toOConstanteSections() const { return toOConstanteSections_; }
    const QString& mySecondaryKey() const { return mySecondaryKey_; }

protected:
    QWidget* construireInterface(Fenetres& f) override;
    void awakeFromNib() override;
    orm::QualifierPtr qualifierDeRecherche() override;
    void completerArguments(QVariantMap& arguments, Operation operation, const orm::RecordPtr& row) override;
    void apresSelection(ui::TableView* vue, const orm::RecordPtr& row) override;

private:
    ui::TableView* orepartTBV_ = nullptr;
    ui::TableView* orechRepTBV_ = nullptr;
    orm::DisplayGroup* orepartEOD_ = nullptr;
    orm::DisplayGroup* orechRepEOD_ = nullptr;
    QAbstractButton* oconstBAttacher_ = nullptr;
    QAbstractButton* oconstBDetacher_ = nullptr;
    OConstanteSections* toOConstanteSections_ = nullptr;
    // Last filter used, whether by year for the disciplines or by code for their sections.
    orm::QualifierPtr myQualifier_;
    QList<orm::RecordPtr> myResult1_;
    // Holds the code of the last selected discipline, or the section key while an attachment or a
    // detachment is under way; a new selection overwrites it.
    QString mySecondaryKey_;

    void selectionnerCnu(orm::DisplayGroup* groupe, const QString& code);
};
