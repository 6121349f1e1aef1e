/*
 * Shows a student's photo, either in a panel set up with the object or in a label the caller
 * supplies. Both ways turn the student number into a person number through the shared database and
 * leave the picture to UtilAbsences. The panel variant goes through the label variant, then sets
 * the caption and brings the panel forward.
 */
#include "UtilPhoto.h"

#include "ContexteApplication.h"
#include "KVADataBusOC.h"
#include "UtilAbsences.h"
#include "ui_UtilPhoto.h"

#include <QDialog>

UtilPhoto::UtilPhoto(QWidget* fenetre, QObject* parent) : QObject(parent), ui_(std::make_unique<Ui::UtilPhoto>())
{
    photoPanel_ = new QDialog(fenetre);
    ui_->setupUi(photoPanel_);
}

UtilPhoto::~UtilPhoto()
{
    if (!photoPanel_->parent())
        delete photoPanel_;
}

QLabel* UtilPhoto::photoView() const { return ui_->photoView; }
QLabel* UtilPhoto::photoLegende() const { return ui_->photoLegende; }

qlonglong UtilPhoto::noIndividu(const QVariant& etudNumero)
{
    ContexteApplication* app = ContexteApplication::courant();
    if (!app || !app->superDataBus())
        return 0;
    const auto rows = app->superDataBus()->fetchSansMessageEntityName(
        QStringLiteral("PalstEtudiant"), orm::Qualifier::parse(QStringLiteral("etudNumero = %d"), {etudNumero.toLongLong()}), {});
    return rows.isEmpty() ? 0 : rows.first()->valueForKey(QStringLiteral("noIndividu")).toLongLong();
}

void UtilPhoto::afficherPhotoPourEtudiant(const QVariant& etudNumero, QLabel* dansCadre)
{
    if (!dansCadre)
        return;
    const qlonglong personne = noIndividu(etudNumero);
    // Person number 0 is passed on like the others. Without the service the label is cleared, so
    // the previous student's photo does not stay there.
    if (UtilAbsences* service = UtilAbsences::deLApplication())
        service->selectionnerPhoto(personne, dansCadre);
    else
        dansCadre->clear();
}

void UtilPhoto::afficherPhotoPourEtudiant(const QVariant& etudNumero, const QString& avecLegende)
{
    afficherPhotoPourEtudiant(etudNumero, ui_->photoView);
    ui_->photoLegende->setText(avecLegende);
    photoPanel_->show();
    photoPanel_->raise();
}
