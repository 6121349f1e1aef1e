/*
 * Fills the country and language lists and checks typed texts for the windows that edit supplement
 * texts. Each list item holds a code, the shared separator and a label, and the code is later read
 * back as field 0 of the chosen item. The language list depends on the chosen country, so the
 * countries must be filled and one selected before the languages are asked for.
 */
#include "ChoixSupplement.h"

#include "ControlHelpers.h"
#include "KVADataBusOC.h"
#include "MatricesRadio.h"
#include "Superviseur.h"
#include "ui/Matrix.h"

#include <QComboBox>
#include <QLayout>
#include <QSignalBlocker>

namespace supplement {

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

QString item(const orm::RecordPtr& r, const char* code, const char* libelle)
{
    return chaine(r->valueForKey(QLatin1String(code))) + ControlHelpers::itemSeparator() + chaine(r->valueForKey(QLatin1String(libelle)));
}

} // namespace

ui::Matrix* matriceRadio(QWidget* boite, const char* nom, const QList<QPair<QString, int>>& cellules)
{
    return matrices::radio(boite, boite->layout(), nom, cellules);
}

void remplirPays(QComboBox* pays)
{
    if (!app())
        return;
    for (const auto& r : app()->superDataBus()->fetchArray(QStringLiteral("PalstPays"), QStringLiteral("dFinVal = nil"), {},
                                                          {orm::SortOrdering::ascending(QStringLiteral("llPays"), true)}))
        pays->addItem(item(r, "cPays", "llPays"));
}

void remplirLangues(QComboBox* pays, QComboBox* langue)
{
    // Clearing and refilling moves the current index several times; blocked signals keep listeners
    // from reacting to these passing states.
    const QSignalBlocker bloque(langue);
    langue->clear();
    const QString code = ControlHelpers::recupererValeur(0, pays);
    // The list is already cleared here, so without a chosen country it stays empty rather than
    // keeping the previous country's languages.
    if (code.isEmpty() || !app())
        return;
    for (const auto& r : app()->superDataBus()->fetchArray(QStringLiteral("PalstRepartPaysLangue"), QStringLiteral("cPays = %@"), {code},
                                                          {orm::SortOrdering::ascending(QStringLiteral("llLangue"), true)}))
        langue->addItem(item(r, "cLangue", "llLangue"));
    if (code == app()->univPays())
        ControlHelpers::selectionnerValeur(app()->univLangue(), langue);
    else
        langue->setCurrentIndex(langue->count() > 0 ? 0 : -1);
}

bool textesValides(const QList<QPair<QString, QString>>& textes, const std::function<QWidget*(const QString&)>& controle,
                   const std::function<QString(const QString&)>& texteSaisi)
{
    for (const auto& [attribut, outlet] : textes) {
        // The alert names the field by its on-screen label, and falls back on the attribute name
        // when the control has none.
        const QString libelle = ControlHelpers::libelleDuChamp(controle(outlet));
        if (!app()->valeurValide(texteSaisi(outlet), QStringLiteral("PalstTexteMultilingue.tmuTexte"), libelle.isEmpty() ? attribut : libelle,
                                 KVAConversions::Vide::Permis))
            return false;
    }
    return true;
}

} // namespace supplement
